/*
 * A plain 2D texture: a BaseTexture that owns one Surface per mip level and passes rect locks on
 * to the base class's level locking.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/BaseTexture.h"

namespace plat::gfx {

class Texture : public BaseTexture {
public:
    Texture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, TextureStore store);
    ~Texture() override;

    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // The level's surface, with one more reference on the texture.
    HRESULT GetSurfaceLevel(UINT level, Surface** surface);
    // Lock and unlock both pass 0 as the first argument, so a lock and its matching unlock name
    // the same slot.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
        return LockLevel(0, level, locked, rect, flags);
    }
    HRESULT UnlockRect(UINT level) { return UnlockLevel(0, level); }

private:
    // Indexed by level and owned here, so a surface handed out by GetSurfaceLevel lives only as
    // long as the texture.
    std::vector<std::unique_ptr<Surface>> levels_;
};

}  // namespace plat::gfx
