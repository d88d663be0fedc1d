#pragma once

#include "platform/LargeBuffer.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Texture.h"
#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Whether the device takes a texture of that size.
bool FitsDevice(const gfx::Device& device, UINT width, UINT height);

// Size and format of a picture file held in memory, from what the file
// says of itself: its pixels are not decoded.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// A picture file decoded for a texture: the top level of each face at the
// texture's size, 32-bit ARGB texels, rows packed, top row first, face after
// face, in memory of its own, so the file's bytes may go before the texture
// is made; and what the file says of itself.
struct DecodedPicture {
    DecodedImage image;
    UINT width = 0;
    UINT height = 0;
    UINT faces = 0;
    LargeBuffer texels;

    uint32_t* Face(UINT face) { return reinterpret_cast<uint32_t*>(texels.Data()) + size_t{width} * height * face; }
};

// Decodes a picture file held in memory (TGA, BMP, PNG, JPEG, DDS) at the
// size asked, a default keeping the picture's own, also when not a power of
// two; a cube's faces are square and need a cube DDS file. Pixels equal to
// a colour key become transparent black.
HRESULT DecodePictureInMemory(const void* data, UINT size, UINT width, UINT height, bool cube, D3DCOLOR colorKey,
                              DecodedPicture& picture);

// A texture of a decoded picture, which it uses up: each smaller level is
// made from the one before in the picture's own memory, box-filtered, and
// only the device keeps the texels. Zero or default levels make the full
// chain; an unknown format takes A8R8G8B8 for pictures with alpha and
// X8R8G8B8 for the rest.
HRESULT CreateTextureFromPicture(gfx::Device* device, DecodedPicture& picture, UINT mipLevels, DWORD usage,
                                 D3DFORMAT format, gfx::D3DPOOL pool, gfx::Texture** texture);
HRESULT CreateCubeTextureFromPicture(gfx::Device* device, DecodedPicture& picture, UINT mipLevels, DWORD usage,
                                     D3DFORMAT format, gfx::D3DPOOL pool, gfx::CubeTexture** texture);

// A texture from a picture file held in memory, decoded and made as above;
// a size the device does not take is refused before a pixel is decoded.
// The filters, the palette and any other format are not honoured beyond
// that.
HRESULT D3DXCreateTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, gfx::Texture** texture);

// A cube texture from a cube DDS file held in memory.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                void* palette, gfx::CubeTexture** texture);

}  // namespace plat::gfxx
