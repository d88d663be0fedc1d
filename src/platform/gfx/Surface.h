#pragma once

#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/Unknown.h"

namespace plat::gfx {

enum class SurfaceKind { BackBuffer, DepthBuffer, TextureLevel, SystemMemory };

// A 2-D picture: the back buffer, the depth buffer, a level of a texture,
// or plain memory to read a render target into. A surface that belongs to
// a device or texture shares its owner's reference count.
class Surface : public Unknown {
public:
    Surface(Unknown* owner, SurfaceKind kind, const D3DSURFACE_DESC& desc, BackendHandle texture, UINT level);

    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    // Only memory surfaces can be locked.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    SurfaceKind Kind() const { return kind_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    BackendHandle Texture() const { return texture_; }
    UINT Level() const { return level_; }
    bool IsColor() const { return kind_ != SurfaceKind::DepthBuffer; }
    uint8_t* Bits() { return bits_.data(); }
    UINT Pitch() const { return desc_.Width * 4; }
    void Resize(UINT width, UINT height, D3DMULTISAMPLE_TYPE multiSample);

private:
    Unknown* owner_;
    SurfaceKind kind_;
    D3DSURFACE_DESC desc_;
    BackendHandle texture_;
    UINT level_;
    std::vector<uint8_t> bits_;
    bool locked_ = false;
};

}  // namespace plat::gfx
