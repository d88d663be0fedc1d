#pragma once

#include "platform/gfx/GfxTypes.h"
#include "scene/PRenderable.h"

class CPGameObject;

// The render part of a light object: one device light that follows its
// owner. It draws no geometry; the frame collects its record.
class CPLight : public CPRenderable {
public:
    CPLight() : light_{} {}
    explicit CPLight(const plat::gfx::D3DLIGHT9& light) : light_(light) {}

    int32_t GetObjectSize() const override { return sizeof(CPLight); }
    const char* GetTypeName() const override { return "CPLight"; }

    bool GetBatchFlag() const override { return false; }
    void SetBatchFlag(bool) override {}
    int32_t GetVertexCount() const override { return 0; }
    int32_t GetIndexCount() const override { return 0; }
    void FillVertices(CPVertex*, uint16_t*, uint16_t, int32_t) override {}
    CPRefPtr<CPMaterial> GetMaterial() const override { return nullptr; }

    // Not counted.
    void SetOwner(const CPGameObject* owner) { owner_ = owner; }
    // The record, placed at the owner's world translation when there is an
    // owner.
    plat::gfx::D3DLIGHT9 GetLight() const;
    void SetLight(const plat::gfx::D3DLIGHT9& light) { light_ = light; }

private:
    plat::gfx::D3DLIGHT9 light_;
    const CPGameObject* owner_ = nullptr;
};
