#pragma once

#include "platform/gfx/GfxTypes.h"

namespace plat::gfx {

class BaseTexture;
class ProgramHook;
class IndexBuffer;
class Surface;
class VertexBuffer;

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// Groups of state a backend must apply again before its next draw.
constexpr uint32_t kDirtyRenderStates = 1u << 0;
constexpr uint32_t kDirtyTransforms = 1u << 1;
constexpr uint32_t kDirtyViewport = 1u << 2;
constexpr uint32_t kDirtyTargets = 1u << 3;
constexpr uint32_t kDirtyTextures = 1u << 4;
constexpr uint32_t kDirtyLights = 1u << 5;
constexpr uint32_t kDirtyAll = ~0u;

// Everything a draw depends on, as the device exposes it. The objects named
// here are not referenced: one that goes away is unbound by the device.
struct DeviceState {
    DWORD renderStates[kRenderStateCount] = {};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DVIEWPORT9 viewport{};
    DWORD fvf = 0;
    StreamSource stream;
    IndexBuffer* indices = nullptr;
    BaseTexture* textures[kMaxTextureStages] = {};
    DWORD stageStates[kMaxTextureStages][kStageStateCount] = {};
    DWORD samplerStates[kMaxTextureStages][kSamplerStateCount] = {};
    D3DLIGHT9 lights[kMaxLights] = {};
    bool lightEnabled[kMaxLights] = {};
    D3DMATERIAL9 material{};
    Surface* renderTarget = nullptr;
    Surface* depthStencil = nullptr;
    // An effect pass's own program, used instead of the fixed-function stage.
    ProgramHook* program = nullptr;
    uint32_t dirty = kDirtyAll;

    // The values a new or reset device starts with.
    static DeviceState Defaults(bool autoDepth);

    // The fog drawn, computed per vertex: the table mode where one is set,
    // else the vertex mode; D3DFOG_NONE while fog is off or of an unknown mode.
    D3DFOGMODE FogMode() const;
};

}  // namespace plat::gfx
