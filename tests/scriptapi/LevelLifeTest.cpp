/*
 * Tests the script calls that load, start, stop and delete the level, while the fixture's own
 * kernel runs the level's updater task. The constructor writes two good level files. The
 * destructor destroys any level left, which runs before the kernel and game data members are
 * themselves destroyed. Pass gives one kernel pass a frame time of 0.25 s, which a running level
 * adds to its clock.
 */
#include <gtest/gtest.h>

#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/LevelPlayFixture.h"
#include "game/puzzle/PLevel.h"
#include "support/KeptShadowMatrix.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

// Scripts drive the level's life in a kernel of their own, on level files
// written into a scratch game folder.
class LevelLifeTest : public ::testing::Test {
protected:
    LevelLifeTest() {
        level_test::WriteLevel("level3", level_test::GoldenLevelBytes());
        level_test::WriteLevel("level4", level_test::GoldenLevelBytes());
    }
    ~LevelLifeTest() override {
        DestroyLevel();
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    void Pass() {
        DeltaTime = 0.25f;
        kernel.RunPass();
    }

    KeptShadowMatrix shadow;
    ScratchFolder folder;
    LogCapture log;
    CPKernel kernel;
    CPGameData data;
};

TEST_F(LevelLifeTest, ScriptsLoadStartStopAndDeleteTheLevel) {
    // The second argument turns single mode on; the number 3 follows the level's name.
    RunProbe("InitLevel('level3', true, nil)");
    CPLevel* const level = GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->IsLoaded());
    EXPECT_TRUE(level->SingleMode);
    EXPECT_FALSE(level->TimeMode);
    EXPECT_EQ(level->LevelNumber, 3);

    RunProbe("StartLevel()");
    // Starting sets a 600 s countdown and puts the updater in the kernel.
    EXPECT_EQ(level->Countdown, 600.0f);
    const CPRefPtr<CPTask> updater = level->Updater.Get();
    ASSERT_TRUE(updater);
    EXPECT_TRUE(kernel.IsRunning(updater.Get()));
    Pass();
    EXPECT_EQ(level->LevelClock, 0.25f);

    // After StopLevel the task leaves the kernel on the next pass, and that pass no longer adds to
    // the clock.
    RunProbe("StopLevel()");
    EXPECT_FALSE(level->Updater);
    Pass();
    EXPECT_FALSE(kernel.IsRunning(updater.Get()));
    EXPECT_EQ(level->LevelClock, 0.25f);

    EXPECT_EQ(ProbeResult("DeleteLevel() result = select('#', GetLevelTime())"), "0");
    EXPECT_EQ(GetLevel(), nullptr);
}

// Under the address checker a pass that reached the deleted level fails.
TEST_F(LevelLifeTest, DeletingAStartedLevelStopsItFirst) {
    RunProbe("InitLevel('level3') StartLevel()");
    const CPRefPtr<CPTask> updater = GetLevel()->Updater.Get();
    // Set by hand so the test can see DeleteLevel stop the level.
    data.LevelStarted = true;
    RunProbe("DeleteLevel()");
    EXPECT_EQ(GetLevel(), nullptr);
    EXPECT_FALSE(data.LevelStarted) << "the level was not stopped";
    EXPECT_TRUE(updater->IsKilled());
    Pass();
    EXPECT_FALSE(kernel.IsRunning(updater.Get()));
}

TEST_F(LevelLifeTest, InitLevelReplacesALevelStillRunning) {
    RunProbe("InitLevel('level3') StartLevel()");
    const CPRefPtr<CPTask> updater = GetLevel()->Updater.Get();
    // A third argument of 1 puts the new level in time mode, and the old level's updater is
    // killed.
    RunProbe("InitLevel('level4', false, 1)");
    EXPECT_TRUE(updater->IsKilled());
    Pass();
    ASSERT_NE(GetLevel(), nullptr);
    EXPECT_EQ(GetLevel()->LevelNumber, 4);
    EXPECT_TRUE(GetLevel()->TimeMode);
}

// A script learns at once whether its level can be played.
TEST_F(LevelLifeTest, InitLevelTellsWhetherTheLevelLoaded) {
    // Three bytes that are no level.
    level_test::WriteLevel("level5", {1, 2, 3});
    EXPECT_EQ(ProbeResult("result = tostring(InitLevel('level3'))"), "true");
    EXPECT_EQ(ProbeResult("result = tostring(InitLevel('level5'))"), "false");
    EXPECT_EQ(ProbeResult("result = tostring(InitLevel('level9'))"), "false");
}

// The level stays, unloaded, so starting it sends the game back.
TEST_F(LevelLifeTest, ALevelThatDoesNotLoadDoesNotStart) {
    RunProbe("InitLevel('level9') StartLevel()");
    ASSERT_NE(GetLevel(), nullptr);
    EXPECT_FALSE(GetLevel()->IsLoaded());
    EXPECT_FALSE(GetLevel()->Updater);
    EXPECT_TRUE(log.Contains("does not start"));
}

}  // namespace
