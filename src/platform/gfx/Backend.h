#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/GfxTypes.h"

namespace plat::gfx {

// A backend object: a buffer or texture name; 0 is none.
using BackendHandle = uint32_t;

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    bool indexed = false;
    int32_t baseVertex = 0;
    UINT minIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    UINT startVertex = 0;
    // Vertices drawn from memory instead of the stream source.
    const void* userVertices = nullptr;
    UINT userStride = 0;
};

struct TextureSpec {
    UINT width = 0;
    UINT height = 0;
    UINT levels = 1;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    bool renderTarget = false;
    bool cube = false;

    // Of every level and face.
    uint64_t Texels() const {
        uint64_t texels = 0;
        for (UINT level = 0; level < levels; ++level) {
            texels += uint64_t{std::max(1u, width >> level)} * std::max(1u, height >> level);
        }
        return cube ? texels * kCubeFaces : texels;
    }
};

// What a device needs from the thing that makes pixels. The device checks
// every call first; a backend sees only valid requests.
class Backend {
public:
    virtual ~Backend() = default;

    // Parameters come completed (sizes and formats resolved).
    virtual HRESULT Start(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT Reset(const D3DPRESENT_PARAMETERS& params) = 0;
    // Why the last Start failed, in words for the player; empty when it did
    // not, or when the backend cannot tell.
    virtual std::string StartFailure() const { return {}; }
    virtual D3DCAPS9 GetCaps() const = 0;

    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void Clear(DeviceState& state, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual void Draw(DeviceState& state, const DrawCall& call) = 0;
    virtual void Present() = 0;

    // A buffer's store may wait until it is first uploaded, mapped or drawn
    // from.
    virtual BackendHandle CreateBuffer(UINT size, bool index) = 0;
    // The buffer's whole data; the range given is what changed. Null data
    // with the whole range discarded makes the store without contents.
    virtual void UploadBuffer(BackendHandle buffer, const uint8_t* data, UINT size, UINT offset, UINT length,
                              bool discard) = 0;
    virtual void DestroyBuffer(BackendHandle buffer) = 0;
    // Whether MapBuffer hands out a buffer's own store, so a buffer written
    // only through locks needs no copy of its own.
    virtual bool MapsBuffers() const { return false; }
    // The buffer's own store for the range, written in place until
    // UnmapBuffer; a discard leaves draws already made with the old
    // contents. Null when the store cannot be had.
    virtual uint8_t* MapBuffer(BackendHandle buffer, UINT offset, UINT length, bool discard) { return nullptr; }
    virtual void UnmapBuffer(BackendHandle buffer) {}

    virtual BackendHandle CreateTexture(const TextureSpec& spec) = 0;
    virtual void DestroyTexture(BackendHandle texture) = 0;
    // Pixels are 32-bit ARGB, rows packed, top row first.
    // A face is 0 for a 2-D texture, a D3DCUBEMAP_FACES value for a cube.
    virtual void UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                                    const uint8_t* argb) = 0;
    // What a level holds, as UploadTextureLevel takes it.
    virtual void ReadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                                  uint8_t* argb) = 0;
    // The most detailed level sampled.
    virtual void SetTextureLod(BackendHandle texture, bool cube, UINT lod) = 0;

    virtual void StretchRect(const Surface& source, const RECT& sourceRect, const Surface& dest, const RECT& destRect,
                             D3DTEXTUREFILTERTYPE filter) = 0;
    // Top row first, 32-bit ARGB pixels.
    virtual void ReadPixels(const Surface& source, uint8_t* dest, UINT pitch) = 0;
};

}  // namespace plat::gfx
