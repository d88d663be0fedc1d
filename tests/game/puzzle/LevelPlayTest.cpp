#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "core/PKernel.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/LevelPlayFixture.h"
#include "game/weapons/PWeaponsSystem.h"
#include "platform/audio/RecordingMixer.h"
#include "support/WaveBytes.h"

namespace {

using level_test::LevelPlayFixture;
using plat::gfxx::D3DXVECTOR3;

// A plus of plates around the start, each arm two long; the finish far off
// so no roll wins.
const char* const kCross =
    "map\n"
    "..P..\n"
    "..P..\n"
    "PPPPP\n"
    "..P..\n"
    "..P..\n"
    "end\n"
    "start 3 3\n"
    "object 20 20 finish\n";

class LevelPlay : public LevelPlayFixture {
protected:
    void LoadCross() { LoadDescription(kCross); }

    void LoadDescription(const std::string& text) {
        LevelDescription description;
        std::string error;
        ASSERT_TRUE(ParseLevelDescription(text, description, error)) << error;
        ASSERT_TRUE(Load(WriteLevelFile(BuildLevelFile(description))));
    }

    // Started, opened and landed, at rest on the start.
    void StartPlaying() {
        level->Start();
        ASSERT_TRUE(PassUntil([&] { return level->OpeningDone && !level->DroppingIn; }));
        services->events.clear();
    }

    D3DXVECTOR3 RollWith(const LevelInput& input) {
        services->input = input;
        Pass();
        services->input = {};
        PassUntil([&] { return level->BlockAtRest; });
        return level->BlockPosition;
    }
};

TEST_F(LevelPlay, StartTellsTheMenuAndRunsTheUpdaterAfterTheInput) {
    LoadCross();
    CPGameData data;
    data.Money = 12.5f;
    CPKernel kernel;
    level->NextCheckPoint = 3;
    level->Start();
    EXPECT_EQ(services->events, (std::vector<std::string>{"command gamemenu set_money 12.50",
                                                          "command gamemenu init_game_interface "}));
    ASSERT_TRUE(level->Updater);
    EXPECT_EQ(level->Updater.Get()->GetOrderKey(), 500);
    EXPECT_TRUE(kernel.IsRunning(level->Updater.Get().Get()));
    EXPECT_EQ(level->Countdown, 600.0f);
    EXPECT_EQ(level->NextCheckPoint, 0u);
}

TEST_F(LevelPlay, TheBoxOpensOnceJustAfterTheFirstSecond) {
    LoadCross();
    level->Start();
    Pass(0.5f);
    Pass(0.5f);
    EXPECT_FALSE(level->BoxOpened) << "at exactly 1.0 the box stays shut";
    Pass(0.01f);
    EXPECT_TRUE(level->LidOpen);
    PassUntil([&] { return level->OpeningDone; });
    Pass();
    EXPECT_EQ(std::count(services->events.begin(), services->events.end(), "sound box_open"), 1);
    EXPECT_EQ(std::count(services->events.begin(), services->events.end(), "command game_interface again 0"), 1);
    EXPECT_TRUE(Sent("sound teleexit"));
    EXPECT_TRUE(level->PlayClockRunning);
}

// A long pass advances every clock by all of it: each gains exactly the
// pass's frame time.
TEST_F(LevelPlay, AHalfSecondPassAdvancesTheClocksByHalfASecond) {
    LoadCross();
    StartPlaying();
    const float playTime = level->PlayTime;
    const float countdown = level->Countdown;
    const float levelClock = level->LevelClock;
    Pass(0.5f);
    EXPECT_EQ(level->PlayTime, playTime + 0.5f);
    EXPECT_EQ(level->Countdown, countdown - 0.5f);
    EXPECT_EQ(level->LevelClock, levelClock + 0.5f);
}

struct KeyCase {
    const char* name;
    LevelInput input;
    D3DXVECTOR3 end;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class LevelKeyTest : public LevelPlay, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LevelKeyTest, EachArrowKeyRollsOneWay) {
    LoadCross();
    StartPlaying();
    EXPECT_EQ(RollWith(GetParam().input), GetParam().end);
    EXPECT_EQ(level->Moves, 1);
}

std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

LevelInput Keys(bool left, bool right, bool up, bool down) { return {false, left, right, up, down}; }

INSTANTIATE_TEST_SUITE_P(
    Keys, LevelKeyTest,
    ::testing::Values(KeyCase{"left_towards_plus_x", Keys(true, false, false, false), {2.0f, 0.0f, 1.0f}},
                      KeyCase{"right_towards_minus_x", Keys(false, true, false, false), {-2.0f, 0.0f, 1.0f}},
                      KeyCase{"up_towards_plus_y", Keys(false, false, true, false), {0.0f, 2.0f, 1.0f}},
                      KeyCase{"down_towards_minus_y", Keys(false, false, false, true), {0.0f, -2.0f, 1.0f}},
                      KeyCase{"left_and_up_roll_only_in_x", Keys(true, false, true, false), {2.0f, 0.0f, 1.0f}}),
    KeyCaseName);

// A click counts when the button comes up over an arrow; one made during a
// roll waits for the block to rest.
TEST_F(LevelPlay, AnArrowClickDuringARollRollsOnceTheBlockRests) {
    LoadCross();
    StartPlaying();
    services->input.KeyUpHeld = true;
    Pass();
    services->input = {};
    services->input.LeftButtonHeld = true;
    Pass();
    services->input.LeftButtonHeld = false;
    level->ArrowHoverDown = true;
    Pass();
    EXPECT_TRUE(level->ArrowClickDown);
    PassUntil([&] { return level->Moves == 2 && level->BlockAtRest; });
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
}

TEST_F(LevelPlay, ReleasingAwayFromTheArrowsCancelsAWaitingClick) {
    LoadCross();
    StartPlaying();
    services->input.KeyUpHeld = true;
    Pass();
    services->input = {};
    level->ArrowClickLeft = true;
    services->input.LeftButtonHeld = true;
    Pass();
    services->input.LeftButtonHeld = false;
    Pass();
    EXPECT_FALSE(level->ArrowClickLeft);
    PassUntil([&] { return level->BlockAtRest; });
    Pass();
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 2.0f, 1.0f));
    EXPECT_EQ(level->Moves, 1);
}

