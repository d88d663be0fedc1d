#pragma once

#include <string>

#include "Render/PMaterial.h"
#include "interface/FontFiles.h"

// A bitmap font: the glyph table of its metrics file and the material that
// draws its texture.
class SPFont : public CPRefObject {
public:
    SPFont(const FontMetrics& metrics, const CPRefPtr<CPMaterial>& material)
        : metrics_(metrics), material_(material) {}

    int32_t GetObjectSize() const override { return sizeof(SPFont); }
    const char* GetTypeName() const override { return "SPFont"; }

    const TextureRect& GetGlyph(uint8_t c) const { return metrics_.glyphs[c]; }
    // A byte no glyph line names has an empty rectangle, and draws nothing.
    bool HasGlyph(uint8_t c) const {
        const TextureRect& glyph = metrics_.glyphs[c];
        return glyph.left != 0.0f || glyph.top != 0.0f || glyph.right != 0.0f || glyph.bottom != 0.0f;
    }
    float GetAdvance(uint8_t c) const { return metrics_.advance[c]; }
    float GetHeight() const { return metrics_.height; }
    const CPRefPtr<CPMaterial>& GetMaterial() const { return material_; }

private:
    FontMetrics metrics_;
    CPRefPtr<CPMaterial> material_;
};
