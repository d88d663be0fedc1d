/*
 * Places and draws one sky body. SetOrbit fixes the unit pole and the rotation that turns +z onto
 * it, and SetOrbitAngle moves the body round that pole. Build makes a flat textured quad, and
 * Update then puts the body at OrbitPosition, turns the quad by WorldMatrix, refills it and draws.
 * Texture and effect names are set first; Build, SelectEffect and NextTexture load from them.
 */
#include "DynamicSky/PSkyBody.h"

#include "core/GeometryUtilities.h"

using namespace plat::gfxx;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kQuarterTurn = kPi / 2.0f;

// The rotation turning the unit vector `from` onto the unit vector `to`;
// the identity when their cross product is zero.
D3DXMATRIX TurnOnto(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    // The angle is the arc cosine of the dot product, so both vectors must already be unit length
    // for it to be the angle between them.
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, &to);
    D3DXMATRIX turn;
    D3DXMatrixRotationAxis(&turn, &axis, SafeAcos(D3DXVec3Dot(&from, &to)));
    return turn;
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

}  // namespace

void CPSkyBody::SetOrbit(const D3DXVECTOR3& pole, float distance, float angleOffset) {
    // Normalized first, since TurnOnto and the orbit rotation both use the pole as a unit axis.
    pole_ = Normalized(pole);
    // The turn maps +z onto the pole, so it maps +x to a direction at right angles to the pole.
    // The orbit, started from (distance, 0, 0), is therefore a circle in the plane perpendicular
    // to the pole.
    baseRotation_ = TurnOnto(D3DXVECTOR3(0.0f, 0.0f, 1.0f), pole_);
    distance_ = distance;
    angleOffset_ = angleOffset;
}

void CPSkyBody::SetEffectNames(const std::string& first, const std::string& second) {
    effectNames_[0] = first;
    effectNames_[1] = second;
}

void CPSkyBody::AddTexture(const std::string& name) { textures_.push_back(name); }

void CPSkyBody::SelectEffect(int32_t index) {
    if (index != 0 && index != 1) {
        return;
    }
    effectIndex_ = index;
    LoadEffect(effectNames_[index]);
}

void CPSkyBody::NextTexture() {
    if (textures_.empty()) {
        return;
    }
    // Wraps round: with three textures, index 2 steps to 0.
    textureIndex_ = (textureIndex_ + 1) % static_cast<int32_t>(textures_.size());
    LoadTexture(textures_[textureIndex_]);
}

void CPSkyBody::Build(float s) {
    constexpr uint32_t kColour = 0xFF000014;  // opaque, blue 20
    // Each row is x, z, u, v. The quad lies flat in the xz plane (y = 0) with +y as its normal,
    // which WorldMatrix later turns towards the centre.
    const float corners[4][4] = {{-s, -s, 0, 0}, {s, -s, 1, 0}, {s, s, 1, 1}, {-s, s, 0, 1}};
    std::vector<CPVertex> vertices;
    for (const auto& c : corners) {
        vertices.push_back(CPVertex{c[0], 0.0f, c[1], 1.0f, 1.0f, 1.0f, kColour, 0, c[2], c[3], 0.0f, 0.0f});
    }
    Fill(vertices, {0, 1, 2, 0, 2, 3}, false);
    if (!textures_.empty()) {
        LoadTexture(textures_[textureIndex_]);
    }
    // The second effect is loaded here; SelectEffect can load either one later.
    LoadEffect(effectNames_[1]);
}

void CPSkyBody::SetQuadAlpha(int32_t alpha) {
    for (CPVertex& vertex : DrawnVertices()) {
        // Keeps the low byte 20 of Build's colour and replaces only the top byte.
        vertex.diffuse = static_cast<uint32_t>(alpha) << 24 | 20u;
    }
}

D3DXVECTOR3 CPSkyBody::OrbitPosition() const {
    D3DXMATRIX orbit;
    // Example: with orbitAngle equal to angleOffset the angle is pi, so for a pole of +z (identity
    // base rotation) the point (distance, 0, 0) is carried to (-distance, 0, 0).
    D3DXMatrixRotationAxis(&orbit, &pole_, angleOffset_ - orbitAngle_ + kPi);
    return Transformed(Transformed(D3DXVECTOR3(distance_, 0.0f, 0.0f), baseRotation_), orbit);
}

D3DXMATRIX CPSkyBody::WorldMatrix(const D3DXVECTOR3& p) const {
    // Facing: the quad's normal axis +y onto the direction to the centre.
    const D3DXVECTOR3 n = Normalized(-p);
    const D3DXMATRIX facing = TurnOnto(D3DXVECTOR3(0.0f, 1.0f, 0.0f), n);
    // Roll: the quad's z edge onto the direction along the sky to the top.
    D3DXMATRIX quarterY;
    D3DXMatrixRotationY(&quarterY, kQuarterTurn);
    // The horizontal direction towards the centre, turned a quarter about y, gives a horizontal
    // axis at right angles to it. Tipping -p a quarter turn about that axis gives the upward
    // direction along the sky.
    const D3DXVECTOR3 h = Transformed(Normalized(D3DXVECTOR3(-p.x, 0.0f, -p.z)), quarterY);
    D3DXMATRIX quarterH;
    D3DXMatrixRotationAxis(&quarterH, &h, kQuarterTurn);
    const D3DXVECTOR3 up = Normalized(Transformed(-p, quarterH));
    // Turns the quad's z edge, where facing left it, onto that upward direction.
    const D3DXMATRIX roll = TurnOnto(Transformed(D3DXVECTOR3(0.0f, 0.0f, 1.0f), facing), up);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, size_, size_, size_);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, p.x, p.y, p.z);
    // Row-vector order: scale first, then face, then roll, and finally move to p.
    return scale * facing * roll * move;
}

void CPSkyBody::Update(float step) {
    // The position is stored first so GetPosition matches what is drawn this update.
    position_ = OrbitPosition();
    TransformVertices(WorldMatrix(position_));
    Fill(GetSourceVertices(), GetIndices(), true);
    Draw(step);
}
