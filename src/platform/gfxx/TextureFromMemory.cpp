#include "platform/gfxx/TextureFromMemory.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PLog.h"
#include "platform/gfxx/ImageDecoder.h"

namespace plat::gfxx {
namespace {

using gfx::D3DFMT_A8R8G8B8;
using gfx::D3DFMT_X8R8G8B8;

bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2; }

UINT LevelsFor(UINT width, UINT height, UINT requested) {
    const UINT chain = gfx::FullMipCount(width, height);
    return IsDefault(requested) ? chain : std::min(requested, chain);
}

HRESULT Refused(const std::string& why) {
    LogMessage(GetLogStream(), 0, "Picture not decoded: %s", why.c_str());
    return D3DXERR_INVALIDDATA;
}

// What the picture says of itself; nothing is decoded.
HRESULT Describe(const void* data, UINT size, DecodedImage& image) {
    std::string why;
    return DescribeImage(data, size, image, why) ? S_OK : Refused(why);
}

void Inform(const DecodedImage& image, bool cube, D3DXIMAGE_INFO* info) {
    if (info != nullptr) {
        *info = D3DXIMAGE_INFO{image.width,      image.height, 1,
                               image.fileLevels, image.format, cube ? gfx::D3DRTYPE_CUBETEXTURE : gfx::D3DRTYPE_TEXTURE,
                               image.fileFormat};
    }
}

D3DFORMAT TextureFormat(const DecodedImage& image, D3DFORMAT requested) {
    if (requested == D3DFMT_A8R8G8B8 || requested == D3DFMT_X8R8G8B8) {
        return requested;
    }
    return image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// The nearest texel of each.
void Resize(const uint32_t* from, UINT width, UINT height, uint32_t* to, UINT toWidth, UINT toHeight) {
    for (UINT y = 0; y < toHeight; ++y) {
        const uint32_t* row = from + static_cast<size_t>(y * height / toHeight) * width;
        for (UINT x = 0; x < toWidth; ++x) {
            to[static_cast<size_t>(y) * toWidth + x] = row[x * width / toWidth];
        }
    }
}

// Each channel's rounded mean, two channels at a time in 16-bit lanes.
uint32_t MeanOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t even = (a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF) + 0x00020002;
    const uint32_t odd = ((a >> 8) & 0x00FF00FF) + ((b >> 8) & 0x00FF00FF) + ((c >> 8) & 0x00FF00FF) +
                         ((d >> 8) & 0x00FF00FF) + 0x00020002;
    return ((even >> 2) & 0x00FF00FF) | (((odd >> 2) & 0x00FF00FF) << 8);
}

// The next smaller level: each texel the mean of up to four.
void Halve(const uint32_t* from, UINT width, UINT height, uint32_t* to) {
    const UINT toWidth = std::max(1u, width / 2);
    const UINT toHeight = std::max(1u, height / 2);
    for (UINT y = 0; y < toHeight; ++y) {
        const uint32_t* upper = from + static_cast<size_t>(std::min(y * 2, height - 1)) * width;
        const uint32_t* lower = from + static_cast<size_t>(std::min(y * 2 + 1, height - 1)) * width;
        uint32_t* out = to + static_cast<size_t>(y) * toWidth;
        for (UINT x = 0; x < toWidth; ++x) {
            const UINT x0 = std::min(x * 2, width - 1);
            const UINT x1 = std::min(x * 2 + 1, width - 1);
            out[x] = MeanOfFour(upper[x0], upper[x1], lower[x0], lower[x1]);
        }
    }
}

// Gives a 2-D texture the face-taking lock of a cube.
struct FlatLevels {
    gfx::Texture& texture;
    UINT GetLevelCount() const { return texture.GetLevelCount(); }
    HRESULT GetLevelDesc(UINT level, gfx::D3DSURFACE_DESC* desc) const { return texture.GetLevelDesc(level, desc); }
    HRESULT LockRect(UINT, UINT level, gfx::D3DLOCKED_RECT* locked, const gfx::RECT* rect, DWORD flags) {
        return texture.LockRect(level, locked, rect, flags);
    }
    HRESULT UnlockRect(UINT, UINT level) { return texture.UnlockRect(level); }
};

// A cube's faces by number.
struct CubeLevels {
    gfx::CubeTexture& texture;
    UINT GetLevelCount() const { return texture.GetLevelCount(); }
    HRESULT GetLevelDesc(UINT level, gfx::D3DSURFACE_DESC* desc) const { return texture.GetLevelDesc(level, desc); }
    HRESULT LockRect(UINT face, UINT level, gfx::D3DLOCKED_RECT* locked, const gfx::RECT* rect, DWORD flags) {
        return texture.LockRect(static_cast<gfx::D3DCUBEMAP_FACES>(face), level, locked, rect, flags);
    }
    HRESULT UnlockRect(UINT face, UINT level) {
        return texture.UnlockRect(static_cast<gfx::D3DCUBEMAP_FACES>(face), level);
    }
};

// A level of a face held locked while this lives, its texels in rows side
// by side; unlocking sends a level locked for writing to the device.
template <class Levels>
class LockedLevel {
public:
    LockedLevel(Levels& levels, UINT face, UINT level, DWORD flags) : levels_(levels), face_(face), level_(level) {
        gfx::D3DSURFACE_DESC desc{};
        gfx::D3DLOCKED_RECT locked{};
        if (Succeeded(levels.GetLevelDesc(level, &desc)) &&
            Succeeded(levels.LockRect(face, level, &locked, nullptr, flags))) {
            texels_ = static_cast<uint32_t*>(locked.pBits);
            width_ = desc.Width;
            height_ = desc.Height;
            // Rows of a texture's memory follow each other without a gap.
            if (static_cast<UINT>(locked.Pitch) != desc.Width * 4) {
                texels_ = nullptr;
            }
        }
    }
    ~LockedLevel() {
        if (texels_ != nullptr) {
            levels_.UnlockRect(face_, level_);
        }
    }
    LockedLevel(const LockedLevel&) = delete;
    LockedLevel& operator=(const LockedLevel&) = delete;