// A fall rebuilds the puzzle only once the camera is back out and no tile
// moves.
TEST_F(LevelPlay, AfterAFallThePuzzleWaitsForTheCameraAndTheTiles) {
    LoadCross();
    StartPlaying();
    RollWith(Keys(true, false, false, false));
    RollWith(Keys(true, false, false, false));
    RollWith(Keys(true, false, false, false));
    ASSERT_TRUE(level->Fallen);
    ASSERT_TRUE(Sent("command game_interface again 1"));
    bool tilesMoved = false;
    for (int pass = 0; pass < 2000 && level->Fallen; ++pass) {
        tilesMoved = !level->AnimatingCells.empty();
        Pass();
    }
    ASSERT_FALSE(level->Fallen);
    EXPECT_FALSE(tilesMoved) << "the last tile landed a pass before";
    EXPECT_LT(std::fabs(25.0f - level->BoxCameraDistance), 3.0f);
    EXPECT_TRUE(Sent("command game_interface switch 0"));
    EXPECT_EQ(level->Moves, 0);
    EXPECT_TRUE(level->DroppingIn);
}

TEST_F(LevelPlay, StopEndsTheUpdaterAndTheLevelsPlay) {
    LoadCross();
    CPGameData data;
    data.LevelStarted = true;
    level->Start();
    const CPRefPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
    WriteBytes("data/weapons.dat", Bytes("gun simple gun.rdf;player;0;0;x;none\n"));
    ASSERT_TRUE(weapons->Begin());
    weapons->Fire("gun", D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1), -1.0f, nullptr);
    const CPRefPtr<CPTask> updater = level->Updater.Get();
    level->Stop();
    EXPECT_TRUE(updater->IsKilled());
    EXPECT_TRUE(weapons->GetLiveShots().empty()) << "the shots in flight are dropped";
    EXPECT_FALSE(level->Updater);
    EXPECT_FALSE(data.LevelStarted);
    EXPECT_EQ(TimeScale, 1.0f);
}

