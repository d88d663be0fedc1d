// Pixel tests of the fixed-function stage: lighting, fog, texture stages,
// samplers and blending, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/GfxFixture.h"

namespace gfxtest {
namespace {

// The device tests show the perspective quad covering pixels 32 to 47 across and 16 to 31 down, so
// 40, 24 sits well inside it, away from the edges where coverage is decided.
constexpr UINT kQuadX = 40;  // the perspective quad's centre pixel
constexpr UINT kQuadY = 24;

// Channel of an ARGB pixel: 16 red, 8 green, 0 blue, 24 alpha.
int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

::testing::AssertionResult Near(uint32_t pixel, float r, float g, float b, int tolerance = 2) {
    // Each wanted channel is rounded to 0..255 before comparing: 0.8 gives 204, 0.525 gives 134.
    const int expected[3] = {static_cast<int>(std::lround(r * 255.0f)), static_cast<int>(std::lround(g * 255.0f)),
                             static_cast<int>(std::lround(b * 255.0f))};
    // Alpha is never compared; only red, green and blue, in the order the wanted values are given.
    const int actual[3] = {Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)};
    for (int i = 0; i < 3; ++i) {
        // One channel outside the tolerance fails the whole pixel, and the message prints all
        // three channels of both colours.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") want (" << expected[0]
                   << ", " << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Ambient reflectance is white, so the scene's ambient colour adds to the result unscaled;
// specular and emissive stay zero from the value-initialisation.
D3DMATERIAL9 Material(float r, float g, float b) {
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{r, g, b, 1.0f};
    material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    return material;
}

class GlFixedFunctionTest : public DeviceFixture {
protected:
    // Each test gets a fresh fixture, so lights, states and quad_ start anew for every test.
    void SetUp() override {
        Open(false);
        quad_ = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);
    }

    // The lit quad's centre with the material (0.8, 0.6, 0.4) and one light.
    uint32_t LitQuad(const D3DLIGHT9& light, D3DCOLOR ambient) {
        const D3DMATERIAL9 material = Material(0.8f, 0.6f, 0.4f);
        device_->SetMaterial(&material);
        device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        device_->SetRenderState(D3DRS_AMBIENT, ambient);
        device_->SetLight(0, &light);
        device_->LightEnable(0, TRUE);
        EXPECT_EQ(PerspectiveQuad(*device_, quad_.indices.get(), quad_.vertices.get(), true), S_OK);
        return At(Pixels(), kQuadX, kQuadY);
    }

    // A 2 x 2 managed texture: top row a, b; bottom row c, d.
    Owned<Texture> MakeTexture(UINT levels, D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d) {
        Texture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(2, 2, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        auto* rows = static_cast<uint8_t*>(locked.pBits);
        const D3DCOLOR top[2] = {a, b};
        const D3DCOLOR bottom[2] = {c, d};
        // Eight bytes are the two 32-bit texels of a row; the bottom row starts at Pitch, not at
        // 8, since a row may be padded.
        std::memcpy(rows, top, 8);
        std::memcpy(rows + locked.Pitch, bottom, 8);
        EXPECT_EQ(texture->UnlockRect(0), S_OK);
        return Owned<Texture>(texture);
    }

    // A screen quad over the target with texture coordinates up to (u, v).
    void TexturedQuad(D3DCOLOR color, float u, float v) {
        FlatStates(*device_);
        std::vector<ScreenVertex> quad = ScreenQuad(0, 0, 64, 64, 0.5f, color);
        for (ScreenVertex& vertex : quad) {
            vertex.u *= u;
            vertex.v *= v;
        }
        DrawScreen(*device_, quad);
    }

    // White unit quad in the managed pool shared by the tests; its index buffer is also reused
    // with other vertex buffers.
    QuadBuffers quad_;
};

// The material 0.8, 0.6, 0.4 times N.L 0.5 gives 0.4, 0.3, 0.2; the ambient 0x20 is 32/255, about
// 0.125, per channel, so red should read 0.525, or 134.
TEST_F(GlFixedFunctionTest, DirectionalLightGivesAmbientPlusLambert) {
    // The light leans 60 degrees off the view axis: N.L = 0.5.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = D3DVECTOR{std::sin(1.0471976f), 0.0f, std::cos(1.0471976f)};
    const float ambient = 32.0f / 255.0f;
    EXPECT_TRUE(Near(LitQuad(light, 0x00202020), ambient + 0.4f, ambient + 0.3f, ambient + 0.2f));

    // A light facing away leaves the ambient term alone.
    light.Direction = D3DVECTOR{0.0f, 0.0f, -1.0f};
    EXPECT_TRUE(Near(LitQuad(light, 0x00202020), ambient, ambient, ambient));
}

TEST_F(GlFixedFunctionTest, EveryEnabledLightLightsTheVertex) {
    // Each slot adds a thirtieth of full light straight onto the quad.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // The shares over all kMaxLights slots sum to one, so the lit colour is the bare material,
    // 0.8, 0.6, 0.4.
    const float share = 1.0f / static_cast<float>(kMaxLights);
    light.Diffuse = D3DCOLORVALUE{share, share, share, 1.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    // The loop starts at 1 because LitQuad puts the same light into slot 0.
    for (DWORD i = 1; i < kMaxLights; ++i) {
        device_->SetLight(i, &light);
        device_->LightEnable(i, TRUE);
    }
    EXPECT_TRUE(Near(LitQuad(light, 0), 0.8f, 0.6f, 0.4f));
}

// Slot 0 always holds the step's light through LitQuad; slot 3 holds it too but is enabled only
// when second is set, so two lights double the expected term.
TEST_F(GlFixedFunctionTest, EachLightSetUpDrawsWithItsOwnLightsAsTheyChangeBackAndForth) {
    // One device through set-ups that need programs of their own and back:
    // a program met again must light with the lights of now.
    D3DLIGHT9 aslant{};
    aslant.Type = D3DLIGHT_DIRECTIONAL;
    aslant.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    aslant.Direction = D3DVECTOR{std::sin(1.0471976f), 0.0f, std::cos(1.0471976f)};  // N.L = 0.5
    D3DLIGHT9 dim = aslant;
    dim.Diffuse = D3DCOLORVALUE{0.25f, 0.25f, 0.25f, 1.0f};
    dim.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    point.Position = D3DVECTOR{0.5f, 0.5f, 1.0f};
    point.Range = 10.0f;
    point.Attenuation0 = 1.0f;
    struct Step {
        const char* name;
        D3DLIGHT9 first;
        bool second;  // the first light again in slot 3
        float lit;
    };
    // A corner such as (0, 0, 0) is 0.5, 0.5 and 1 from the point light at (0.5, 0.5, 1), so its
    // distance is sqrt(1.5) and N.L is 1/sqrt(1.5), about 0.816; all four corners get the same
    // value.
    const float cornerCos = 1.0f / std::sqrt(1.5f);
    for (const Step& step : {Step{"aslant", aslant, false, 0.5f}, Step{"two aslant", aslant, true, 1.0f},
                             Step{"point", point, false, cornerCos}, Step{"dim", dim, false, 0.25f},
                             Step{"two points", point, true, 2.0f * cornerCos}, Step{"aslant again", aslant, false, 0.5f}}) {
        device_->SetLight(3, &step.first);
        device_->LightEnable(3, step.second ? TRUE : FALSE);
        const float lit = step.lit;
        // Each channel saturates at 1: two points give 1.633, so red 0.8 times that reads 1, green
        // 0.98, blue 0.65.
        EXPECT_TRUE(Near(LitQuad(step.first, 0), std::min(0.8f * lit, 1.0f), std::min(0.6f * lit, 1.0f),
                         std::min(0.4f * lit, 1.0f)))
            << step.name;
    }
}

TEST_F(GlFixedFunctionTest, ScaledMeshesGetShorterNormalsUnlessNormalised) {
    // World = scale 2, then the move to z = 2: the quad grows but stays
    // under the centre pixel, and its normals shrink to half.
    D3DMATRIX world = Translation(0, 0, 2);
    // Only the diagonal is set to 2, so the translation row of the move to z = 2 is kept.
    world._11 = world._22 = world._33 = 2.0f;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    const D3DMATERIAL9 material = Material(0.8f, 0.6f, 0.4f);
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    struct Case {
        BOOL normalize;
        float lambert;
    };
    for (const Case& c : {Case{FALSE, 0.5f}, Case{TRUE, 1.0f}}) {
        device_->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize);
        // The world is replaced only after PerspectiveQuad's own draw, so the second draw, over
        // the first, is the scaled quad with the buffers and states that call left bound.
        PerspectiveQuad(*device_, quad_.indices.get(), quad_.vertices.get(), true);
        device_->SetTransform(D3DTS_WORLD, &world);
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        EXPECT_TRUE(Near(At(Pixels(), kQuadX, kQuadY), 0.8f * c.lambert, 0.6f * c.lambert, 0.4f * c.lambert))
            << c.normalize;
    }
}

// A world matrix transforms points as homogeneous ones, as a planar
// shadow's does: one scaled through, w and all, stands for the same points
// at the same depth, so the quad it places hides one behind it.
TEST_F(GlFixedFunctionTest, AWorldMatrixWithAWOtherThanOnePlacesThePointsItStandsFor) {
    // This draw only leaves the buffers and states bound; the clear then wipes what it drew.
    PerspectiveQuad(*device_, quad_.indices.get(), quad_.vertices.get());
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // With the texture factor as the only argument, each draw's colour is whatever
    // D3DRS_TEXTUREFACTOR holds at the time.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    D3DMATRIX nearer = Translation(0, 0, 2);
    // Every element doubles, w included: a point (x, y, z, 1) comes out as 2(x, y, z + 2, 1), the
    // same point as the plain move to z = 2 once divided by w.
    for (auto& row : nearer.m) {
        for (float& value : row) {
            value *= 2.0f;
        }
    }
    const D3DMATRIX behind = Translation(0, 0, 3);
    // Red at z = 2 is drawn first; green at z = 3 lies behind it and fails the depth test, so red
    // must remain.
    for (const auto& [world, colour] : {std::pair{nearer, 0xFFFF0000u}, std::pair{behind, 0xFF00FF00u}}) {
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
        device_->SetTransform(D3DTS_WORLD, &world);
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }
    EXPECT_TRUE(Near(At(Pixels(), kQuadX, kQuadY), 1.0f, 0.0f, 0.0f));
}

TEST_F(GlFixedFunctionTest, PointLightAttenuatesWithDistanceAndStopsAtItsRange) {
    // The light sits 1 in front of the quad's centre; every corner is
    // sqrt(1.5) away and sees it at N.L = 1 / sqrt(1.5).
    const float distance = std::sqrt(1.5f);
    struct Case {
        float a0, a1, a2, range;
        float factor;
    };
    // Attenuation is 1/(a0 + a1 d + a2 d squared) at d = sqrt(1.5): 1, 1/sqrt(1.5) and 1/1.5.
    // Range 1.2 is just under sqrt(1.5), about 1.225, so every corner is out of range and the
    // light gives 0.
    for (const Case& c : {Case{1, 0, 0, 10, 1.0f}, Case{0, 1, 0, 10, 1.0f / distance}, Case{0, 0, 1, 10, 1.0f / 1.5f},
                          Case{1, 0, 0, 1.2f, 0.0f}}) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        light.Position = D3DVECTOR{0.5f, 0.5f, 1.0f};
        light.Range = c.range;
        light.Attenuation0 = c.a0;
        light.Attenuation1 = c.a1;
        light.Attenuation2 = c.a2;
        // The attenuation times the corners' N.L, which is 1/distance.
        const float lit = c.factor / distance;
        EXPECT_TRUE(Near(LitQuad(light, 0), 0.8f * lit, 0.6f * lit, 0.4f * lit))
            << c.a0 << " " << c.a1 << " " << c.a2 << " range " << c.range;
    }
}

TEST_F(GlFixedFunctionTest, LinearVertexFogMixesTowardsTheFogColour) {
    struct Case {
        float start, end;
        float kept;  // share of the white quad left at its depth of 2
    };
    // Linear fog keeps (end - 2)/(end - start) of the quad: 2..4 keeps 1, 0..2 keeps 0, 0..4 keeps
    // 0.5. Red stays 1 either way, since both the white quad and the red fog are full red.
    for (const Case& c : {Case{2, 4, 1.0f}, Case{0, 2, 0.0f}, Case{0, 4, 0.5f}}) {
        device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device_->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
        device_->SetRenderState(D3DRS_FOGSTART, FloatToDword(c.start));
        device_->SetRenderState(D3DRS_FOGEND, FloatToDword(c.end));
        ASSERT_EQ(PerspectiveQuad(*device_, quad_.indices.get(), quad_.vertices.get()), S_OK);
        EXPECT_TRUE(Near(At(Pixels(), kQuadX, kQuadY), 1.0f, c.kept, c.kept)) << c.start << ".." << c.end;
    }
}

TEST_F(GlFixedFunctionTest, StageOperationsCombineTextureAndDiffuse) {
    Owned<Texture> texture = MakeTexture(1, 0xFF80FF40, 0xFF80FF40, 0xFF80FF40, 0xFF80FF40);
    device_->SetTexture(0, texture.get());
    struct Case {
        D3DTEXTUREOP op;
        float r, g, b;
    };
    // The texel 0x80FF40 and the vertex colour 0x8080FF as 0..1 channels; MODULATE's red is about
    // 0.25, or 64.
    const float t[3] = {128 / 255.0f, 1.0f, 64 / 255.0f};
    const float d[3] = {128 / 255.0f, 128 / 255.0f, 1.0f};
    for (const Case& c : {Case{D3DTOP_MODULATE, t[0] * d[0], t[1] * d[1], t[2] * d[2]},
                          Case{D3DTOP_SELECTARG1, t[0], t[1], t[2]}, Case{D3DTOP_SELECTARG2, d[0], d[1], d[2]}}) {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        TexturedQuad(0xFF8080FF, 1, 1);
        EXPECT_TRUE(Near(At(Pixels(), 20, 20), c.r, c.g, c.b)) << "op " << c.op;
    }
}

// Left texels are red, right ones green. Pixel 8 is about u 0.27 and pixel 24 about 0.77; at 40,
// about 1.27, wrap comes back to red while clamp holds the green right edge.
TEST_F(GlFixedFunctionTest, WrapRepeatsAndClampHoldsTheEdgeTexel) {
    Owned<Texture> texture = MakeTexture(1, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00);
    device_->SetTexture(0, texture.get());
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    struct Case {
        D3DTEXTUREADDRESS address;
        uint32_t at40;
    };
    // u runs 0..2 over the width: at pixel 40 it is about 1.27.
    for (const Case& c : {Case{D3DTADDRESS_WRAP, 0xFFFF0000}, Case{D3DTADDRESS_CLAMP, 0xFF00FF00}}) {
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        TexturedQuad(0xFFFFFFFF, 2, 1);
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_EQ(At(pixels, 8, 8), 0xFFFF0000u) << c.address;
        EXPECT_EQ(At(pixels, 24, 8), 0xFF00FF00u) << c.address;
        EXPECT_EQ(At(pixels, 40, 8), c.at40) << c.address;
    }
}

TEST_F(GlFixedFunctionTest, HalfAlphaBlendsHalfWay) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    FlatStates(*device_);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, 0x80FF0000));
    // 0x80 is 128/255, about 0.502: red gets that share of the quad and blue keeps the remaining
    // 0.498 of the cleared background.
    const float alpha = 128.0f / 255.0f;
    EXPECT_TRUE(Near(At(Pixels(), 10, 10), alpha, 0.0f, 1.0f - alpha));
}

