/*
 * Tests the script functions that read and set the state of the current level and the game data,
 * which the scripts reach without being handed them: clocks, counters, goals, medal times, flags,
 * the lens flare and the race state. Each case runs Lua through ProbeResult and checks the fields
 * of the fixture's level. With the level deleted, every reader returns nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

class LevelFunctionsTest : public ::testing::Test {
protected:
    void TearDown() override { CollectGarbage(); }


    CPGameData data;
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

struct PlayTimeCase {
    float playTime;
    const char* split;
};

TEST_F(LevelFunctionsTest, GetTimeSplitsThePlayTime) {
    // The time splits into minutes, seconds and hundredths, cut rather than rounded and not
    // padded. 59.999 gives 0:59:99, and 3725.5 gives 62 minutes (3720 s), 5 s and 50 hundredths.
    const PlayTimeCase cases[] = {{59.999f, "0:59:99"}, {60.0f, "1:0:0"}, {3725.5f, "62:5:50"}};
    for (const PlayTimeCase& c : cases) {
        level->PlayTime = c.playTime;
        EXPECT_EQ(ProbeResult("result = table.concat({GetTime()}, ':')"), c.split) << c.playTime;
    }
}

TEST_F(LevelFunctionsTest, PlatesLeftComeWithTheTotal) {
    level->TileRecords.resize(20);
    level->PlatesLeft = 20;
    // The second value is the number of tile records, 20.
    EXPECT_EQ(ProbeResult("result = table.concat({GetPlatesLeft()}, ',')"), "20,20");
    level->PlatesLeft = 17;
    EXPECT_EQ(ProbeResult("result = table.concat({GetPlatesLeft()}, ',')"), "17,20");
}

TEST_F(LevelFunctionsTest, CountersAndClocksAreRead) {
    level->LevelClock = 2.5f;
    level->PlayTime = 1.25f;
    level->Moves = 7;
    // A level just made reads 10 by 10.
    EXPECT_EQ(ProbeResult("result = GetLevelTime() .. ',' .. GetTime2() .. ',' .. GetMoves() .. ',' .. "
                         "table.concat({GetLevelSize()}, 'x')"),
              "2.5,1.25,7,10x10");
}

TEST_F(LevelFunctionsTest, ThePlayersOwnTimeIsReadBesideThePlayTime) {
    level->PlayTime = 1.25f;
    level->PlayerTime = 1.5f;
    EXPECT_EQ(ProbeResult("result = GetPlayerTime() .. ',' .. GetTime2()"), "1.5,1.25");
}

TEST_F(LevelFunctionsTest, GoalsAndMedalsAreSetTogether) {
    // GetMedalTime takes the indexes 0 to 2, reading 30 and the text '60' as 60, and returns
    // nothing for 3 or -1.
    EXPECT_EQ(ProbeResult("SetGoals(5) SetMedalTimes(30, 45, '60') "
                         "result = table.concat({GetGoals()}, ',') .. '|' .. GetMedalTime(0) .. ',' .. "
                         "GetMedalTime(2) .. ',' .. select('#', GetMedalTime(3)) .. select('#', GetMedalTime(-1))"),
              "0,5|30,60,00");
}

TEST_F(LevelFunctionsTest, FlagsOfTheLevel) {
    level->SingleMode = true;
    // In Lua 0 is true, so SetCrash(0) sets the flag, while SetReversed() with no argument clears
    // it.
    EXPECT_EQ(ProbeResult("SetCrash(0) result = tostring(IsCrash()) .. tostring(IsSingleMode()) .. "
                         "tostring(IsTimeMode())"),
              "truetruefalse");
    ProbeResult("SetReversed(0)");
    EXPECT_TRUE(level->Reversed);
    EXPECT_TRUE(level->IsPlayerMovingBackwards());
    ProbeResult("SetReversed()");
    EXPECT_FALSE(level->Reversed);
}

TEST_F(LevelFunctionsTest, SetLensFlareGivesTheLevelANewFlareEachTime) {
    const ScratchFolder folder;
    WriteBytes("data/interface/lensflare2.int", Bytes("glow.tga\t0\t1\t1\t-1\t10\t10\t0\t0\n"));
    ProbeResult("SetLensFlare(1, 2.5, '3')");
    ASSERT_TRUE(level->LensFlare);
    const CPLensFlare* const first = level->LensFlare.Get();
    // Each argument becomes ten times itself: 1, 2.5 and '3' give 10, 25 and 30, and -1 gives -10.
    EXPECT_EQ(level->LensFlareSource, plat::gfxx::D3DXVECTOR3(10.0f, 25.0f, 30.0f));
    EXPECT_EQ(first->GetElements().size(), 1u);
    ProbeResult("SetLensFlare(0, 0, -1)");
    EXPECT_NE(level->LensFlare.Get(), first);
    EXPECT_EQ(level->LensFlareSource, plat::gfxx::D3DXVECTOR3(0.0f, 0.0f, -10.0f));
}

TEST_F(LevelFunctionsTest, CourseStateOfTheLevel) {
    level->CheckpointTime = 83.456f;
    // 83.456 s splits as 1 minute, 23 seconds and 45 hundredths; SetPlaceToFinish cuts 3.7 to 3.
    EXPECT_EQ(ProbeResult("SetUpdateTime(0) StartShowPath(1) SetPlaceToFinish(3.7) "
                         "result = tostring(IsRaceStarted()) .. '|' .. table.concat({GetCheckpointTime()}, ':')"),
              "true|1:23:45");
    EXPECT_EQ(level->PlaceToFinish, 3);
    EXPECT_TRUE(level->PathViewRequested);
    level->Stop();
    EXPECT_EQ(ProbeResult("result = tostring(IsRaceStarted())"), "false");
}

TEST_F(LevelFunctionsTest, LevelTimeIsScaledByTheTimeCoefficient) {
    data.TimeCoefficient = 1.5f;
    // 100 x 1.5 gives a countdown of 150.
    ProbeResult("SetLevelTime(100)");
    EXPECT_FLOAT_EQ(level->Countdown, 150.0f);
}

TEST_F(LevelFunctionsTest, WithoutALevelNothingAnswers) {
    data.LevelTimer = 9;
    level.reset();
    // SetGoals and ClearLevelTimers do nothing without a level, so the timer keeps 9 until a level
    // exists again.
    EXPECT_EQ(ProbeResult("ClearLevelTimers() SetGoals(3) result = select('#', GetLevelTime()) .. "
                         "select('#', GetTime()) .. select('#', GetPlatesLeft()) .. select('#', IsCrash())"),
              "0000");
    EXPECT_EQ(data.LevelTimer, 9);
    level = std::make_unique<CPLevel>();
    ProbeResult("ClearLevelTimers()");
    EXPECT_EQ(data.LevelTimer, 0);
}

}  // namespace
