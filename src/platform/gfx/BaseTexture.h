#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Resource.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextureStore.h"

namespace plat::gfx {

// What a texture stage can sample: a 2-D or a cube texture. A 32-bit
// texture that is not a render target can be locked and written: a level
// gets memory of its own when first locked, holding what the device holds
// unless the lock discards it, and reaches the device on unlock unless it
// was locked only to be read. A level written whole from the caller's
// memory goes to the device alone, so a picture loaded once costs only
// the driver's copy. Its texels count against the texel ceiling while the
// texture lives.
class BaseTexture : public Resource {
public:
    virtual D3DRESOURCETYPE GetType() const = 0;
    UINT GetLevelCount() const { return spec_.levels; }
    BackendHandle Handle() const { return store_.Handle(); }
    D3DFORMAT Format() const { return spec_.format; }
    // The most detailed level sampled; returns the previous one.
    DWORD SetLOD(DWORD lod);
    DWORD GetLOD() const { return lod_; }
    // Sends a whole level of a face (0 for a 2-D texture) to the device:
    // its width x height 32-bit texels, rows packed, top row first.
    HRESULT WriteLevel(UINT face, UINT level, const uint32_t* texels);

protected:
    BaseTexture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, TextureStore store);
    ~BaseTexture() override;

    HRESULT LockLevel(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockLevel(UINT face, UINT level);
    D3DSURFACE_DESC LevelDesc(UINT level) const { return LevelDesc(spec_, usage_, GetPool(), level); }
    static D3DSURFACE_DESC LevelDesc(const TextureSpec& spec, DWORD usage, D3DPOOL pool, UINT level);

private:
    bool IsCube() const { return GetType() == D3DRTYPE_CUBETEXTURE; }
    // The index of a face's level in memory_; memory_.size() for none.
    size_t IndexOf(UINT face, UINT level) const;
    // The level's memory, made on its first lock: what the device holds,
    // unless the lock discards it.
    Surface& MemoryOf(size_t index, UINT face, UINT level, DWORD flags);

    TextureStore store_;
    TextureSpec spec_;
    DWORD usage_;
    DWORD lod_ = 0;
    // Face after face, each level after level; empty for a texture that
    // cannot be locked, null for a level never locked.
    std::vector<std::unique_ptr<Surface>> memory_;
    // Whether each level of memory_ is locked only to be read.
    std::vector<bool> readOnly_;
    // Whether the device holds texels of the level written from elsewhere.
    std::vector<bool> written_;
};

}  // namespace plat::gfx
