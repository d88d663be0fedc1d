/*
 * Drives a level's path view pass by pass, on a staging fixture with a square path that is written
 * to the spline file and read back. Prepare sets up the path, a dark mansion, a sky box, the level
 * number, the lights and the cameras, then requests the view. Pass runs the view's steps with a
 * fixed DeltaTime of 1/16 s. The tests read the fade level, the events the services recorded, the
 * path distance and the path camera's eye and target. A parameterised test plays each level's
 * flight for 300 passes and checks that it sends complete2 once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/PFileReader.h"
#include "game/puzzle/StagingFixture.h"
#include "scene/SplineFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// A sixteenth of a second, exact in binary, so clocks and places add up
// without rounding: the fade takes 16 passes and a path unit 16 more.
constexpr float kPass = 0.0625f;
// Sixteen passes of 1/16 s make the fade last one second, eight passes for each half.
constexpr int kFadePasses = 16;

const std::string kComplete2 = "command game_interface complete2 1";

// A level on a square path of side 8000 round the mansion, asked to show
// the way on.
class PathViewFixture : public level_test::StagingFixture {
protected:
    // A square path of the given side from the origin along +x first.
    void LoadPath(float side) {
        // The path goes to disk and back through the spline reader, so BuildMesh parses a written
        // record. The ASSERTs end only this helper, so the calling test goes on after a failure.
        CPFileWriter writer(CPSpline::kFileName);
        const std::vector<D3DXVECTOR3> corners = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
        scene_test::WritePathRecord(writer, scene_test::Polygon(corners));
        ASSERT_EQ(writer.Save(), plat::S_OK);
        CPFileReader reader(CPSpline::kFileName);
        level->PathSpline = new CPSpline();
        ASSERT_TRUE(level->PathSpline->BuildMesh(reader));
    }

    void Prepare(int32_t levelNumber) {
        LoadPath(8000.0f);
        level->MansionModel = level_test::DarkMansion();
        level->SkyModel = new CPGameObject("skybox.rdf");
        level->LevelNumber = levelNumber;
        level->SwitchLights();
        level->CreateCameras();
        level->PathViewRequested = true;
    }

    // The path view's steps of one pass, in the play cycle's order.
    void Pass(float dt = kPass) {
        // DeltaTime is set first so every step of the pass sees the same dt. The clock advances
        // between the fade and the flight, so the flight reads this pass's clock.
        DeltaTime = dt;
        level->PathViewFade();
        level->LevelClock += dt;
        level->PathViewFlight();
        level->PlacePathCamera();
        level->UpdateCameras();
        level->DrawSky();
        level->DrawPathView();
    }

    // Counts exact matches, so each repeat of an event adds one.
    size_t Count(const std::string& event) const {
        return static_cast<size_t>(std::count(services->events.begin(), services->events.end(), event));
    }

    const D3DXVECTOR3& Eye() const { return level->PathCamera->View->GetEye(); }

    ScratchFolder scratch;
};

TEST_F(PathViewFixture, TheScreenFadesToWhiteAndBack) {
    Prepare(8);
    std::vector<float> levels;
    for (int pass = 0; pass < kFadePasses; ++pass) {
        Pass();
        levels.push_back(render->GetFadeLevel());
    }
    // The fade moves 32 a pass: from 256 it reaches 0 after eight passes, then climbs back to 256
    // after sixteen.
    EXPECT_EQ(levels, (std::vector<float>{224, 192, 160, 128, 96, 64, 32, 0, 32, 64, 96, 128, 160, 192, 224, 256}));
    EXPECT_TRUE(level->PathViewActive);
    EXPECT_FALSE(level->PathViewRequested);
    EXPECT_EQ(Count("command main game_back "), 8u) << "every pass of the second half";
    EXPECT_EQ(Count("command game_interface show_level "), 8u);
}

TEST_F(PathViewFixture, ALongPassAdvancesTheViewByATenth) {
    Prepare(8);
    Pass(0.5f);
    // A 0.5 s pass moves the view clock only 0.1, so each pass's step is capped at a tenth.
    EXPECT_EQ(level->PathViewClock, 0.1f);
    level->PathViewRequested = false;
    level->PathViewActive = true;
    level->PathViewClock = 0.0f;
    Pass(0.5f);
    // With the view made active directly, another 0.5 s pass adds the same capped 0.1 to a
    // distance the test expects to be 37.
    EXPECT_EQ(level->PathDistance, 37.0f + 0.1f);
}

struct FlightCase {
    const char* name;
    int32_t level;
    // The pass that tells the interface the view is over.
    int complete2Pass;
    bool story;
    float distance;
    std::string lamp;
};

// gtest prints a case by its name alone.
void PrintTo(const FlightCase& c, std::ostream* out) { *out << c.name; }

class PathFlightTest : public PathViewFixture, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(PathFlightTest, TheViewPlaysToItsEnd) {
    const FlightCase& c = GetParam();
    LogCapture log;
    Prepare(c.level);
    std::vector<int> complete2Passes;
    // 300 passes of 1/16 s cover 18.75 s, past the latest complete2 pass of any case, 279.
    for (int pass = 1; pass <= 300; ++pass) {
        const size_t before = Count(kComplete2);
        Pass();
        if (Count(kComplete2) > before) {
            complete2Passes.push_back(pass);
        }
    }
    // Exactly one complete2 must be sent, on the case's pass; none or a second one fails.
    EXPECT_EQ(complete2Passes, std::vector<int>{c.complete2Pass});
    EXPECT_EQ(Count("command main game_back "), kFadePasses / 2u);
    EXPECT_EQ(Count("command game_interface show_level "), kFadePasses / 2u);
    // story4 is sent on the same eight passes as game_back, and only for the story case.
    EXPECT_EQ(Count("command main story4 "), c.story ? kFadePasses / 2u : 0u);
    EXPECT_TRUE(level->LightStepDone);
    EXPECT_EQ(level->PathDistance, c.distance);
    if (!c.lamp.empty()) {
        EXPECT_TRUE(level->MansionModel->FindChild(c.lamp)->IsVisible()) << c.lamp;
    }
    EXPECT_EQ(level->SkyModel->GetPosition(), Eye()) << "the sky box travels with the eye";
}

// The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Flights, PathFlightTest,
    ::testing::Values(FlightCase{"level_8_flies_on_and_lights_light8", 8, 40, false, 38.5f, "light8"},
                      FlightCase{"level_23_circles_five_seconds", 23, 279, false, 124.0f, ""},
                      FlightCase{"level_28_circles_five_seconds", 28, 111, false, 134.5f, ""},
                      FlightCase{"level_30_is_there_at_once_with_the_story", 30, 16, true, 135.0f, ""},
                      FlightCase{"level_31_has_no_next_room", 31, 16, false, 135.0f, ""},
                      FlightCase{"level_0_has_no_place", 0, 16, false, 0.0f, ""}),
    [](const ::testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.name); });

TEST_F(PathViewFixture, TheCameraSettlesOnTheNextRoomsPlace) {
    Prepare(8);
    for (int pass = 0; pass < 300; ++pass) {
        Pass();
    }
    // The eye ends at the distance times 200, scaled by 0.05: 38.5 x 200 x 0.05 = 385 along x, at
    // height 7.5.
    EXPECT_NEAR(Eye().x, 38.5f * 200.0f * 0.05f, 1e-3f);
    EXPECT_NEAR(Eye().y, 0.0f, 1e-3f);
    EXPECT_NEAR(Eye().z, 7.5f, 1e-3f);
    EXPECT_GT(level->PathCamera->View->GetTarget().x, Eye().x) << "looking along the path";
}

TEST_F(PathViewFixture, TheCameraCirclesOneSecondAfterTheLightsSwitch) {
    Prepare(23);
    const D3DXVECTOR3 centre(-7.562f, -126.815f, 53.23f);
    // 214 passes make 13.375 s, and the target is still on the path; the 215th pass is the first
    // that aims at the circle's centre.
    for (int pass = 0; pass < 214; ++pass) {
        Pass();
    }
    EXPECT_NE(level->PathCamera->View->GetTarget(), centre) << "still on the path";
    Pass();
    EXPECT_EQ(level->PathCamera->View->GetTarget(), centre);
    const D3DXVECTOR3 offset = Eye() - centre;
    // The eye then sits 100 from the centre horizontally, at the centre's own height.
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 100.0f, 1e-3f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(offset.y, offset.x), 1.0f * 0.8975979f, 1e-4f);
}

TEST_F(PathViewFixture, WithoutAPathTheCameraStaysAndTheViewStillEnds) {
    Prepare(8);
    // Clearing the spline after Prepare keeps the cameras that were made but removes the path.
    level->PathSpline = nullptr;
    for (int pass = 1; pass <= 40; ++pass) {
        Pass();
    }
    EXPECT_EQ(Count(kComplete2), 1u);
    EXPECT_EQ(Eye(), D3DXVECTOR3());
}

TEST_F(PathViewFixture, PlacesBeyondTheEndOfAShortPathGoRoundIt) {
    LogCapture log;
    Prepare(8);
    LoadPath(1000.0f);
    level->PathViewRequested = false;
    for (int pass = 0; pass < 300; ++pass) {
        Pass();
    }
    // 37 x 200 is 7400 along a path of 4000: 3400, on the fourth side.
    EXPECT_NEAR(Eye().x, 0.0f, 1e-3f);
    // The fourth side runs from (0, 1000) back to the origin, so 400 along it is y 600, which the
    // 0.05 scale turns into 30.
    EXPECT_NEAR(Eye().y, 600.0f * 0.05f, 1e-3f);
    EXPECT_TRUE(log.Contains("The path is 4000 units long"));
}

}  // namespace
