#include "platform/gfxx/TextureFromMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/PLog.h"
#include "platform/gfxx/ImageDecoder.h"

namespace plat::gfxx {
namespace {

using gfx::D3DFMT_A8R8G8B8;
using gfx::D3DFMT_X8R8G8B8;

struct Picture {
    UINT width;
    UINT height;
    std::vector<uint32_t> pixels;
};

bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2; }

UINT LevelsFor(UINT width, UINT height, UINT requested) {
    const UINT chain = gfx::FullMipCount(width, height);
    return IsDefault(requested) ? chain : std::min(requested, chain);
}

// Decodes the picture, or with DescribeImage only reads what it says of
// itself.
HRESULT Decode(const void* data, UINT size, DecodedImage& image, decltype(&DecodeImage) read = DecodeImage) {
    std::string why;
    if (!read(data, size, image, why)) {
        LogMessage(GetLogStream(), 0, "Picture not decoded: %s", why.c_str());
        return D3DXERR_INVALIDDATA;
    }
    return S_OK;
}

void Describe(const DecodedImage& image, bool cube, D3DXIMAGE_INFO* info) {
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

// The nearest texel of each; a picture already of that size is kept as it is.
Picture Resized(std::vector<uint32_t> pixels, UINT width, UINT height, UINT toWidth, UINT toHeight) {
    if (width == toWidth && height == toHeight) {
        return Picture{toWidth, toHeight, std::move(pixels)};
    }
    Picture picture{toWidth, toHeight, std::vector<uint32_t>(static_cast<size_t>(toWidth) * toHeight)};
    for (UINT y = 0; y < toHeight; ++y) {
        const size_t row = static_cast<size_t>(y * height / toHeight) * width;
        for (UINT x = 0; x < toWidth; ++x) {
            picture.pixels[static_cast<size_t>(y) * toWidth + x] = pixels[row + x * width / toWidth];
        }
    }
    return picture;
}

// Each channel's rounded mean, two channels at a time in 16-bit lanes.
uint32_t MeanOfFour(const uint32_t (&texels)[4]) {
    uint32_t even = 0x00020002;
    uint32_t odd = 0x00020002;
    for (const uint32_t texel : texels) {
        even += texel & 0x00FF00FF;
        odd += (texel >> 8) & 0x00FF00FF;
    }
    return ((even >> 2) & 0x00FF00FF) | (((odd >> 2) & 0x00FF00FF) << 8);
}

// The next smaller level: each texel the mean of up to four.
Picture Halved(const Picture& picture) {
    const UINT width = std::max(1u, picture.width / 2);
    const UINT height = std::max(1u, picture.height / 2);
    Picture half{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const UINT x0 = std::min(x * 2, picture.width - 1);
            const UINT x1 = std::min(x * 2 + 1, picture.width - 1);
            const UINT y0 = std::min(y * 2, picture.height - 1);
            const UINT y1 = std::min(y * 2 + 1, picture.height - 1);
            const uint32_t texels[4] = {
                picture.pixels[y0 * picture.width + x0], picture.pixels[y0 * picture.width + x1],
                picture.pixels[y1 * picture.width + x0], picture.pixels[y1 * picture.width + x1]};
            half.pixels[static_cast<size_t>(y) * width + x] = MeanOfFour(texels);
        }
    }
    return half;
}

// Pixels equal to the key (an opaque key matches pictures without alpha)
// become transparent black.
void ApplyColorKey(std::vector<uint32_t>& pixels, D3DCOLOR key) {
    if (key == 0) {
        return;
    }
    std::replace(pixels.begin(), pixels.end(), key, 0u);
}

template <class Lockable, class Face>
HRESULT FillLevels(Lockable& texture, Face face, Picture picture) {
    for (UINT level = 0; level < texture.GetLevelCount(); ++level) {
        if (level > 0) {
            picture = Halved(picture);
        }
        gfx::D3DLOCKED_RECT locked{};
        const HRESULT status = texture.LockRect(face, level, &locked, nullptr, 0);
        if (Failed(status)) {
            return status;
        }
        for (UINT y = 0; y < picture.height; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        &picture.pixels[static_cast<size_t>(y) * picture.width], picture.width * 4u);
        }
        texture.UnlockRect(face, level);
    }
    return S_OK;
}