// All four texels share one colour, so the exact colour is wanted whatever level or filter the
// sampler uses.
TEST_F(GlFixedFunctionTest, SingleLevelTextureSamplesWithAMipFilter) {
    Owned<Texture> texture = MakeTexture(1, 0xFF3366CC, 0xFF3366CC, 0xFF3366CC, 0xFF3366CC);
    device_->SetTexture(0, texture.get());
    for (const D3DSAMPLERSTATETYPE filter : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
        device_->SetSamplerState(0, filter, D3DTEXF_LINEAR);
    }
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Minified many times over: the mip filter is in play.
    TexturedQuad(0xFFFFFFFF, 40, 40);
    EXPECT_EQ(At(Pixels(), 30, 30), 0xFF3366CCu);
}

TEST_F(GlFixedFunctionTest, AlphaTestDropsFragmentsAgainstTheReference) {
    struct Case {
        D3DCMPFUNC function;
        D3DCOLOR color;
        bool drawn;
    };
    // With the reference 0x80, alpha 0x80 passes GREATEREQUAL and 0x7F fails it; 0x7F passes LESS;
    // NEVER drops every fragment. A drawn quad shows as full red over the black clear.
    for (const Case& c : {Case{D3DCMP_GREATEREQUAL, 0x80FF0000, true}, Case{D3DCMP_GREATEREQUAL, 0x7FFF0000, false},
                          Case{D3DCMP_LESS, 0x7FFF0000, true}, Case{D3DCMP_NEVER, 0xFFFF0000, false}}) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        FlatStates(*device_);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
        device_->SetRenderState(D3DRS_ALPHAFUNC, c.function);
        DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, c.color));
        EXPECT_EQ(Channel(At(Pixels(), 10, 10), 16) == 255, c.drawn) << c.function << " " << std::hex << c.color;
    }
}

