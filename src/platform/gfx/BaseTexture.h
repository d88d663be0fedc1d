#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Resource.h"
#include "platform/gfx/Surface.h"

namespace plat::gfx {

// What a texture stage can sample: a 2-D or a cube texture. A 32-bit
// texture that is not a render target keeps each level in memory too, so
// it can be locked; the level reaches the device on unlock, unless it was
// locked only to be read.
class BaseTexture : public Resource {
public:
    virtual D3DRESOURCETYPE GetType() const = 0;
    UINT GetLevelCount() const { return levels_; }
    BackendHandle Handle() const { return handle_; }
    D3DFORMAT Format() const { return format_; }
    // The most detailed level sampled; returns the previous one.
    DWORD SetLOD(DWORD lod);
    DWORD GetLOD() const { return lod_; }

protected:
    BaseTexture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, BackendHandle handle);
    ~BaseTexture() override;

    HRESULT LockLevel(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockLevel(UINT face, UINT level);
    static D3DSURFACE_DESC LevelDesc(const TextureSpec& spec, DWORD usage, D3DPOOL pool, UINT level);

private:
    bool IsCube() const { return GetType() == D3DRTYPE_CUBETEXTURE; }

    BackendHandle handle_;
    UINT levels_;
    D3DFORMAT format_;
    DWORD lod_ = 0;
    // Face after face, each level after level.
    std::vector<std::unique_ptr<Surface>> memory_;
    // Whether each level of memory_ is locked only to be read.
    std::vector<bool> readOnly_;
};

}  // namespace plat::gfx
