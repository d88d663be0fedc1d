/*
 * Checks the flash shot: a quad over the whole 800 by 600 screen on its own material layer, whose
 * brightness rises, holds white and falls over two seconds in fixed phases. It also checks that
 * long frames cut those phases short, that each launch tells every script added under "main", and
 * that each launch restarts the bank sound it names. SetUp adds a sound bank over the fixture's
 * recording device, so the voices the bank starts land in record_, where tests read and move them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Render/PEffect.h"
#include "Sound/NAudio.h"
#include "WeaponsFixture.h"
#include "core/Settings.h"
#include "game/weapons/PSuper.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::WeaponsTest;

// Steps of 1/64 s keep the arithmetic exact: the flash rises by 15.625 and
// falls by 3.984375 a step.
constexpr float kStep = 1.0f / 64.0f;

class SuperTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        // The screen size is set before any flash is launched, because the quad test expects its
        // far corner at exactly 800 by 600.
        g_Settings.screenWidth = 800;
        g_Settings.screenHeight = 600;
        // The bank's list holds one sound, "thunder", read from the boom.wav the base fixture
        // writes; the factory hands the bank the fixture's own device.
        WriteBytes("data/sounds/sounds.dat", Bytes("thunder;boom.wav\r\n"));
        bank_ = std::make_unique<CNAudio>([this](std::shared_ptr<plat::audio::Device>& made) {
            made = device_;
            return plat::S_OK;
        });
        bank_->Init(nullptr);
    }

    void TearDown() override {
        // The bank goes first, before the base TearDown resets the fixture's sound cache and
        // renderer.
        bank_.reset();
        ResetSettings();
        WeaponsTest::TearDown();
    }

    // The newest live flash is the one just fired, since a launch adds its shot at the back of the
    // live list.
    CPRefPtr<CPSuper> Flash(const std::string& weapon = "flash") {
        Fire(weapon);
        return Live<CPSuper>().back();
    }

    // Reads only the first world corner; the end of the fade test checks that all four match.
    static uint32_t Colour(const CPSuper& flash) { return flash.GetQuad()->GetWorldVertices()[0].diffuse; }

    std::unique_ptr<CNAudio> bank_;
};

TEST_F(SuperTest, QuadCoversTheScreenOnItsOwnLayer) {
    ASSERT_TRUE(Load("flash super thunder\n"));
    const CPRefPtr<CPSuper> flash = Flash();
    const CPRefPtr<CPRenderObject>& quad = flash->GetQuad();
    // The quad is the flash's renderable itself.
    ASSERT_EQ(flash->GetRenderable().Get(), quad.Get());
    EXPECT_EQ(flash->GetKind(), CPGameObject::KindMesh);
    const std::vector<CPVertex>& corners = quad->GetWorldVertices();
    ASSERT_EQ(corners.size(), 4u);
    const float expected[4][2] = {{0, 0}, {800, 0}, {800, 600}, {0, 600}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, expected[i][0]);
        EXPECT_EQ(corners[i].y, expected[i][1]);
        EXPECT_EQ(corners[i].z, 0.0f);
        // Brightness shows only in the world corners, as equal grey channels under full alpha; the
        // local corners stay white throughout.
        EXPECT_EQ(corners[i].diffuse, 0xFF000000u) << "black at launch";
        EXPECT_EQ(quad->GetLocalVertices()[i].diffuse, 0xFFFFFFFFu);
    }
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from (0,0) to (800,600).
    EXPECT_EQ(quad->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(quad->GetMaterial());
    EXPECT_EQ(quad->GetMaterial()->GetLayer(), CPSuper::kLayer);
    EXPECT_EQ(flash->GetSoundName(), "thunder");
}

// Rising for 12 steps (187.5 at 0.1875 s), white from the 13th (0.203 s),
// falling from the step after 1 s, black and ended in the step at 2 s.
TEST_F(SuperTest, FlashRisesHoldsAndFadesOverTwoSeconds) {
    ASSERT_TRUE(Load("flash super thunder\n"));
    const CPRefPtr<CPSuper> flash = Flash();
    // 128 steps of 1/64 s come to exactly 2 s.
    for (int step = 1; step <= 128; ++step) {
        Pass(kStep);
        // Step 64 lands on 1 s and already counts as falling; step 128 lands on 2 s and finishes
        // the flash.
        const CPSuper::Phase phase = step <= 12   ? CPSuper::PhaseRising
                                     : step <= 63 ? CPSuper::PhaseHolding
                                     : step < 128 ? CPSuper::PhaseFalling
                                                  : CPSuper::PhaseFinished;
        ASSERT_EQ(flash->GetPhase(), phase) << "step " << step;
        if (step == 12) {
            // 12 rises of 15.625 give 187.5, and the colour channel takes 187, which is 0xBB.
            EXPECT_EQ(flash->GetBrightness(), 187.5f);
            EXPECT_EQ(Colour(*flash), 0xFFBBBBBBu);
        }
        if (step == 13 || step == 64) {
            // Step 64 has entered the fall but still shows white, because the first drop comes at
            // step 65.
            EXPECT_EQ(Colour(*flash), 0xFFFFFFFFu) << "step " << step;
        }
        if (step == 100) {
            // Steps 65 to 100 are 36 drops of 3.984375, or 143.4375 in all, so 255 - 143.4375 =
            // 111.5625, shown as 111, which is 0x6F.
            EXPECT_EQ(flash->GetBrightness(), 111.5625f);
            EXPECT_EQ(Colour(*flash), 0xFF6F6F6Fu);
        }
        EXPECT_EQ(weapons_->GetLiveShots().size(), step < 128 ? 1u : 0u) << "step " << step;
    }
    EXPECT_EQ(Colour(*flash), 0xFF000000u);
    for (const CPVertex& corner : flash->GetQuad()->GetWorldVertices()) {
        EXPECT_EQ(corner.diffuse, 0xFF000000u);
    }
    // A finished flash returns to its weapon's pool, so the next launch reuses the same object,
    // reset to the start of the rise.
    EXPECT_EQ(Flash(), flash) << "launched again from the pool";
    EXPECT_EQ(flash->GetPhase(), CPSuper::PhaseRising);
    EXPECT_EQ(flash->GetBrightness(), 0.0f);
}

// Frame lengths to pass one by one, and the phase and brightness expected once all have passed.
struct StepsCase {
    std::string name;
    std::vector<float> steps;
    CPSuper::Phase phase;
    float brightness;
};

void PrintTo(const StepsCase& c, std::ostream* out) { *out << c.name; }

class SuperStepsTest : public SuperTest, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(SuperStepsTest, LongStepsCutThePhasesShort) {
    const StepsCase& c = GetParam();
    ASSERT_TRUE(Load("flash super thunder\n"));
    const CPRefPtr<CPSuper> flash = Flash();
    // Each step is one pass, and a single step may span more than one phase.
    for (const float step : c.steps) {
        Pass(step);
    }
    EXPECT_EQ(flash->GetPhase(), c.phase);
    EXPECT_EQ(flash->GetBrightness(), c.brightness);
}

// A fall begun late, at 1.3125 s, has 63.75 left when 2 s have passed.
INSTANTIATE_TEST_SUITE_P(
    Steps, SuperStepsTest,
    ::testing::Values(StepsCase{"FirstLongStepIsWhiteAtOnce", {0.3125f}, CPSuper::PhaseHolding, 255.0f},
                      StepsCase{"HoldingEndsAtOneSecond", {0.25f, 0.75f}, CPSuper::PhaseFalling, 255.0f},
                      StepsCase{"PauseEndsTheFlashAtTwoSeconds",
                                {0.3125f, 1.0f, 0.75f},
                                CPSuper::PhaseFinished,
                                0.0f}),
    [](const ::testing::TestParamInfo<StepsCase>& info) { return info.param.name; });

TEST_F(SuperTest, EveryMainScriptHearsOfEveryLaunch) {
    ASSERT_TRUE(Load("flash super thunder\n"));
    const CPRefPtr<CPLuaScript> first = StartTestScript("main", "Update()");
    const CPRefPtr<CPLuaScript> second = StartTestScript("menu", "Update()");
    const CPRefPtr<CPLuaScript> other = StartTestScript("level", "Update()");
    // Only the scripts added under "main" get a say_super() for each launch; the "level" script
    // gets none.
    scripts_.AddScript(first, {"main"});
    scripts_.AddScript(second, {"main"});
    scripts_.AddScript(other, {"level"});
    Flash();
    // At 0.5 s the first flash is still within its two seconds, so the second launch makes a new
    // shot beside it.
    Pass(0.5f);
    Flash();
    EXPECT_EQ(weapons_->GetLiveShots().size(), 2u) << "two flashes at once";
    EXPECT_EQ(TakeCommands(*first), (std::vector<std::string>{"say_super()", "say_super()"}));
    EXPECT_EQ(TakeCommands(*second), (std::vector<std::string>{"say_super()", "say_super()"}));
    EXPECT_TRUE(TakeCommands(*other).empty());
}

TEST_F(SuperTest, LaunchRestartsTheNamedSound) {
    // The bank sound is thunder, and the second item is none.
    ASSERT_TRUE(Load("flash super thunder;none\n"));
    const CPRefPtr<CNSound> sound = bank_->GetSound("thunder");
    ASSERT_TRUE(sound);
    Flash();
    EXPECT_TRUE(sound->IsPlaying());
    // Moves the newest voice forward; after the next launch the newest voice must be back at 0 and
    // playing.
    record_->voices.back()->position = 2;
    Flash();
    EXPECT_EQ(record_->voices.back()->position, 0u);
    EXPECT_TRUE(sound->IsPlaying());
}

// An unknown bank name plays nothing; the launch sound still plays.
TEST_F(SuperTest, UnknownSoundNameLeavesOnlyTheLaunchSound) {
    // The flash names silence, which is not in the bank, and a launch sound of boom.wav.
    ASSERT_TRUE(Load("flash super silence;boom.wav\n"));
    const CPRefPtr<CPSuper> flash = Flash();
    ASSERT_TRUE(flash->GetLaunchSound());
    EXPECT_TRUE(flash->GetLaunchSound()->IsPlaying());
    EXPECT_FALSE(bank_->GetSound("silence"));
    EXPECT_FALSE(bank_->GetSound("thunder")->IsPlaying());
}

}  // namespace
