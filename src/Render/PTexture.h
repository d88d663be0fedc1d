#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Texture.h"
#include "platform/gfxx/ImageInfo.h"
#include "platform/gfxx/TextureFromMemory.h"

class CPFileReader;

// One texture (2-D or cube) loaded from the texture folder by a request
// text: a file name optionally followed by ",nomip" and ",cube". It is the
// one way a texture is made from a picture file: a picture larger than the
// device takes, or whose texels would take the textures alive in the
// process past their ceiling, is refused, told from the picture's header
// before a texel is decoded.
class CPTexture : public CPRefObject {
public:
    CPTexture() = default;
    ~CPTexture() override;

    int32_t GetObjectSize() const override { return sizeof(CPTexture); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // True when a device texture was created.
    bool Load(const std::string& name);

    // The texture of the picture at a game path as written (the sky's, the
    // loading screen's, the bloom's), with its full mip chain and no level
    // of detail, shared under its key with every texture made of that file
    // the same way. Null when none is made: a file that cannot be read is
    // passed over silently, a picture the device refuses is reported as a
    // DXError of `source` at `line`. `status`, when given, receives the
    // device's answer, S_OK for a file that cannot be read.
    static CPRefPtr<CPTexture> FromFile(const std::string& path, const char* source, int line,
                                        plat::HRESULT* status = nullptr);

    // What tells textures apart: the file a request loads, under the file
    // lookup's key, and the options that change what is made from it. Every
    // spelling of a file, and a name read as its "jpg" or "png" stand-in,
    // is the same texture.
    static std::string KeyOf(const std::string& name);
    // The key of the request itself, asking the disk nothing: one for every
    // spelling of a name and its options. Requests of one such key are
    // always one texture, as the stand-in a name is read as follows from
    // the name alone.
    static std::string RequestKeyOf(const std::string& name);
    // The key of the picture at a game path made as FromFile makes it.
    static std::string FileKeyOf(const std::string& path);
    // The key of the cache entry the texture was made for; empty for one
    // made outside the cache.
    const std::string& GetCacheKey() const { return cacheKey_; }
    void SetCacheKey(const std::string& key) { cacheKey_ = key; }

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
    // Where a picture the device refuses is reported: a DXError's source and line.
    struct Report {
        const char* source;
        int line;
    };

    plat::HRESULT LoadPicture(const std::string& path, const Report& report);
    // Makes the texture from a picture file read whole once the device and
    // the texel ceiling can afford it (E_OUTOFMEMORY when they cannot,
    // which is logged), dropping the file's bytes on the way; a picture the
    // device refuses is reported with a line naming the file.
    plat::HRESULT Make(CPFileReader& file, const std::string& path, uint32_t mipLevels, bool lod,
                       const Report& report);
    bool Affordable(const std::string& path, const plat::gfxx::D3DXIMAGE_INFO& info, uint32_t mipLevels) const;
    plat::HRESULT CreateCube(plat::gfxx::DecodedPicture& picture, uint32_t mipLevels);
    plat::HRESULT Create2D(plat::gfxx::DecodedPicture& picture, uint32_t mipLevels, bool lod);

    plat::gfx::Owned<plat::gfx::Texture> texture_;
    plat::gfx::Owned<plat::gfx::CubeTexture> cube_;
    std::string name_;
    std::string cacheKey_;
    std::string typeName_ = "CPTexture - ";
    bool cubeFlag_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};