// Gives a 2-D texture the face-taking lock of a cube.
struct FlatLevels {
    gfx::Texture& texture;
    UINT GetLevelCount() const { return texture.GetLevelCount(); }
    HRESULT LockRect(int, UINT level, gfx::D3DLOCKED_RECT* locked, const gfx::RECT* rect, DWORD flags) {
        return texture.LockRect(level, locked, rect, flags);
    }
    HRESULT UnlockRect(int, UINT level) { return texture.UnlockRect(level); }
};

HRESULT CheckAndDecode(const gfx::Device* device, const void* data, UINT size, const void* palette, DWORD usage,
                       const void* out, DecodedImage& image) {
    if (device == nullptr || data == nullptr || out == nullptr || palette != nullptr ||
        (usage & gfx::D3DUSAGE_RENDERTARGET) != 0) {
        LogMessage(GetLogStream(), 0,
                   "Texture from memory refused: missing device, data or result, a palette, or a render-target usage");
        return gfx::D3DERR_INVALIDCALL;
    }
    return Decode(data, size, image);
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (data == nullptr || info == nullptr) {
        return gfx::D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    const HRESULT status = Decode(data, size, image, DescribeImage);
    if (Succeeded(status)) {
        Describe(image, image.cube, info);
    }
    return status;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, gfx::Texture** texture) {
    DecodedImage image;
    HRESULT status = CheckAndDecode(device, data, size, palette, usage, texture, image);
    if (Failed(status)) {
        return status;
    }
    const UINT toWidth = IsDefault(width) ? image.width : std::min(width, kMaxImageSide);
    const UINT toHeight = IsDefault(height) ? image.height : std::min(height, kMaxImageSide);
    gfx::Texture* created = nullptr;
    status = device->CreateTexture(toWidth, toHeight, LevelsFor(toWidth, toHeight, mipLevels), usage,
                                   TextureFormat(image, format), pool, &created, nullptr);
    if (Failed(status)) {
        return status;
    }
    gfx::Owned<gfx::Texture> owned(created);
    Picture top = Resized(std::move(image.faces[0]), image.width, image.height, toWidth, toHeight);
    ApplyColorKey(top.pixels, colorKey);
    FlatLevels flat{*created};
    status = FillLevels(flat, 0, std::move(top));
    if (Failed(status)) {
        return status;
    }
    Describe(image, false, info);
    *texture = owned.release();
    return S_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                void* palette, gfx::CubeTexture** texture) {
    DecodedImage image;
    HRESULT status = CheckAndDecode(device, data, size, palette, usage, texture, image);
    if (Failed(status)) {
        return status;
    }
    if (image.faces.size() != gfx::kCubeFaces) {
        LogMessage(GetLogStream(), 0, "Picture not decoded: a cube texture needs a cube DDS file");
        return D3DXERR_INVALIDDATA;
    }
    const UINT toEdge = IsDefault(edge) ? image.width : std::min(edge, kMaxImageSide);
    gfx::CubeTexture* created = nullptr;
    status = device->CreateCubeTexture(toEdge, LevelsFor(toEdge, toEdge, mipLevels), usage,
                                       TextureFormat(image, format), pool, &created, nullptr);
    if (Failed(status)) {
        return status;
    }
    gfx::Owned<gfx::CubeTexture> owned(created);
    for (UINT face = 0; face < gfx::kCubeFaces && Succeeded(status); ++face) {
        Picture top = Resized(std::move(image.faces[face]), image.width, image.height, toEdge, toEdge);
        ApplyColorKey(top.pixels, colorKey);
        status = FillLevels(*created, static_cast<gfx::D3DCUBEMAP_FACES>(face), std::move(top));
    }
    if (Failed(status)) {
        return status;
    }
    Describe(image, true, info);
    *texture = owned.release();
    return S_OK;
}

}  // namespace plat::gfxx
