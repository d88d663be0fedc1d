/*
 * Helper arithmetic for the shot types. Two functions build quaternions that aim a model's -Y or
 * +Z axis along a direction; both use the cross product of the axis and the direction as the
 * rotation axis, and fall back to a fixed rotation when that cross product vanishes. Other
 * functions make a random full-turn matrix, normalise, cross and turn vectors, and give a
 * flip-book frame's texture rectangle. None of them keeps state between calls.
 */
#include "game/weapons/ShotGeometry.h"

#include <cmath>

#include "core/GeometryUtilities.h"
#include "platform/Random.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

// Below this an axis of rotation counts as vanished.
constexpr float kTinyAxis = 1e-6f;
// Vectors shorter than this get no direction from UnitOrZero, which keeps it from dividing by a
// near-zero length.
constexpr float kTinyLength = 1e-6f;
// Quaternion (x, y, z, w) = (1, 0, 0, 0): w of 0 means an angle of pi, about X.
const D3DXQUATERNION kHalfTurnAboutX(1.0f, 0.0f, 0.0f, 0.0f);

D3DXQUATERNION AxisRotation(const D3DXVECTOR3& axis, float angle) {
    D3DXQUATERNION rotation;
    plat::gfxx::D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    return rotation;
}

}  // namespace

// Dividing by kRandMax rather than one more than it lets the largest draw reach 1.
float UnitRand() { return static_cast<float>(plat::Rand()) / static_cast<float>(plat::kRandMax); }

D3DXQUATERNION DownAxisOnto(const D3DXVECTOR3& direction) {
    D3DXVECTOR3 n;
    plat::gfxx::D3DXVec3Normalize(&n, &direction);
    // This axis is n × (-Y), and its length is the sine of the angle between -Y and n. It vanishes
    // only when n is straight up, straight down or zero. Turning by minus the angle about n × (-Y)
    // is the same as turning by plus the angle about (-Y) × n. For n = (1, 0, 0) the axis is (0,
    // 0, -1) and the angle is -pi/2.
    const D3DXVECTOR3 axis(n.z, 0.0f, -n.x);
    if (plat::gfxx::D3DXVec3Length(&axis) < kTinyAxis) {
        // With a positive n.y the direction is straight up and needs a half turn. Otherwise -Y
        // already points along n, so the result is the identity.
        return n.y > 0.0f ? kHalfTurnAboutX : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return AxisRotation(axis, -SafeAcos(-n.y));
}

D3DXQUATERNION ZAxisOnto(const D3DXVECTOR3& direction) {
    D3DXVECTOR3 d;
    plat::gfxx::D3DXVec3Normalize(&d, &direction);
    // This axis is Z × d. For d = (1, 0, 0) it is (0, 1, 0), with an angle of acos(0) = pi/2.
    const D3DXVECTOR3 axis(-d.y, d.x, 0.0f);
    if (plat::gfxx::D3DXVec3Length(&axis) < kTinyAxis) {
        // A negative d.z points straight back along -Z, which needs a half turn. Anything else
        // along the Z axis needs no turn.
        return d.z < 0.0f ? kHalfTurnAboutX : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return AxisRotation(axis, SafeAcos(d.z));
}

D3DXMATRIX RandomTurn() {
    const float yaw = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
    const float pitch = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
    const float roll = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
    D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
    return turn;
}

D3DXVECTOR3 Turned(const D3DXVECTOR3& vector, const D3DXMATRIX& turn) {
    D3DXVECTOR3 turned;
    // TransformNormal uses only the matrix's 3 x 3 part, so any translation in the turn is
    // ignored.
    plat::gfxx::D3DXVec3TransformNormal(&turned, &vector, &turn);
    return turned;
}

D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& vector) {
    const float length = plat::gfxx::D3DXVec3Length(&vector);
    // (3, 4, 0) has length 5 and gives (0.6, 0.8, 0).
    return length > kTinyLength ? vector / length : D3DXVECTOR3();
}

D3DXVECTOR3 CrossOf(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    plat::gfxx::D3DXVec3Cross(&out, &a, &b);
    return out;
}

// columns must be at least 1, or the % and / divide by zero. With 4 columns, 2 rows and frame 5: c
// = 1 and r = 1, which gives (0.25, 0.5, 0.5, 1.0).
D3DXVECTOR4 FlipBookFrame(int32_t columns, int32_t rows, int32_t frame) {
    const auto width = static_cast<float>(columns);
    const auto height = static_cast<float>(rows);
    const auto c = static_cast<float>(frame % columns);
    const auto r = static_cast<float>(frame / columns);
    return {c / width, r / height, (c + 1.0f) / width, (r + 1.0f) / height};
}

D3DXVECTOR3 TurnedAboutZ(const D3DXVECTOR3& vector, float angle) {
    D3DXMATRIX turn;
    // A turn about Z changes only x and y; z passes through unchanged.
    plat::gfxx::D3DXMatrixRotationZ(&turn, angle);
    return Turned(vector, turn);
}

