#pragma once

#include <vector>

#include "Render/PTexture.h"

// The ordered textures of a material, shared by every equal ordered list:
// the first is bound to "tex0", the next to "tex1", and so on.
class CPTextureBlock : public CPRefObject {
public:
    explicit CPTextureBlock(const std::vector<CPRefPtr<CPTexture>>& textures) : textures_(textures) {}
    ~CPTextureBlock() override;

    int32_t GetObjectSize() const override { return 28; }
    const char* GetTypeName() const override { return "CPTextureBlock"; }

    const std::vector<CPRefPtr<CPTexture>>& GetTextures() const { return textures_; }
    int32_t GetCount() const { return static_cast<int32_t>(textures_.size()); }

private:
    std::vector<CPRefPtr<CPTexture>> textures_;
};