    uint32_t* Texels() const { return texels_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }

private:
    Levels& levels_;
    UINT face_;
    UINT level_;
    uint32_t* texels_ = nullptr;
    UINT width_ = 0;
    UINT height_ = 0;
};

// Each smaller level of a face made from the one above it, which is only
// read, and sent to the device. Every texel of a level made is written, so
// its memory is not cleared first.
template <class Levels>
HRESULT MakeSmallerLevels(Levels& levels, UINT face) {
    for (UINT level = 1; level < levels.GetLevelCount(); ++level) {
        const LockedLevel<Levels> above(levels, face, level - 1, gfx::D3DLOCK_READONLY);
        const LockedLevel<Levels> made(levels, face, level, gfx::D3DLOCK_DISCARD);
        if (above.Texels() == nullptr || made.Texels() == nullptr) {
            return gfx::D3DERR_INVALIDCALL;
        }
        Halve(above.Texels(), above.Width(), above.Height(), made.Texels());
    }
    return S_OK;
}

// The picture decoded apart, then set into the top levels at their size.
bool DecodeResized(const void* data, UINT size, DecodedImage& image, FaceTexels tops, UINT width, UINT height,
                   std::string& why) {
    DecodedImage whole;
    if (!DecodeImage(data, size, whole, why)) {
        return false;
    }
    for (size_t face = 0; face < tops.size(); ++face) {
        Resize(whole.faces[face].data(), whole.width, whole.height, tops[face], width, height);
    }
    whole.faces.clear();
    image = std::move(whole);
    return true;
}

// Pixels equal to the key (an opaque key matches pictures without alpha)
// become transparent black.
void ApplyColorKey(uint32_t* texels, size_t count, D3DCOLOR key) {
    if (key != 0) {
        std::replace(texels, texels + count, key, 0u);
    }
}

// The picture decoded straight into the top level of each face (through a
// picture of its own only when it takes another size or fewer faces), then
// the smaller levels made from it. A decoder writes every texel of a
// picture it reads whole, so the top levels are not cleared first; one that
// fails leaves them cleared.
template <class Levels>
HRESULT Fill(Levels& levels, UINT faces, const void* data, UINT size, DecodedImage& image, D3DCOLOR colorKey) {
    bool decoded = false;
    std::string why;
    {
        std::vector<std::unique_ptr<LockedLevel<Levels>>> locks;
        std::vector<uint32_t*> tops;
        for (UINT face = 0; face < faces; ++face) {
            locks.push_back(std::make_unique<LockedLevel<Levels>>(levels, face, 0, gfx::D3DLOCK_DISCARD));
            tops.push_back(locks.back()->Texels());
            if (tops.back() == nullptr) {
                return gfx::D3DERR_INVALIDCALL;
            }
        }
        const UINT width = locks[0]->Width();
        const UINT height = locks[0]->Height();
        const bool direct = SameSize(image, width, height) && faces == (image.cube ? gfx::kCubeFaces : 1u);
        decoded = direct ? DecodeImageInto(data, size, image, tops, why)
                         : DecodeResized(data, size, image, tops, width, height, why);
        const size_t count = static_cast<size_t>(width) * height;
        for (uint32_t* top : tops) {
            if (decoded) {
                ApplyColorKey(top, count, colorKey);
            } else {
                std::fill_n(top, count, 0u);
            }
        }
    }
    if (!decoded) {
        return Refused(why);
    }
    HRESULT status = S_OK;
    for (UINT face = 0; face < faces && Succeeded(status); ++face) {
        status = MakeSmallerLevels(levels, face);
    }
    return status;
}

HRESULT CheckArguments(const gfx::Device* device, const void* data, const void* palette, DWORD usage,
                       const void* out) {
    if (device == nullptr || data == nullptr || out == nullptr || palette != nullptr ||
        (usage & gfx::D3DUSAGE_RENDERTARGET) != 0) {
        LogMessage(GetLogStream(), 0,
                   "Texture from memory refused: missing device, data or result, a palette, or a render-target usage");
        return gfx::D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT CheckFits(const gfx::Device& device, UINT width, UINT height) {
    if (FitsDevice(device, width, height)) {
        return S_OK;
    }
    LogMessage(GetLogStream(), 0, "Texture from memory refused: %u x %u is larger than the device takes", width,
               height);
    return gfx::D3DERR_INVALIDCALL;
}

}  // namespace

bool FitsDevice(const gfx::Device& device, UINT width, UINT height) {
    gfx::D3DCAPS9 caps{};
    return Succeeded(device.GetDeviceCaps(&caps)) && width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight;
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (data == nullptr || info == nullptr) {
        return gfx::D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    const HRESULT status = Describe(data, size, image);
    if (Succeeded(status)) {
        Inform(image, image.cube, info);
    }
    return status;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, gfx::Texture** texture) {
    DecodedImage image;
    HRESULT status = CheckArguments(device, data, palette, usage, texture);
    status = Succeeded(status) ? Describe(data, size, image) : status;
    if (Failed(status)) {
        return status;
    }
    const UINT toWidth = IsDefault(width) ? image.width : std::min(width, kMostTextureSidePixels);
    const UINT toHeight = IsDefault(height) ? image.height : std::min(height, kMostTextureSidePixels);
    gfx::Texture* created = nullptr;
    status = CheckFits(*device, toWidth, toHeight);
    status = Succeeded(status) ? device->CreateTexture(toWidth, toHeight, LevelsFor(toWidth, toHeight, mipLevels),
                                                       usage, TextureFormat(image, format), pool, &created, nullptr)
                               : status;
    if (Failed(status)) {
        return status;
    }
    gfx::Owned<gfx::Texture> owned(created);
    FlatLevels levels{*created};
    status = Fill(levels, 1, data, size, image, colorKey);
    if (Failed(status)) {
        return status;
    }
    Inform(image, false, info);
    *texture = owned.release();
    return S_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                void* palette, gfx::CubeTexture** texture) {
    DecodedImage image;
    HRESULT status = CheckArguments(device, data, palette, usage, texture);
    status = Succeeded(status) ? Describe(data, size, image) : status;
    if (Failed(status)) {
        return status;
    }
    if (!image.cube) {
        return Refused("a cube texture needs a cube DDS file");
    }
    const UINT toEdge = IsDefault(edge) ? image.width : std::min(edge, kMostTextureSidePixels);
    gfx::CubeTexture* created = nullptr;
    status = CheckFits(*device, toEdge, toEdge);
    status = Succeeded(status) ? device->CreateCubeTexture(toEdge, LevelsFor(toEdge, toEdge, mipLevels), usage,
                                                           TextureFormat(image, format), pool, &created, nullptr)
                               : status;
    if (Failed(status)) {
        return status;
    }
    gfx::Owned<gfx::CubeTexture> owned(created);
    CubeLevels levels{*created};
    status = Fill(levels, gfx::kCubeFaces, data, size, image, colorKey);
    if (Failed(status)) {
        return status;
    }
    Inform(image, true, info);
    *texture = owned.release();
    return S_OK;
}

}  // namespace plat::gfxx
