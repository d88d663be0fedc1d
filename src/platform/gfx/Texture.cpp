#include "platform/gfx/Texture.h"

#include <algorithm>

#include "core/PLog.h"
#include "platform/gfx/Device.h"

namespace plat::gfx {

Texture::Texture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, BackendHandle handle)
    : BaseTexture(device, pool, handle, spec.levels, spec.format) {
    for (UINT level = 0; level < spec.levels; ++level) {
        D3DSURFACE_DESC desc{};
        desc.Format = spec.format;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Width = std::max(1u, spec.width >> level);
        desc.Height = std::max(1u, spec.height >> level);
        levels_.push_back(std::make_unique<Surface>(this, SurfaceKind::TextureLevel, desc, handle, level));
        if (pool == D3DPOOL_MANAGED && (spec.format == D3DFMT_A8R8G8B8 || spec.format == D3DFMT_X8R8G8B8)) {
            memory_.push_back(std::make_unique<Surface>(this, SurfaceKind::SystemMemory, desc, 0, level));
        }
    }
}

Texture::~Texture() {
    for (const auto& level : levels_) {
        device_.ForgetSurface(level.get());
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    return levels_[level]->GetDesc(desc);
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= memory_.size()) {
        LogMessage(GetLogStream(), 0, "Texture lock refused: only levels of managed 32-bit textures can be locked");
        return D3DERR_INVALIDCALL;
    }
    return memory_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= memory_.size()) {
        return D3DERR_INVALIDCALL;
    }
    Surface& memory = *memory_[level];
    const HRESULT status = memory.UnlockRect();
    if (Succeeded(status)) {
        device_.GetBackend().UploadTextureLevel(Handle(), level, memory.Desc().Width, memory.Desc().Height,
                                                memory.Bits());
    }
    return status;
}

DWORD Texture::SetLOD(DWORD lod) {
    const DWORD previous = lod_;
    lod_ = std::min<DWORD>(lod, GetLevelCount() - 1);
    device_.GetBackend().SetTextureLod(Handle(), lod_);
    return previous;
}

HRESULT Texture::GetSurfaceLevel(UINT level, Surface** surface) {
    if (surface == nullptr || level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = levels_[level].get();
    AddRef();
    return S_OK;
}

}  // namespace plat::gfx
