#pragma once

#include <utility>

#include "platform/gfx/BaseTexture.h"

namespace plat::gfx {

// Six square faces with a shared mip chain. The fixed-function stage does
// not sample cubes; effects do.
class CubeTexture : public BaseTexture {
public:
    CubeTexture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, TextureStore store)
        : BaseTexture(device, spec, usage, pool, std::move(store)) {}

    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);
};

}  // namespace plat::gfx
