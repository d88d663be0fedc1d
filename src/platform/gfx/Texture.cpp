/*
 * Builds a two-dimensional texture as a chain of level surfaces that it owns, on top of
 * BaseTexture, and answers level queries by index into that chain, refusing levels past its end.
 */
#include "platform/gfx/Texture.h"

#include <utility>

#include "platform/gfx/Device.h"

namespace plat::gfx {

Texture::Texture(Device& device, const TextureSpec& spec, DWORD usage, D3DPOOL pool, TextureStore store)
    : BaseTexture(device, spec, usage, pool, std::move(store)) {
    for (UINT level = 0; level < spec.levels; ++level) {
        // One Surface per level, built in level order, so levels_[n] is level n; a spec with zero
        // levels leaves the chain empty and every level query fails.
        levels_.push_back(std::make_unique<Surface>(this, SurfaceKind::TextureLevel,
                                                    LevelDesc(spec, usage, pool, level), Handle(), level));
    }
}

Texture::~Texture() {
    for (const auto& level : levels_) {
        // Each level is unregistered from the device before the unique_ptrs in levels_ delete the
        // surfaces.
        device_.ForgetSurface(level.get());
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    return levels_[level]->GetDesc(desc);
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
