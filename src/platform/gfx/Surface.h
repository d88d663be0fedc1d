#pragma once

#include <cstddef>

#include "platform/LargeBuffer.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/Unknown.h"

namespace plat::gfx {

enum class SurfaceKind { BackBuffer, DepthBuffer, TextureLevel, SystemMemory };

// A 2-D picture: the back buffer, the depth buffer, a level of a texture,
// or plain memory: a texture level's while it is locked, or one to read a
// render target into. A surface that belongs to a device or texture shares
// its owner's reference count; a memory surface with an owner holds the
// owner's texels. Memory is not
// cleared when it is made, since most of it is written whole before
// anything reads it (a picture decoded into a texture level): a lock that
// does not discard the whole surface, or a read of its pixels, first clears
// memory nothing has written yet, so no reader ever sees what it held.
class Surface : public Unknown {
public:
    Surface(Unknown* owner, SurfaceKind kind, const D3DSURFACE_DESC& desc, BackendHandle texture, UINT level);

    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    // Only memory surfaces can be locked. A discard of the whole surface
    // hands out its memory as it is, to be written whole.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    SurfaceKind Kind() const { return kind_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    BackendHandle Texture() const { return texture_; }
    UINT Level() const { return level_; }
    bool IsColor() const { return kind_ != SurfaceKind::DepthBuffer; }
    // A memory surface's pixels, for a reader.
    const uint8_t* Bits();
    // A memory surface's pixels, for a writer of every byte.
    uint8_t* BitsToOverwrite();
    UINT Pitch() const { return desc_.Width * 4; }
    void Resize(UINT width, UINT height, D3DMULTISAMPLE_TYPE multiSample);

private:
    void ClearIfBlank();

    Unknown* owner_;
    SurfaceKind kind_;
    D3DSURFACE_DESC desc_;
    BackendHandle texture_;
    UINT level_;
    LargeBuffer bits_;
    // Nothing has been written to the memory since it was made.
    bool blank_ = true;
    bool locked_ = false;
};

}  // namespace plat::gfx