TEST_F(GlFixedFunctionTest, MaterialSourceChoosesMaterialOrVertexColour) {
    // Full ambient light: the lit colour is the ambient reflectance,
    // taken from the material (white) or the vertex diffuse (red quad).
    Owned<VertexBuffer> vertices =
        MakeVertexBuffer(4 * sizeof(MeshVertex), D3DUSAGE_WRITEONLY, kMeshFvf, D3DPOOL_MANAGED);
    // This buffer is red and reuses quad_'s indices, so only the vertex colour differs from quad_.
    FillUnitQuad(vertices.get(), quad_.indices.get(), 0xFFFF0000);
    // Black diffuse leaves the ambient term as the whole lit colour: the material's white ambient
    // or the red vertex colour.
    const D3DMATERIAL9 material = Material(0.0f, 0.0f, 0.0f);
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    struct Case {
        D3DMATERIALCOLORSOURCE source;
        uint32_t expected;
    };
    for (const Case& c : {Case{D3DMCS_MATERIAL, 0xFFFFFFFF}, Case{D3DMCS_COLOR1, 0xFFFF0000}}) {
        device_->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.source);
        ASSERT_EQ(PerspectiveQuad(*device_, quad_.indices.get(), vertices.get(), true), S_OK);
        // Alpha is forced to full so only the colour channels are compared.
        EXPECT_EQ(At(Pixels(), kQuadX, kQuadY) | 0xFF000000u, c.expected) << c.source;
    }
}

