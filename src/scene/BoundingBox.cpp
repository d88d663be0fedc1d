/*
 * Keeps an axis-aligned box as its minimum and maximum corners, with centre and half extents
 * derived from them by Recompute. The segment and point tests read centre and half, while the
 * sphere test reads the corners. Any change to the corners must therefore be followed by Recompute
 * before the first two tests are used. ExtendByShadow leaves that step to its caller.
 */
#include "scene/BoundingBox.h"

#include <algorithm>
#include <cmath>

#include "scene/PBoundingVolume.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

D3DXVECTOR3 Min(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

D3DXVECTOR3 Max(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The squared distance from p to the interval [low, high] on one axis.
float AxisDistanceSq(float p, float low, float high) {
    // A point at 5 against [0, 2] is 3 outside, giving 9; a point inside the interval gives 0.
    const float outside = p < low ? p - low : p > high ? p - high : 0.0f;
    return outside * outside;
}

}  // namespace

D3DXMATRIX ShadowMatrix = plat::gfxx::IdentityMatrix();

void BoundingBox::Recompute() {
    centre = (minimum + maximum) * 0.5f;
    half = (maximum - minimum) * 0.5f;
}

void BoundingBox::Merge(const BoundingBox& other) {
    minimum = Min(minimum, other.minimum);
    maximum = Max(maximum, other.maximum);
    Recompute();
}

void BoundingBox::FromVolume(const CPBoundingVolume& volume) {
    minimum = volume.GetWorldMinimum();
    maximum = volume.GetWorldMaximum();
    Recompute();
}

void BoundingBox::FromVolumes(const std::vector<CPBoundingVolume>& volumes) {
    // Sentinels of plus and minus a million let the first volume set both corners.
    minimum = D3DXVECTOR3(1000000.0f, 1000000.0f, 1000000.0f);
    maximum = -minimum;
    if (volumes.empty()) {
        return;
    }
    for (const CPBoundingVolume& volume : volumes) {
        minimum = Min(minimum, volume.GetWorldMinimum());
        maximum = Max(maximum, volume.GetWorldMaximum());
    }
    Recompute();
}

bool BoundingBox::IntersectsSegment(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float length) const {
    const float halfLength = length * 0.5f;
    const D3DXVECTOR3 middle = origin + direction * halfLength;
    const D3DXVECTOR3 d = centre - middle;
    const D3DXVECTOR3 u = direction;
    const D3DXVECTOR3& e = half;
    // Separating-axis test, first on the box's three face axes, each widened by the projected half
    // length. For example, a segment from (3,0,0) along x for 2, against a box of half extent 1 at
    // the origin, has its middle at (4,0,0); 4 > 1 + 1, so they do not meet.
    if (std::fabs(d.x) > e.x + std::fabs(u.x) * halfLength || std::fabs(d.y) > e.y + std::fabs(u.y) * halfLength ||
        std::fabs(d.z) > e.z + std::fabs(u.z) * halfLength) {
        return false;
    }
    // Next come the cross products of the direction with each box axis, the only other axes that
    // can separate a segment from a box.
    if (std::fabs(d.y * u.z - d.z * u.y) > e.y * std::fabs(u.z) + e.z * std::fabs(u.y)) {
        return false;
    }
    if (std::fabs(d.z * u.x - d.x * u.z) > e.x * std::fabs(u.z) + e.z * std::fabs(u.x)) {
        return false;
    }
    return std::fabs(d.x * u.y - d.y * u.x) <= e.x * std::fabs(u.y) + e.y * std::fabs(u.x);
}

bool BoundingBox::ContainsPoint(const D3DXVECTOR3& point) const {
    return std::fabs(centre.x - point.x) < half.x && std::fabs(centre.y - point.y) < half.y &&
           std::fabs(centre.z - point.z) < half.z;
}

bool BoundingBox::IntersectsSphere(const D3DXVECTOR3& point, float radius) const {
    const float distanceSq = AxisDistanceSq(point.x, minimum.x, maximum.x) +
                             AxisDistanceSq(point.y, minimum.y, maximum.y) +
                             AxisDistanceSq(point.z, minimum.z, maximum.z);
    return distanceSq <= radius * radius;
}

void BoundingBox::ExtendByShadow() {
    // Corners are taken from copies, so points thrown earlier do not move the corners used later.
    const D3DXVECTOR3 low = minimum;
    const D3DXVECTOR3 high = maximum;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner pick the high x, y and z: corner 5 is (high.x, low.y, high.z).
        const D3DXVECTOR3 point((corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
                                (corner & 4) != 0 ? high.z : low.z);
        D3DXVECTOR3 thrown;
        plat::gfxx::D3DXVec3TransformCoord(&thrown, &point, &ShadowMatrix);
        minimum = Min(minimum, thrown);
        maximum = Max(maximum, thrown);
    }
}
