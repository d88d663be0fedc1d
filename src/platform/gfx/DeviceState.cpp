/*
 * Builds the state a new or reset device starts with, and works out which fog a draw uses.
 * Defaults fills render states from a fixed table, sets depth testing from whether there is an
 * automatic depth buffer, then sets the matrices, every texture stage and sampler, and every light
 * slot. Any entry not set here keeps the zero that DeviceState's member initializers give it.
 * FogMode only reads three render states and changes nothing.
 */
#include "platform/gfx/DeviceState.h"

namespace plat::gfx {
namespace {

struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Render states not listed here stay zero, and Defaults writes D3DRS_ZENABLE separately because
// its value depends on the depth buffer.
constexpr StateValue kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, 0x3F800000u},
    {D3DRS_FOGDENSITY, 0x3F800000u},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {D3DRS_COLORWRITEENABLE, 0xFu},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

// Only stage 0 is on by default: it modulates texture colour with the current colour and takes
// alpha from the texture, while later stages are disabled. Each stage reads the texture coordinate
// set with its own index, so stage 2 reads set 2.
void SetStageDefaults(DWORD (&stage)[kStageStateCount], UINT index) {
    stage[D3DTSS_COLOROP] = index == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAOP] = index == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stage[D3DTSS_TEXCOORDINDEX] = index;
}

// Wrap addressing and point filtering with no mip filter; sampler entries not named keep zero.
void SetSamplerDefaults(DWORD (&sampler)[kSamplerStateCount]) {
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
}

}  // namespace

DeviceState DeviceState::Defaults(bool autoDepth) {
    DeviceState state;
    for (const StateValue& entry : kRenderStateDefaults) {
        state.renderStates[entry.state] = entry.value;
    }
    // Defaults(true) turns depth testing on; Defaults(false) leaves it off because there is no
    // automatic depth buffer to test against.
    state.renderStates[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    state.world = IdentityMatrix();
    state.view = IdentityMatrix();
    state.projection = IdentityMatrix();
    for (UINT i = 0; i < kMaxTextureStages; ++i) {
        SetStageDefaults(state.stageStates[i], i);
        SetSamplerDefaults(state.samplerStates[i]);
    }
    // A slot enabled before it was ever set shines white along +z.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    for (D3DLIGHT9& slot : state.lights) {
        slot = light;
    }
    return state;
}

D3DFOGMODE DeviceState::FogMode() const {
    const DWORD table = renderStates[D3DRS_FOGTABLEMODE];
    // A table mode takes precedence over the vertex mode. For example, table D3DFOG_NONE and
    // vertex D3DFOG_LINEAR with fog enabled give D3DFOG_LINEAR.
    const DWORD mode = table != D3DFOG_NONE ? table : renderStates[D3DRS_FOGVERTEXMODE];
    // A mode value above D3DFOG_LINEAR is not a known fog mode, so it yields D3DFOG_NONE.
    const bool on = renderStates[D3DRS_FOGENABLE] != FALSE && mode <= D3DFOG_LINEAR;
    return on ? static_cast<D3DFOGMODE>(mode) : D3DFOG_NONE;
}

}  // namespace plat::gfx
