#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/Device.h"

// A pre-transformed vertex (format 0x144): pixels, depth, 1/w, colour, one
// texture pair.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

constexpr uint32_t kScreenFvf = 0x144;

// A strip of two triangles over the pixels [left, right) x [top, bottom),
// corners moved by half a pixel onto the pixel centres; v runs 0..vBottom.
inline std::array<ScreenVertex, 4> ScreenQuad(float left, float top, float right, float bottom, uint32_t color,
                                              float vBottom = 1.0f) {
    return {{{right - 0.5f, top - 0.5f, 1.0f, 1.0f, color, 1.0f, 0.0f},
             {right - 0.5f, bottom - 0.5f, 1.0f, 1.0f, color, 1.0f, vBottom},
             {left - 0.5f, top - 0.5f, 1.0f, 1.0f, color, 0.0f, 0.0f},
             {left - 0.5f, bottom - 0.5f, 1.0f, 1.0f, color, 0.0f, vBottom}}};
}

inline plat::HRESULT DrawScreenQuad(plat::gfx::Device& device, const std::array<ScreenVertex, 4>& quad) {
    return device.DrawPrimitiveUP(plat::gfx::D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex));
}

// States for a screen quad: colour and alpha from the texture or from the
// vertex colour alone, no depth, fog, lighting or culling, alpha blended.
// Taking the vertex colour as the second argument keeps the first on the
// texture, so putting the operation back to MODULATE restores the usual mix.
inline void SetScreenQuadStates(plat::gfx::Device& device, bool fromTexture) {
    using namespace plat::gfx;
    const DWORD op = fromTexture ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2;
    const D3DTEXTURESTAGESTATETYPE colorArg = fromTexture ? D3DTSS_COLORARG1 : D3DTSS_COLORARG2;
    const D3DTEXTURESTAGESTATETYPE alphaArg = fromTexture ? D3DTSS_ALPHAARG1 : D3DTSS_ALPHAARG2;
    const DWORD argument = fromTexture ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
    device.SetTextureStageState(0, D3DTSS_COLOROP, op);
    device.SetTextureStageState(0, colorArg, argument);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    device.SetTextureStageState(0, alphaArg, argument);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device.SetRenderState(D3DRS_FOGENABLE, FALSE);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetFVF(kScreenFvf);
}
