/*
 * Checks how a level lights the mansion's lamps along its path and how its light reaches the
 * renderer. The step cases run SwitchLights twice on a dark mansion. Each call is checked against
 * the path distance, the step's lamp list, the lamps lit in the model and the off lamps left
 * visible, using the table as cut by LitUpTo. The fixture tests cover orbit centres, a level off
 * the path and the renderer's light limit. The sky tests draw frames and read light 0 back from
 * the device: while a level exists it carries the sun's colour and direction, or the level's own
 * values when the sky gives no sun, and it is disabled once the level is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DynamicSky/SkyFixture.h"
#include "game/puzzle/StagingFixture.h"
#include "support/LogCapture.h"

namespace {

using level_test::StagingFixture;
using plat::gfxx::D3DXVECTOR3;
using Names = std::vector<std::string>;

// The lamps the table lights up to a level, in its order.
Names LitUpTo(int32_t level) {
    // Takes the on name of each lamp pair in table order, then keeps a prefix whose length depends
    // on the level.
    Names lit;
    for (const auto& [on, off] : level_test::MansionLamps()) {
        lit.push_back(on);
    }
    const size_t counts[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 26, 27};
    // Levels below 1 count as 1 and levels above 13 as 13, so the index stays inside counts: level
    // 9 keeps 20 names, level 0 keeps none, and level 23 keeps 27, as level 13 does.
    lit.resize(counts[std::clamp(level, 1, 13) - 1]);
    return lit;
}

struct LightCase {
    const char* name;
    int32_t level;
    float distance;
    // The level's own step lists exactly these lamps, which are lit; every
    // other lamp stays dark.
    Names lit;
};

void PrintTo(const LightCase& c, std::ostream* out) { *out << c.name; }

class LevelLightsTest : public StagingFixture, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LevelLightsTest, EachLevelLightsTheLampsOfEveryLevelUpToItself) {
    const LightCase& c = GetParam();
    level->MansionModel = level_test::DarkMansion();
    level->LevelNumber = c.level;
    // Both calls must give the same result, so switching again on a lit mansion neither adds lamps
    // nor removes them.
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        level->SwitchLights();
        EXPECT_EQ(level->PathDistance, c.distance);
        // Levels 0 and 32 lie outside the step table, so only their distance and the mansion are
        // checked.
        if (c.level >= 1 && c.level <= level_lights::kStepCount) {
            EXPECT_EQ(level->LightSteps[c.level - 1].ShowNames, c.lit);
        }
        Names lit = c.lit;
        // top13 is in level 13's step list, yet the model shows it unlit, so it is left out of the
        // lit names; the loop below still expects its off lamp to be hidden.
        std::erase(lit, "top13");
        EXPECT_EQ(level_test::LitLamps(*level->MansionModel), lit);
        for (const auto& [on, off] : level_test::MansionLamps()) {
            // An off lamp is hidden exactly when its on lamp is in the step's list, and shown
            // otherwise.
            const bool switched = std::find(c.lit.begin(), c.lit.end(), on) != c.lit.end();
            EXPECT_EQ(level->MansionModel->FindChild(off)->IsVisible(), !switched) << off;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LevelLightsTest,
    ::testing::Values(LightCase{"level_1_starts_the_path", 1, 0.0f, {}},
                      LightCase{"level_2_lights_a_room_above_and_one_below", 2, 7.5f, {"light1", "hall1"}},
                      LightCase{"level_9_has_both_floors_of_the_main_block", 9, 38.5f, LitUpTo(9)},
                      LightCase{"level_10_adds_the_left_wing", 10, 41.0f, LitUpTo(10)},
                      LightCase{"level_11_adds_the_right_wing", 11, 43.0f, LitUpTo(11)},
                      LightCase{"level_12_adds_the_gables", 12, 45.5f, LitUpTo(12)},
                      LightCase{"level_13_hides_top_off13_without_top13", 13, 47.5f, LitUpTo(13)},
                      LightCase{"level_23_lights_no_more", 23, 112.5f, LitUpTo(13)},
                      LightCase{"level_31_shares_the_last_place", 31, 135.0f, LitUpTo(13)},
                      LightCase{"level_0_has_no_place", 0, 0.0f, {}},
                      LightCase{"level_32_has_no_place", 32, 0.0f, {}}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

TEST_F(StagingFixture, OnlyLevels23And28CircleAPoint) {
    level->SwitchLights();
    // Every step is read after a single call; only these two steps carry a centre, and they differ
    // only in height.
    for (int32_t number = 1; number <= level_lights::kStepCount; ++number) {
        SCOPED_TRACE(number);
        const LevelLightStep& step = level->LightSteps[number - 1];
        if (number == 23 || number == 28) {
            EXPECT_EQ(step.OrbitCentre, D3DXVECTOR3(-7.562f, -126.815f, number == 23 ? 53.23f : 88.314f));
        } else {
            EXPECT_FALSE(step.HasOrbit());
            // Every other step keeps the (-1000, -1000, -1000) marker and reports no orbit.
            EXPECT_EQ(step.OrbitCentre, D3DXVECTOR3(-1000.0f, -1000.0f, -1000.0f));
        }
    }
}

TEST_F(StagingFixture, ALevelOffThePathIsLoggedAndLightsNothing) {
    LogCapture log;
    level->LevelNumber = 40;
    // A stale distance shows that the call resets it to 0 rather than leaving it alone.
    level->PathDistance = 12.0f;
    level->SwitchLights();
    EXPECT_EQ(level->PathDistance, 0.0f);
    EXPECT_TRUE(log.Contains("Level 40 has no place on the path"));
}

TEST_F(StagingFixture, TheLevelLightIsDroppedOnceThirtyLightsAreListed) {
    level->Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    level->Light.Range = 7.0f;
    // Calls it once more than the renderer's limit; the count stays at the limit, so the extra
    // light is not listed.
    for (uint32_t call = 1; call <= plat::gfx::kMaxLights + 1; ++call) {
        level->SubmitLight();
    }
    EXPECT_EQ(render->GetLightCount(), plat::gfx::kMaxLights);
}

// Every frame drawn while a level exists is lit by the level light, with
// the warmed-up sky's sun in it, and none after the level has gone.
class LevelLightFrameTest : public skytest::SkyFixture {};

TEST_F(LevelLightFrameTest, TheLevelLightLightsEveryFrameWhileTheLevelExists) {
    StartSky(true);
    skytest::SkyText sky;
    // A sun value in the first key gives the warmed-up sky a lit sun, and the assertion below
    // makes sure its red is not zero, so the comparisons can tell the sun's colour apart from the
    // level's.
    sky.keys[0].sun = 102.0f;
    LoadSky(sky);
    render_->WarmUpSky();
    const plat::gfx::D3DLIGHT9 sun = render_->GetSky()->GetSunLight();
    ASSERT_GT(sun.Diffuse.r, 0.0f);
    Frame();  // the warm-up's own pass
    auto level = std::make_unique<CPLevel>(std::make_unique<level_test::RecordingServices>());
    level->Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    level->Light.Range = 10000.0f;
    // Two frames show the merge holds on every frame, not only on the first one after the level
    // appears.
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        plat::gfx::D3DLIGHT9 listed{};
        ASSERT_EQ(render_->GetDevice()->GetLight(0, &listed), plat::S_OK);
        EXPECT_EQ(listed.Range, 10000.0f) << "the level's own record";
        EXPECT_EQ(listed.Diffuse.r, sun.Diffuse.r) << "in the sun's colour";
        EXPECT_EQ(listed.Specular.g, sun.Specular.g);
        EXPECT_EQ(listed.Direction.z, sun.Direction.z);
        plat::gfx::BOOL enabled = plat::gfx::FALSE;
        render_->GetDevice()->GetLightEnable(0, &enabled);
        EXPECT_EQ(enabled, plat::gfx::TRUE);
    }
    // Destroying the level must take its light off the device by the next frame.
    level.reset();
    Frame();
    plat::gfx::BOOL enabled = plat::gfx::TRUE;
    render_->GetDevice()->GetLightEnable(0, &enabled);
    EXPECT_EQ(enabled, plat::gfx::FALSE);
}

// A level whose file did not load has no light of its own to give, and
// the frames drawn while it exists refuse none.
TEST_F(LevelLightFrameTest, ALevelThatDidNotLoadListsNoLight) {
    StartSky(true);
    Frame();
    LogCapture log;
    auto level = std::make_unique<CPLevel>(std::make_unique<level_test::RecordingServices>());
    ASSERT_FALSE(level->Load("level9", false, false));
    // Clearing after the failed load leaves only what the frames themselves log.
    log.Clear();
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
    }
    plat::gfx::BOOL enabled = plat::gfx::TRUE;
    render_->GetDevice()->GetLightEnable(0, &enabled);
    EXPECT_EQ(enabled, plat::gfx::FALSE);
    // The message indexes the first line, but gtest builds it only when the expectation fails,
    // which is exactly when a line exists.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

// A sky that gives no sun, by having no sun body or no readable file,
// leaves the level lit by its own light.
struct SunlessSky {
    const char* name;
    bool writeFile;
};

void PrintTo(const SunlessSky& c, std::ostream* out) { *out << c.name; }

class SunlessSkyTest : public skytest::SkyFixture, public ::testing::WithParamInterface<SunlessSky> {};

TEST_P(SunlessSkyTest, LeavesTheLevelItsOwnLight) {
    StartSky(true);
    // true writes a sky with no bodies; false loads a sky whose file was never written.
    if (GetParam().writeFile) {
        skytest::SkyText sky;
        sky.bodies = 0;
        LoadSky(sky);
    } else {
        render_->LoadSky(1);
    }
    render_->WarmUpSky();
    Frame();
    auto level = std::make_unique<CPLevel>(std::make_unique<level_test::RecordingServices>());
    level->Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    // Direction, colour and range differ from any sun, so the readback shows the level's own
    // record was used unchanged.
    level->Light.Direction = {0.0f, 0.0f, -1.0f};
    level->Light.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
    level->Light.Range = 10000.0f;
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        plat::gfx::D3DLIGHT9 listed{};
        ASSERT_EQ(render_->GetDevice()->GetLight(0, &listed), plat::S_OK);
        EXPECT_EQ(listed.Diffuse.r, 0.5f);
        EXPECT_EQ(listed.Diffuse.g, 0.25f);
        EXPECT_EQ(listed.Direction.z, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sky, SunlessSkyTest,
                         ::testing::Values(SunlessSky{"a_sky_without_a_sun_body", true},
                                           SunlessSky{"a_sky_file_that_is_missing", false}),
                         [](const ::testing::TestParamInfo<SunlessSky>& info) { return std::string(info.param.name); });

}  // namespace
