#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Render/PVertexModifier.h"
#include "scene/PRenderable.h"

class CPGameObject;

// A square that always faces the camera, placed at its owner's position: a
// glow, a flare, a light cone. With a facing cone it shows only to a camera
// in front of it, fading towards the edge of the cone.
class CPSprite : public CPRenderable {
public:
    explicit CPSprite(float halfSize) : halfSize_(halfSize) {}

    int32_t GetObjectSize() const override { return sizeof(CPSprite); }
    const char* GetTypeName() const override { return "CPSprite"; }

    bool GetBatchFlag() const override { return false; }
    void SetBatchFlag(bool) override {}
    int32_t GetVertexCount() const override { return UpdateVisibility() ? 4 : 0; }
    int32_t GetIndexCount() const override { return UpdateVisibility() ? 6 : 0; }
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    CPRefPtr<CPMaterial> GetMaterial() const override { return material_; }

    // Same size, material, facing, angle, texture rectangle and clones of
    // the modifiers; the owner stays.
    void CopyFrom(const CPSprite& source);

    // The owner is not counted.
    void SetLinkedObject(const CPGameObject* owner) { owner_ = owner; }
    void SetLinkedRef(const CPRefPtr<CPMaterial>& material) { material_ = material; }

    // A threshold of 0 shows the sprite always; below 0 it shows at a fixed
    // brightness (-1 full, -0.1 dim, above -0.1 never); above 0 it is the
    // half angle, in radians, of the cone around direction (turned with the
    // owner's root) in which the camera sees it.
    void SetFacing(const plat::gfxx::D3DXVECTOR3& direction, float threshold) {
        facing_ = direction;
        threshold_ = threshold;
    }
    float GetHalfSize() const { return halfSize_; }
    // Rotation of the square about the view axis, in radians.
    void SetAngle(float angle) { angle_ = angle; }
    float GetAngle() const { return angle_; }
    void SetTextureRect(float uMin, float vMin, float uMax, float vMax) {
        uMin_ = uMin;
        vMin_ = vMin;
        uMax_ = uMax;
        vMax_ = vMax;
    }
    // Left, top, right, bottom.
    plat::gfxx::D3DXVECTOR4 GetTextureRect() const { return {uMin_, vMin_, uMax_, vMax_}; }
    void AddModifier(std::unique_ptr<CPVertexModifier> modifier) { modifiers_.push_back(std::move(modifier)); }
    void SetModifiersEnabled(bool enabled) { modifiersEnabled_ = enabled; }

    // Whether the sprite shows to the current camera; sets its colour (grey
    // with alpha, all four bytes alike) when it does.
    bool UpdateVisibility() const;
    uint32_t GetColour() const { return colour_; }
    // Kept while the sprite has no facing threshold.
    void SetColour(uint32_t colour) { colour_ = colour; }

private:
    // The brightness inside the facing cone, or -1 outside it.
    int32_t ConeBrightness() const;

    bool modifiersEnabled_ = false;
    std::vector<std::unique_ptr<CPVertexModifier>> modifiers_;
    const CPGameObject* owner_ = nullptr;
    CPRefPtr<CPMaterial> material_;
    float halfSize_;
    float angle_ = 0.0f;
    // Recomputed by every visibility test, which the counts run too.
    mutable uint32_t colour_ = 0xFFFFFFFF;
    float uMin_ = 0.0f;
    float vMin_ = 0.0f;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
    plat::gfxx::D3DXVECTOR3 facing_;
    float threshold_ = 0.0f;
};
