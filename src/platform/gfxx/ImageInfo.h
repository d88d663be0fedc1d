#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Budgets.h"
#include "platform/gfx/GfxTypes.h"

namespace plat::gfxx {

using gfx::D3DCOLOR;
using gfx::D3DFORMAT;
using gfx::DWORD;
using gfx::UINT;

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    gfx::D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

inline bool SaneSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMostTextureSidePixels && height <= kMostTextureSidePixels;
}

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// A picture decoded to 32-bit ARGB, top row first: one face, or six for a cube.
struct DecodedImage {
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    // The file's own pixel format, as reported to callers.
    D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    bool hasAlpha = false;
    UINT width = 0;
    UINT height = 0;
    UINT fileLevels = 1;
    bool cube = false;
    std::vector<std::vector<uint32_t>> faces;
};

// What the first bytes of a picture file tell of its size: the size, that
// its header runs on past them, or that no picture the decoders read has
// such a header.
enum class SizeInHead { Found, CutShort, NotAPicture };

// Where a decoder writes a picture it has described: one face, or six for
// a cube, each width x height 32-bit ARGB texels, top row first.
using FaceTexels = std::span<uint32_t* const>;

// Whether a decoder reads the picture it described before.
inline bool SameSize(const DecodedImage& image, uint64_t width, uint64_t height) {
    return image.width == width && image.height == height;
}

}  // namespace plat::gfxx
