// The fixed-function vertex stage is compiled per set-up: which changes of
// state need another program, and which only new uniforms.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/gfx/GlProgram.h"

namespace gfxtest {
namespace {

using namespace plat::gfx;

struct KeyCase {
    const char* name;
    DWORD fvf;
    std::function<void(DeviceState&)> change;
    bool newProgram;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kNoColourFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Lighting on with one directional light in slot 2.
DeviceState LitState() {
    DeviceState state = DeviceState::Defaults(true);
    state.renderStates[D3DRS_LIGHTING] = TRUE;
    state.lights[2].Type = D3DLIGHT_DIRECTIONAL;
    state.lights[2].Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    state.lights[2].Direction = D3DVECTOR{0, 0, 1};
    state.lightEnabled[2] = true;
    return state;
}

void AddPointLight(DeviceState& state) {
    state.lights[5].Type = D3DLIGHT_POINT;
    state.lightEnabled[5] = true;
}

class GlProgramKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(GlProgramKeyTest, OnlyTheSetUpPicksAnotherProgram) {
    const KeyCase& c = GetParam();
    const DeviceState before = LitState();
    DeviceState after = before;
    c.change(after);
    const VertexLayout layout = VertexLayout::FromFvf(c.fvf);
    EXPECT_EQ(GlProgram::VertexKeyOf(before, layout) != GlProgram::VertexKeyOf(after, layout), c.newProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GlProgramKeyTest,
    ::testing::Values(
        KeyCase{"LightColour", kLitFvf, [](DeviceState& s) { s.lights[2].Diffuse = D3DCOLORVALUE{0.2f, 0, 0, 1}; },
                false},
        KeyCase{"LightDirection", kLitFvf, [](DeviceState& s) { s.lights[2].Direction = D3DVECTOR{1, 0, 0}; }, false},
        KeyCase{"LightMovedToAnotherSlot", kLitFvf,
                [](DeviceState& s) {
                    s.lights[7] = s.lights[2];
                    s.lightEnabled[7] = true;
                    s.lightEnabled[2] = false;
                },
                false},
        KeyCase{"MaterialColour", kLitFvf, [](DeviceState& s) { s.material.Diffuse = D3DCOLORVALUE{1, 0, 0, 1}; },
                false},
        KeyCase{"SecondLight", kLitFvf, AddPointLight, true},
        KeyCase{"NoLight", kLitFvf, [](DeviceState& s) { s.lightEnabled[2] = false; }, true},
        KeyCase{"LightType", kLitFvf, [](DeviceState& s) { s.lights[2].Type = D3DLIGHT_SPOT; }, true},
        KeyCase{"Specular", kLitFvf, [](DeviceState& s) { s.renderStates[D3DRS_SPECULARENABLE] = TRUE; }, true},
        KeyCase{"NormalizedNormals", kLitFvf, [](DeviceState& s) { s.renderStates[D3DRS_NORMALIZENORMALS] = TRUE; },
                true},
        KeyCase{"DiffuseFromTheMaterial", kLitFvf,
                [](DeviceState& s) { s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL; }, true},
        // Without vertex colours every source falls back to the material.
        KeyCase{"DiffuseFromTheMaterialWithoutVertexColours", kNoColourFvf,
                [](DeviceState& s) { s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL; }, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(GlProgramUnlitKeyTest, UnlitDrawsShareOneProgramWhateverTheLights) {
    DeviceState dark = LitState();
    dark.renderStates[D3DRS_LIGHTING] = FALSE;
    DeviceState busy = dark;
    AddPointLight(busy);
    busy.renderStates[D3DRS_SPECULARENABLE] = TRUE;
    const VertexLayout layout = VertexLayout::FromFvf(kLitFvf);
    EXPECT_EQ(GlProgram::VertexKeyOf(dark, layout), GlProgram::VertexKeyOf(busy, layout));
}

}  // namespace
}  // namespace gfxtest
