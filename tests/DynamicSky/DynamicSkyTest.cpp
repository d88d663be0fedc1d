// The dynamic sky on the recording device: its dome, keyframes and clocks,
// and the lighting the warm-up leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "SkyFixture.h"

namespace skytest {
namespace {

using namespace plat;
using namespace plat::gfx;

constexpr float kDegree = 3.14159265f / 180.0f;

class DynamicSkyTest : public SkyFixture {
protected:
    void SetUp() override { StartSky(true); }

    static uint32_t RingColour(const CPDynamicSky& sky, int ring, int segments) {
        return sky.GetDrawnVertices().at(static_cast<size_t>(ring * (segments + 1) + 3)).diffuse;
    }
};

TEST_F(DynamicSkyTest, BandsColourTheRingsStepByStepAndTheDomeAlphaTopsThem) {
    SkyText text;
    text.keys[0].bands = {0.0f, 160.0f};
    text.keys[0].alpha = 200.0f;
    CPDynamicSky& sky = LoadSky(text);
    // 64 segments: 17 rings of 65 vertices.
    ASSERT_EQ(sky.GetSourceVertices().size(), 17u * 65u);
    EXPECT_EQ(sky.GetIndices().size(), 6u * 16u * 64u);
    EXPECT_EQ(sky.GetRingsPerBand(), 16);
    EXPECT_EQ(sky.GetDrawnVertices()[0].diffuse, 0x80FFFFFFu);
    sky.Update(0.01f);
    // One step of 10 a ring: ring 0 is one past the horizon colour, ring 16
    // one past the zenith's.
    EXPECT_EQ(RingColour(sky, 0, 64), 0xC80A0A0Au);
    EXPECT_EQ(RingColour(sky, 8, 64), 0xC85A5A5Au);
    EXPECT_EQ(RingColour(sky, 16, 64), 0xC8AAAAAAu);
}

TEST_F(DynamicSkyTest, TheDomeTurnsAboutItsCentreByTheKeyframesRotation) {
    SkyText text;
    text.centre = "5 0 0";
    text.keys[0].rotationDegrees = 90.0f;
    CPDynamicSky& sky = LoadSky(text);
    sky.Update(0.01f);
    // The first horizon vertex, (centre + radius along x), turns onto z.
    const CPVertex& vertex = sky.GetDrawnVertices()[0];
    EXPECT_NEAR(vertex.x, 5.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(vertex.z), 100.0f, 1e-3f);
}

TEST_F(DynamicSkyTest, OrbitsLeavingTheLastKeyframeRunForwardsThroughAFullTurn) {
    SkyText text;
    text.keys = {KeyText{}, KeyText{}};
    text.keys[0].orbitDegrees = 10.0f;
    text.keys[1].orbitDegrees = 350.0f;
    text.keys[1].duration = 20.0f;
    text.firstKeyframe = 1;
    CPDynamicSky& sky = LoadSky(text);
    EXPECT_EQ(sky.GetCurrentKeyframe(), 1);
    EXPECT_NEAR(sky.GetRate().orbitAngles[0], 20.0f * kDegree / 20.0f, 1e-5f);
}

TEST_F(DynamicSkyTest, UpdatesRunTheWeatherClockButNotTheDay) {
    SkyText text;
    text.keys = {KeyText{}, KeyText{}};
    text.keys[1].bands = {50.0f, 90.0f};
    text.timeSpeed = 3.0f;
    CPDynamicSky& sky = LoadSky(text);
    const std::vector<SkyKeyframe> before = sky.GetKeyframes();
    for (int i = 0; i < 5; ++i) {
        sky.Update(0.5f);
    }
    EXPECT_EQ(sky.GetDayClock(), 0.0f);
    EXPECT_EQ(sky.GetCurrentKeyframe(), 0);
    EXPECT_EQ(sky.GetCurrent().bands[1].x, 160.0f);
    EXPECT_EQ(sky.GetKeyframes()[1].bands[0].x, before[1].bands[0].x);
    EXPECT_FLOAT_EQ(sky.GetWeatherClock(), 7.5f);
}

TEST_F(DynamicSkyTest, WarmUpLeavesAmbientFogAndSunLightBehind) {
    SkyText text;
    text.keys[0].ambient = 150.0f;
    text.keys[0].doubling = 1;  // 300 as read, 255 once updated
    text.keys[0].sun = 102.0f;  // 204 doubled: 0.8
    text.keys[0].fog = 64.0f;
    LoadSky(text);
    render_->WarmUpSky();
    CPDynamicSky& sky = *render_->GetSky();
    EXPECT_TRUE(sky.IsWarmedUp());
    EXPECT_FALSE(sky.IsLightSet());
    EXPECT_EQ(sky.GetCurrent().ambient.x, 255.0f);
    const DeviceState& state = render_->GetDevice()->State();
    EXPECT_EQ(state.renderStates[D3DRS_AMBIENT], 0xFFFFFFFFu);
    EXPECT_EQ(state.renderStates[D3DRS_FOGCOLOR], 0xFF404040u);
    // Each warm-up update lists the sun again in the same pass; the last one
    // is the scene's main light.
    ASSERT_NE(render_->GetMainLight(), nullptr);
    const D3DLIGHT9 sun = *render_->GetMainLight();
    EXPECT_EQ(sun.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(sun.Diffuse.r, 204.0f / 256.0f);
    // The sun sits on +x, so its light shines towards -x.
    EXPECT_NEAR(sun.Direction.x, -1.0f, 1e-4f);
    BOOL enabled = FALSE;
    render_->GetDevice()->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
}

TEST_F(DynamicSkyTest, AfterWarmUpAnUpdateDrawsTheUploadedDomeAgainWithoutRecolouring) {
    LoadSky(SkyText{});
    render_->WarmUpSky();
    CPDynamicSky& sky = *render_->GetSky();
    sky.Update(0.01f);  // lights once more, as the warm-up flags allow
    const uint32_t ambient = render_->GetDevice()->State().renderStates[D3DRS_AMBIENT];
    render_->SetAmbient(0xFF000000, 0, 0, 0);
    recording_.calls.clear();
    sky.Update(0.01f);
    EXPECT_EQ(render_->GetDevice()->State().renderStates[D3DRS_AMBIENT], 0xFF000000u);
    EXPECT_NE(ambient, 0xFF000000u);
    // The dome and the sun drawn, then depth cleared.
    size_t draws = 0;
    for (const std::string& call : recording_.calls) {
        draws += call.rfind("DrawIndexedPrimitive", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(recording_.calls.back(), "Clear(ZBUFFER, 0xFF000000, 1, 0)");
}

TEST_F(DynamicSkyTest, AMissingOrBrokenSkyFileLoadsOnlyTheSecondEffect) {
    for (const bool written : {false, true}) {
        SkyText broken;
        broken.bands = 1;
        if (written) {
            WriteCloudFile("skyscape2.txt", broken.Text());
        }
        render_->LoadSky(2);
        CPDynamicSky& sky = *render_->GetSky();
        EXPECT_TRUE(sky.GetKeyframes().empty());
        EXPECT_TRUE(sky.GetSourceVertices().empty());
        EXPECT_EQ(sky.GetEffect(), nullptr);
        EXPECT_NE(sky.GetSecondEffect(), nullptr);
        recording_.calls.clear();
        render_->WarmUpSky();
        EXPECT_TRUE(recording_.calls.empty());
    }
}

}  // namespace
}  // namespace skytest
