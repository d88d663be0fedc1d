#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Texture.h"

// One texture (2-D or cube) loaded from the texture folder by a request
// text: a file name optionally followed by ",nomip" and ",cube".
class CPTexture : public CPRefObject {
public:
    CPTexture() = default;
    ~CPTexture() override;

    int32_t GetObjectSize() const override { return sizeof(CPTexture); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // True when a device texture was created.
    bool Load(const std::string& name);

    plat::gfx::Texture* GetTexture() const { return texture_.get(); }
    plat::gfx::CubeTexture* GetCubeTexture() const { return cube_.get(); }
    // What an effect binds: the cube texture of a cube map, else the 2-D one.
    plat::gfx::BaseTexture* GetBaseTexture() const;
    bool IsCube() const { return cubeFlag_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    // Shows a picture made elsewhere (a video player's); one reference held.
    void SetTexture(plat::gfx::Texture* texture);

private:
    bool CreateCube(const uint8_t* data, uint32_t size, uint32_t mipLevels);
    bool Create2D(const uint8_t* data, uint32_t size, uint32_t mipLevels);

    plat::gfx::Owned<plat::gfx::Texture> texture_;
    plat::gfx::Owned<plat::gfx::CubeTexture> cube_;
    std::string name_;
    std::string typeName_ = "CPTexture - ";
    bool cubeFlag_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};
