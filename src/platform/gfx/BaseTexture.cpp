/*
 * Keeps a CPU copy for each level of a lockable texture and moves texels between that copy and the
 * backend. The constructor sizes three parallel per-level vectors, which stay empty unless the
 * texture is 32-bit and not a render target, so every lock or write on other textures is refused.
 * MemoryOf makes a level's Surface on its first lock, and UnlockLevel uploads the whole level.
 * WriteLevel goes straight to the backend and refreshes any existing copy, and its written_ mark
 * decides whether a first lock reads the level back.
 */
#include "platform/gfx/BaseTexture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/PLog.h"
#include "platform/gfx/Device.h"

namespace plat::gfx {

BaseTexture::BaseTexture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, TextureStore store)
    : Resource(device, pool), store_(std::move(store)), spec_(spec), usage_(usage) {
    const bool lockable = !spec.renderTarget && (spec.format == D3DFMT_A8R8G8B8 || spec.format == D3DFMT_X8R8G8B8);
    // kCubeFaces x levels slots for a cube, one slot per level for a 2-D texture.
    const size_t levels = lockable ? size_t{spec.cube ? kCubeFaces : 1u} * spec.levels : 0;
    memory_.resize(levels);
    readOnly_.assign(levels, false);
    written_.assign(levels, false);
}

// Unbinds this texture from any device stage, so the device keeps no pointer to it.
BaseTexture::~BaseTexture() { device_.ForgetResource(this); }

D3DSURFACE_DESC BaseTexture::LevelDesc(const TextureSpec& spec, DWORD usage, D3DPOOL pool, UINT level) {
    D3DSURFACE_DESC desc{};
    desc.Format = spec.format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    // Each level halves, never below 1: level 7 of 256 x 64 is 2 x 1, since 64 >> 7 is 0.
    desc.Width = std::max(1u, spec.width >> level);
    desc.Height = std::max(1u, spec.height >> level);
    return desc;
}

size_t BaseTexture::IndexOf(UINT face, UINT level) const {
    // Face-major: face 2, level 1 of a 4-level cube is 2 x 4 + 1 = 9. The level check stops level
    // 5 of face 0 from aliasing slot 5, which is face 1's level 1.
    const size_t index = static_cast<size_t>(face) * spec_.levels + level;
    return level < spec_.levels && index < memory_.size() ? index : memory_.size();
}

Surface& BaseTexture::MemoryOf(size_t index, UINT face, UINT level, DWORD flags) {
    std::unique_ptr<Surface>& memory = memory_[index];
    if (!memory) {
        memory = std::make_unique<Surface>(this, SurfaceKind::SystemMemory, LevelDesc(level), 0, level);
        // Reads back only texels that WriteLevel put on the device, and only when the lock keeps
        // them; later locks reuse this Surface without reading again.
        if (written_[index] && (flags & D3DLOCK_DISCARD) == 0) {
            device_.GetBackend().ReadTextureLevel(Handle(), IsCube(), face, level, memory->Desc().Width,
                                                  memory->Desc().Height, memory->BitsToOverwrite());
        }
    }
    return *memory;
}

HRESULT BaseTexture::LockLevel(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const size_t index = IndexOf(face, level);
    if (index == memory_.size()) {
        LogMessage(GetLogStream(), 0, "Texture lock refused: no such level, or a texture that cannot be locked");
        return D3DERR_INVALIDCALL;
    }
    const HRESULT status = MemoryOf(index, face, level, flags).LockRect(locked, rect, flags);
    if (Succeeded(status)) {
        // Kept from the latest successful lock, for UnlockLevel to decide whether to upload.
        readOnly_[index] = (flags & D3DLOCK_READONLY) != 0;
    }
    return status;
}

HRESULT BaseTexture::UnlockLevel(UINT face, UINT level) {
    const size_t index = IndexOf(face, level);
    if (index == memory_.size() || !memory_[index]) {
        return D3DERR_INVALIDCALL;
    }
    Surface& memory = *memory_[index];
    const HRESULT status = memory.UnlockRect();
    // The whole level goes up, not only the locked rectangle.
    if (Succeeded(status) && !readOnly_[index]) {
        device_.GetBackend().UploadTextureLevel(Handle(), IsCube(), face, level, memory.Desc().Width,
                                                memory.Desc().Height, memory.Bits());
    }
    return status;
}

// A level with memory of its own keeps it up to date, so a lock held
// meanwhile sees what was written.
HRESULT BaseTexture::WriteLevel(UINT face, UINT level, const uint32_t* texels) {
    const size_t index = IndexOf(face, level);
    if (index == memory_.size() || texels == nullptr) {
        LogMessage(GetLogStream(), 0, "Texture write refused: no such level, or a texture that cannot be written");
        return D3DERR_INVALIDCALL;
    }
    const D3DSURFACE_DESC desc = LevelDesc(level);
    const auto* bytes = reinterpret_cast<const uint8_t*>(texels);
    if (memory_[index]) {
        // Width x height x 4 bytes: level 1 of 128 x 64 copies 64 x 32 x 4 = 8192.
        std::memcpy(memory_[index]->BitsToOverwrite(), bytes, size_t{desc.Width} * desc.Height * 4);
    }
    written_[index] = true;
    device_.GetBackend().UploadTextureLevel(Handle(), IsCube(), face, level, desc.Width, desc.Height, bytes);
    return S_OK;
}

DWORD BaseTexture::SetLOD(DWORD lod) {
    const DWORD previous = lod_;
    // Clamped to the last level: with 5 levels, SetLOD(9) samples from level 4, and the next call
    // returns 4.
    lod_ = std::min<DWORD>(lod, spec_.levels - 1);
    device_.GetBackend().SetTextureLod(Handle(), IsCube(), lod_);
    return previous;
}

}  // namespace plat::gfx