TEST_F(GlFixedFunctionTest, SpotLightLightsInsideItsConeOnly) {
    // The spot 1 in front of the quad's centre points straight at it; each
    // corner lies 35.3 degrees off its axis.
    struct Case {
        float theta, phi;
        float factor;  // of the full light at the corners
    };
    const float cornerCos = 1.0f / std::sqrt(1.5f);
    // Theta and phi are full cone angles and each corner is acos(0.816), about 0.615 radians, off
    // the axis. A half-angle of 0.8 puts the corners inside the inner cone, so factor 1;
    // half-angles of 0.1 and 0.2 put them outside, so 0. With an inner half-angle of 0 and an
    // outer one of 0.7, falloff 1 scales linearly on the cosine: (0.816 - 0.765)/(1 - 0.765),
    // about 0.22.
    for (const Case& c : {Case{1.6f, 2.0f, 1.0f}, Case{0.2f, 0.4f, 0.0f},
                          Case{0.0f, 1.4f, (cornerCos - std::cos(0.7f)) / (1.0f - std::cos(0.7f))}}) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_SPOT;
        light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        light.Position = D3DVECTOR{0.5f, 0.5f, 1.0f};
        light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        light.Range = 10.0f;
        light.Attenuation0 = 1.0f;
        light.Theta = c.theta;
        light.Phi = c.phi;
        light.Falloff = 1.0f;
        const float lit = c.factor * cornerCos;
        EXPECT_TRUE(Near(LitQuad(light, 0), 0.8f * lit, 0.6f * lit, 0.4f * lit)) << c.theta << " " << c.phi;
    }
}

