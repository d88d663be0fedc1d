#include "platform/gfx/BaseTexture.h"

#include <algorithm>

#include "core/PLog.h"
#include "platform/gfx/Device.h"

namespace plat::gfx {

BaseTexture::BaseTexture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, BackendHandle handle)
    : Resource(device, pool), handle_(handle), levels_(spec.levels), format_(spec.format) {
    const bool lockable = !spec.renderTarget && (spec.format == D3DFMT_A8R8G8B8 || spec.format == D3DFMT_X8R8G8B8);
    const UINT faces = spec.cube ? kCubeFaces : 1;
    for (UINT face = 0; lockable && face < faces; ++face) {
        for (UINT level = 0; level < spec.levels; ++level) {
            memory_.push_back(std::make_unique<Surface>(this, SurfaceKind::SystemMemory,
                                                        LevelDesc(spec, usage, pool, level), 0, level));
        }
    }
    readOnly_.assign(memory_.size(), false);
}

BaseTexture::~BaseTexture() {
    device_.ForgetResource(this);
    device_.GetBackend().DestroyTexture(handle_);
}

D3DSURFACE_DESC BaseTexture::LevelDesc(const TextureSpec& spec, DWORD usage, D3DPOOL pool, UINT level) {
    D3DSURFACE_DESC desc{};
    desc.Format = spec.format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = std::max(1u, spec.width >> level);
    desc.Height = std::max(1u, spec.height >> level);
    return desc;
}

HRESULT BaseTexture::LockLevel(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const size_t index = static_cast<size_t>(face) * levels_ + level;
    if (level >= levels_ || index >= memory_.size()) {
        LogMessage(GetLogStream(), 0, "Texture lock refused: no such level, or a texture that cannot be locked");
        return D3DERR_INVALIDCALL;
    }
    const HRESULT status = memory_[index]->LockRect(locked, rect, flags);
    if (Succeeded(status)) {
        readOnly_[index] = (flags & D3DLOCK_READONLY) != 0;
    }
    return status;
}

HRESULT BaseTexture::UnlockLevel(UINT face, UINT level) {
    const size_t index = static_cast<size_t>(face) * levels_ + level;
    if (level >= levels_ || index >= memory_.size()) {
        return D3DERR_INVALIDCALL;
    }
    Surface& memory = *memory_[index];
    const HRESULT status = memory.UnlockRect();
    if (Succeeded(status) && !readOnly_[index]) {
        device_.GetBackend().UploadTextureLevel(handle_, IsCube(), face, level, memory.Desc().Width,
                                                memory.Desc().Height, memory.Bits());
    }
    return status;
}

DWORD BaseTexture::SetLOD(DWORD lod) {
    const DWORD previous = lod_;
    lod_ = std::min<DWORD>(lod, levels_ - 1);
    device_.GetBackend().SetTextureLod(handle_, IsCube(), lod_);
    return previous;
}

}  // namespace plat::gfx
