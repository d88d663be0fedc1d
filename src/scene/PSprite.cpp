/*
 * Builds the quad for one camera-facing sprite. UpdateVisibility reads threshold_ to decide
 * whether the sprite shows, and when that gives a brightness it stores it as grey in colour_.
 * GetVertexCount, GetIndexCount and FillVertices each run that test again, and FillVertices writes
 * colour_ into all four vertices. ConeBrightness compares the eye's direction across the ground
 * plane with facing_ turned by the owner's root rotation.
 */
#include "scene/PSprite.h"

#include <cmath>

#include "core/GeometryUtilities.h"
#include "scene/CurrentCamera.h"
#include "scene/PGameObject.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Negative thresholds at or below this give a fixed brightness; those between it and 0 hide the
// sprite.
constexpr float kDimmestThreshold = -0.1f;

const CPGameObject* RootOf(const CPGameObject* object) {
    while (const CPRefPtr<CPGameObject> parent = object->GetParent()) {
        object = parent.Get();
    }
    return object;
}

// The translation row of the world matrix; the origin when there is no owner.
D3DXVECTOR3 OwnerPosition(const CPGameObject* owner) {
    if (owner == nullptr) {
        return {};
    }
    const D3DXMATRIX& world = owner->GetWorldMatrix();
    return {world._41, world._42, world._43};
}

}  // namespace

bool CPSprite::UpdateVisibility() const {
    int32_t brightness = -1;
    if (threshold_ < 0.0f) {
        if (threshold_ <= kDimmestThreshold) {
            // Examples: -1 gives 255, -0.5 gives 127 (127.5 truncated), -0.1 gives 25.
            brightness = static_cast<int32_t>(-threshold_ * 255.0f) & 0xFF;
        }
    } else if (threshold_ == 0.0f) {
        // A zero threshold leaves colour_ alone, so a colour set through SetColour is kept.
        return true;
    } else {
        brightness = ConeBrightness();
    }
    if (brightness < 0) {
        return false;
    }
    // Copies the byte into all four channels: 127 becomes 0x7F7F7F7F.
    colour_ = static_cast<uint32_t>(brightness) * 0x01010101u;
    return true;
}

int32_t CPSprite::ConeBrightness() const {
    const CPPerspectiveCamera* const camera = CurrentCamera();
    const D3DXVECTOR3 eye = camera == nullptr ? D3DXVECTOR3() : camera->GetEye();
    const D3DXVECTOR3 position = OwnerPosition(owner_);
    // z is dropped, so only the direction across the ground plane counts.
    D3DXVECTOR3 toEye(eye.x - position.x, eye.y - position.y, 0.0f);
    plat::gfxx::D3DXVec3Normalize(&toEye, &toEye);

    D3DXMATRIX rotation = plat::gfxx::IdentityMatrix();
    if (owner_ != nullptr) {
        plat::gfxx::D3DXMatrixRotationQuaternion(&rotation, &RootOf(owner_)->GetRotation());
    }
    D3DXVECTOR3 facing;
    plat::gfxx::D3DXVec3TransformNormal(&facing, &facing_, &rotation);
    plat::gfxx::D3DXVec3Normalize(&facing, &facing);

    const float angle = std::fabs(SafeAcos(plat::gfxx::D3DXVec3Dot(&facing, &toEye)));
    if (angle > threshold_) {
        return -1;
    }
    // Falls linearly from 255 on the axis to 0.3 × 255 at the cone's edge: threshold 0.5 and angle
    // 0.25 give (1 - 0.35) × 255 = 165.
    return static_cast<int32_t>((1.0f - (angle / threshold_) * 0.7f) * 255.0f);
}

void CPSprite::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    if (!UpdateVisibility()) {
        return;
    }
    D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationZ(&turn, angle_);
    // With row vectors, the spin about the square's own axis is applied before FacingMatrix places
    // it at the owner's position.
    const D3DXMATRIX placement = turn * FacingMatrix(OwnerPosition(owner_));
    const float h = halfSize_;
    const float corners[4][4] = {{-h, -h, uMin_, vMin_}, {h, -h, uMax_, vMin_}, {h, h, uMax_, vMax_}, {-h, h, uMin_, vMax_}};
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local(corners[i][0], corners[i][1], 0.0f);
        D3DXVECTOR3 placed;
        plat::gfxx::D3DXVec3TransformCoord(&placed, &local, &placement);
        vertices[i] = CPVertex{placed.x, placed.y, placed.z, 0, 0, 0, colour_, 0, corners[i][2], corners[i][3], 0, 0};
    }
    if (modifiersEnabled_) {
        for (const std::unique_ptr<CPVertexModifier>& modifier : modifiers_) {
            modifier->Apply(vertices, vertices, 4);
        }
    }
    // Two triangles sharing the 0–2 diagonal, offset by base into the caller's buffer: base 8
    // gives 8, 10, 9, 8, 11, 10.
    const uint16_t order[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) {
        indices[i] = static_cast<uint16_t>(base + order[i]);
    }
}

void CPSprite::CopyFrom(const CPSprite& source) {
    halfSize_ = source.halfSize_;
    material_ = source.material_;
    angle_ = source.angle_;
    colour_ = source.colour_;
    uMin_ = source.uMin_;
    vMin_ = source.vMin_;
    uMax_ = source.uMax_;
    vMax_ = source.vMax_;
    facing_ = source.facing_;
    threshold_ = source.threshold_;
    modifiersEnabled_ = source.modifiersEnabled_;
    // Cleared first so the copy holds only clones of the source's modifiers.
    modifiers_.clear();
    for (const std::unique_ptr<CPVertexModifier>& modifier : source.modifiers_) {
        modifiers_.push_back(modifier->Clone());
    }
}