TEST_F(GlFixedFunctionTest, LevelOfDetailPicksTheMostDetailedLevelSampled) {
    Owned<Texture> texture = MakeTexture(2, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    D3DLOCKED_RECT locked{};
    // Level 1 of a 2 x 2 texture is a single texel, written here as blue.
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), S_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF0000FF;
    texture->UnlockRect(1);
    device_->SetTexture(0, texture.get());
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    struct Case {
        DWORD lod;
        uint32_t expected;
    };
    // Going back to level 0 checks that the setting is undone as well as applied.
    for (const Case& c : {Case{0, 0xFFFF0000}, Case{1, 0xFF0000FF}, Case{0, 0xFFFF0000}}) {
        texture->SetLOD(c.lod);
        TexturedQuad(0xFFFFFFFF, 1, 1);
        EXPECT_EQ(At(Pixels(), 20, 20), c.expected) << c.lod;
    }
}

TEST_F(GlFixedFunctionTest, MakingATextureLeavesTheBoundOnesInPlace) {
    Owned<Texture> bound = MakeTexture(1, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
    device_->SetTexture(0, bound.get());
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    TexturedQuad(0xFFFFFFFF, 1, 1);
    // Only created, never bound: the draw after it must still sample the green texture bound in
    // stage 0.
    Owned<Texture> other = MakeTexture(1, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    TexturedQuad(0xFFFFFFFF, 1, 1);
    EXPECT_EQ(At(Pixels(), 20, 20), 0xFF00FF00u);
}

}  // namespace
}  // namespace gfxtest