// The start sets the drivers going; a stop leaves them to whoever ends them.
TEST_F(LevelPlay, TheComputerDriversRunFromTheFirstStartOn) {
    LoadCross();
    CPKernel kernel;
    const CPRefPtr<AI_Task> drivers(new AI_Task);
    level->Start();
    EXPECT_TRUE(kernel.IsRunning(drivers.Get()));
    level->Stop();
    EXPECT_TRUE(kernel.IsRunning(drivers.Get()));
    EXPECT_FALSE(drivers->IsKilled());
    level->Start();
    EXPECT_TRUE(drivers->IsRunning()) << "still with the next start";
    level->Stop();
}

// Sounds of the cache stop where the level stops and stay in the cache,
// back at their start, for the next level.
TEST_F(LevelPlay, StopRewindsTheCachedSoundsAndKeepsThem) {
    WriteBytes("data/sounds/sounds.dat", {});
    WriteBytes("data/sounds/tick.wav",
               Bytes(wavebytes::Riff(wavebytes::Fmt(1, 16, 22050) + wavebytes::Chunk("data", std::string(4096, 'x')))));
    std::shared_ptr<plat::audio::Device> device;
    plat::audio::Device::Create(
        std::make_unique<plat::audio::RecordingMixer>(std::make_shared<plat::audio::AudioRecord>()), device);
    CNAudio audio([&device](std::shared_ptr<plat::audio::Device>& made) {
        made = device;
        return plat::S_OK;
    });
    audio.Init(nullptr);
    ASSERT_NE(GetSoundCache(), nullptr);
    const CPRefPtr<CNSound> tick = GetSoundCache()->GetSound("tick.wav", false, false);
    ASSERT_TRUE(tick);
    tick->Play(0, plat::audio::DSBPLAY_LOOPING);
    LoadCross();
    level->Start();
    level->Stop();
    EXPECT_FALSE(tick->IsPlaying());
    EXPECT_EQ(GetSoundCache()->Find("tick.wav").Get(), tick.Get()) << "kept for the next level";
}

// Shots fly in the level from its start to its stop, and never in a level
// that is gone.
TEST_F(LevelPlay, TheShotsFlyInTheLevelWhileItPlays) {
    LoadCross();
    const CPRefPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
    level->Start();
    ASSERT_NE(weapons->GetWorld(), nullptr);
    EXPECT_EQ(weapons->GetWorld()->GetPlayerVehicle(), nullptr) << "the puzzle has no vehicle";
    level->Stop();
    EXPECT_EQ(weapons->GetWorld(), nullptr);
    level->Start();
    level.reset();
    EXPECT_EQ(weapons->GetWorld(), nullptr);
}

// Deleting a level that was never stopped leaves no updater running it.
TEST_F(LevelPlay, ALevelGoneWithoutStopLeavesNoUpdaterRunning) {
    LoadCross();
    level->Start();
    const CPRefPtr<CPTask> updater = level->Updater.Get();
    level.reset();
    EXPECT_TRUE(updater->IsKilled());
}

TEST_F(LevelPlay, ASecondStartEndsTheFirstUpdater) {
    LoadCross();
    level->Start();
    const CPRefPtr<CPTask> first = level->Updater.Get();
    level->Start();
    EXPECT_TRUE(first->IsKilled());
    EXPECT_NE(level->Updater.Get(), first);
}

