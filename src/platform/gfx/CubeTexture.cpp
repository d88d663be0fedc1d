/*
 * Cube entry points that refuse a face past kCubeFaces and pass the rest, as a face index, to the
 * level code shared with 2-D textures.
 */
#include "platform/gfx/CubeTexture.h"

namespace plat::gfx {

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    // Refuses levels past the chain.
    if (desc == nullptr || level >= GetLevelCount()) {
        return D3DERR_INVALIDCALL;
    }
    *desc = LevelDesc(level);
    return S_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
    return face < kCubeFaces ? LockLevel(face, level, locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    return face < kCubeFaces ? UnlockLevel(face, level) : D3DERR_INVALIDCALL;
}

}  // namespace plat::gfx
