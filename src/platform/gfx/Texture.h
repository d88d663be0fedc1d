#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Surface.h"

namespace plat::gfx {

class Texture : public BaseTexture {
public:
    Texture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, BackendHandle handle);
    ~Texture() override;

    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // The level's surface, with one more reference on the texture.
    HRESULT GetSurfaceLevel(UINT level, Surface** surface);
    // Managed 32-bit textures only; the level reaches the device on unlock.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    // The most detailed level sampled; returns the previous one.
    DWORD SetLOD(DWORD lod);
    DWORD GetLOD() const { return lod_; }

private:
    std::vector<std::unique_ptr<Surface>> levels_;
    std::vector<std::unique_ptr<Surface>> memory_;
    DWORD lod_ = 0;
};

}  // namespace plat::gfx
