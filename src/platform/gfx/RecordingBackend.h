#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/Recording.h"

namespace plat::gfx {

// A backend without pixels: it writes what it is asked into a recording.
class RecordingBackend : public Backend {
public:
    explicit RecordingBackend(Recording& recording) : recording_(recording) {}

    HRESULT Start(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    D3DCAPS9 GetCaps() const override { return recording_.caps; }

    void BeginScene() override;
    void EndScene() override;
    void Clear(DeviceState& state, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    void Draw(DeviceState& state, const DrawCall& call) override;
    void Present() override;

    // Every name handed out is a driver name alive until it is destroyed.
    BackendHandle CreateBuffer(UINT size, bool index) override { return NewName(); }
    void UploadBuffer(BackendHandle buffer, const uint8_t* data, UINT size, UINT offset, UINT length,
                      bool discard) override {}
    void DestroyBuffer(BackendHandle buffer) override;
    BackendHandle CreateTexture(const TextureSpec& spec) override { return NewName(); }
    void DestroyTexture(BackendHandle texture) override;
    void UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                            const uint8_t* argb) override;
    // Zeros for a level never uploaded.
    void ReadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                          uint8_t* argb) override;
    void SetTextureLod(BackendHandle texture, bool cube, UINT lod) override {}

    void StretchRect(const Surface& source, const RECT& sourceRect, const Surface& dest, const RECT& destRect,
                     D3DTEXTUREFILTERTYPE filter) override;
    void ReadPixels(const Surface& source, uint8_t* dest, UINT pitch) override;

private:
    BackendHandle NewName();

    // A texture's levels as uploaded, by face and level.
    using TextureLevels = std::map<std::pair<UINT, UINT>, std::vector<uint8_t>>;

    Recording& recording_;
    BackendHandle lastHandle_ = 0;
    std::map<BackendHandle, TextureLevels> textures_;
};

}  // namespace plat::gfx