// The player's clock starts over while the block drops in, counts from the
// first pass the block can roll, and stops when the block falls.
TEST_F(LevelPlay, ThePlayersClockRunsFromTheFirstChanceToRollUntilTheFall) {
    LoadCross();
    level->Start();
    ASSERT_TRUE(PassUntil([&] { return !level->DroppingIn; }));
    EXPECT_EQ(level->PlayerTime, 0.0f);
    EXPECT_GT(level->LevelClock, 1.0f) << "the opening came first";
    Pass(0.5f);
    EXPECT_EQ(level->PlayerTime, 0.5f);
    for (int roll = 0; roll < 3; ++roll) {
        RollWith(Keys(true, false, false, false));
    }
    ASSERT_TRUE(level->Falling);
    const float atFall = level->PlayerTime;
    Pass(0.5f);
    EXPECT_EQ(level->PlayerTime, atFall);
    ASSERT_TRUE(PassUntil([&] { return level->DroppingIn; }));
    Pass();
    EXPECT_EQ(level->PlayerTime, 0.0f) << "the next attempt starts over";
}

struct FinishCase {
    const char* name;
    const char* row;
    std::vector<std::string> told;
};

void PrintTo(const FinishCase& c, std::ostream* out) { *out << c.name; }

class LevelFinishTest : public LevelPlay, public ::testing::WithParamInterface<FinishCase> {};

// The block rolls from the start onto the finish beside it.
TEST_P(LevelFinishTest, ARollOntoTheFinishTellsWhatIsLeft) {
    LoadDescription(std::string("map\n") + GetParam().row + "\nend\nstart 1 1\n");
    StartPlaying();
    RollWith(Keys(false, true, false, false));
    std::vector<std::string> told;
    for (const std::string& event : services->events) {
        if (event.rfind("command game_interface", 0) == 0) {
            told.push_back(event);
        }
    }
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Finish, LevelFinishTest,
    ::testing::Values(FinishCase{"one_tile_left", "PFP", {"command game_interface tiles_left 1"}},
                      FinishCase{"three_tiles_left", "PFPPP", {"command game_interface tiles_left 3"}},
                      FinishCase{"none_left_wins", "PF", {"command game_interface complete 1"}}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

// Two tiles on one cell are one tile, the later standing: using it uses
// the cell, so the level can still be won.
TEST_F(LevelPlay, ALaterTileOnACellReplacesTheEarlierAndTheLevelCanBeWon) {
    LevelFileData data = level_test::GoldenLevelData();
    data.Objects.push_back(level_test::Object("weak2", 0.0f, 0.0f));
    ASSERT_TRUE(Load(WriteLevelFile(data)));
    EXPECT_TRUE(log.Contains("Tile \"weak\" at (0, 0) takes the cell of \"plate\", which is left out"));
    StartPlaying();
    RollWith(Keys(true, false, false, false));
    EXPECT_TRUE(Sent("command game_interface complete 1"));
    EXPECT_FALSE(Sent("command game_interface tiles_left 1"));
}

// One long pass, a stall of seconds, takes the puzzle camera to where it
// was going and no further: a further pass leaves it there, and it still
// looks down on the board.
TEST_F(LevelPlay, ALongPassTakesThePuzzleCameraToItsMarkAndNoFurther) {
    LoadCross();
    level->Start();
    ASSERT_TRUE(PassUntil([&] { return level->LidOpen; }));
    const auto settled = [&](bool focusToo, const char* after) {
        const float distance = level->BoxCameraDistance;
        const D3DXVECTOR3 focus = level->BoxFocus;
        Pass();
        EXPECT_FLOAT_EQ(level->BoxCameraDistance, distance) << after;
        if (focusToo) {
            EXPECT_NEAR(level->BoxFocus.x, focus.x, 1e-5f) << after;
            EXPECT_NEAR(level->BoxFocus.y, focus.y, 1e-5f) << after;
        }
        EXPECT_GT(level->BoxCamera->FixedEye.z, 0.0f) << after;
    };
    // The block lands during the long pass, which moves the focus's mark
    // for the next; the distance's mark stays.
    Pass(3.0f);
    settled(false, "the lid opened");
    ASSERT_TRUE(PassUntil([&] { return !level->DroppingIn; }));
    RollWith(Keys(true, false, false, false));
    Pass(3.0f);
    settled(true, "the block rolled off the centre");
}

}  // namespace
