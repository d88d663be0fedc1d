#pragma once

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

// A texture from a picture file held in memory (TGA, BMP, PNG, JPEG, DDS),
// decoded straight into the texture's top level. Default sizes keep the
// picture's own, also when not a power of two; a size the device does not
// take is refused; zero or default levels make the full chain,
// box-filtered; an unknown format takes A8R8G8B8 for pictures with alpha
// and X8R8G8B8 for the rest. The filters, the palette and any other format
// are not honoured beyond that.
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
