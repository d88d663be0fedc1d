// Script functions on the one level: its life, its clocks and counters,
// its flags and limits, its lens flare. Without a level each but InitLevel
// changes nothing and returns nothing.
#include <array>
#include <string>

#include "game/progress/PGameData.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/PLevel.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"
#include "scriptapi/TimeSplit.h"

namespace {

// Pushes the number read from the level; nothing without one.
template <typename Read>
int PushFromLevel(lua_State* state, Read read) {
    const CPLevel* const level = GetLevel();
    return level == nullptr ? 0 : PushNumber(state, read(*level));
}

int PushFlagOfLevel(lua_State* state, bool CPLevel::*flag) {
    const CPLevel* const level = GetLevel();
    return level == nullptr ? 0 : PushFlag(state, level->*flag);
}

void SetFlagOfLevel(lua_State* state, bool CPLevel::*flag) {
    WithService(GetLevel(), [&](CPLevel& level) { level.*flag = ReadFlagArg(state, 1); });
}

}  // namespace

namespace scriptfn {

// Answers whether the level loaded, so a script can say at once that it
// cannot be played.
int InitLevel(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    return PushFlag(state, CreateLevel(name, ReadFlagArg(state, 2), ReadFlagArg(state, 3))->IsLoaded());
}

int StartLevel(lua_State*) {
    return WithService(GetLevel(), [](CPLevel& level) { level.Start(); });
}

int StopLevel(lua_State*) {
    return WithService(GetLevel(), [](CPLevel& level) { ::StopLevel(level); });
}

int DeleteLevel(lua_State*) {
    DestroyLevel();
    return 0;
}

int GetLevelTime(lua_State* state) {
    return PushFromLevel(state, [](const CPLevel& level) { return level.LevelClock; });
}

int GetTime2(lua_State* state) {
    return PushFromLevel(state, [](const CPLevel& level) { return level.PlayTime; });
}

// From the first pass the block could roll, without the opening.
int GetPlayerTime(lua_State* state) {
    return PushFromLevel(state, [](const CPLevel& level) { return level.PlayerTime; });
}

int GetTime(lua_State* state) {
    const CPLevel* const level = GetLevel();
    return level == nullptr ? 0 : PushTimeSplit(state, TimeSplit::Of(level->PlayTime));
}

int GetCheckpointTime(lua_State* state) {
    const CPLevel* const level = GetLevel();
    return level == nullptr ? 0 : PushTimeSplit(state, TimeSplit::Of(level->CheckpointTime));
}

int GetMoves(lua_State* state) {
    return PushFromLevel(state, [](const CPLevel& level) { return level.Moves; });
}

// The tiles still standing, then all the level's tiles.
int GetPlatesLeft(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    PushNumber(state, level->PlatesLeft);
    return 1 + PushNumber(state, static_cast<double>(level->TileRecords.size()));
}

// The countdown, scaled by the difficulty's time coefficient.
int SetLevelTime(lua_State* state) {
    CPLevel* const level = GetLevel();
    const CPGameData* const data = GetGameData();
    if (level != nullptr && data != nullptr) {
        level->Countdown = data->TimeCoefficient * ReadFloatArg(state, 1);
    }
    return 0;
}

int GetLevelSize(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    PushNumber(state, level->LevelSizeX);
    return 1 + PushNumber(state, level->LevelSizeY);
}

int IsSingleMode(lua_State* state) { return PushFlagOfLevel(state, &CPLevel::SingleMode); }

int IsTimeMode(lua_State* state) { return PushFlagOfLevel(state, &CPLevel::TimeMode); }

int SetUpdateTime(lua_State* state) {
    SetFlagOfLevel(state, &CPLevel::RaceStarted);
    return 0;
}

int IsRaceStarted(lua_State* state) { return PushFlagOfLevel(state, &CPLevel::RaceStarted); }

// The level's next pass begins the path view.
int StartShowPath(lua_State* state) {
    SetFlagOfLevel(state, &CPLevel::PathViewRequested);
    return 0;
}

// Turns the course round for the level's camera.
int SetReversed(lua_State* state) {
    SetFlagOfLevel(state, &CPLevel::Reversed);
    return 0;
}

int SetPlaceToFinish(lua_State* state) {
    return WithService(GetLevel(), [&](CPLevel& level) { level.PlaceToFinish = ReadIntegerArg(state, 1); });
}

int SetCrash(lua_State* state) {
    SetFlagOfLevel(state, &CPLevel::Crashed);
    return 0;
}

int IsCrash(lua_State* state) { return PushFlagOfLevel(state, &CPLevel::Crashed); }

int SetGoals(lua_State* state) {
    return WithService(GetLevel(), [&](CPLevel& level) {
        level.Goals = ReadIntegerArg(state, 1);
        level.GoalsReached = 0;
    });
}

// Reached first, then required.
int GetGoals(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    PushNumber(state, level->GoalsReached);
    return 1 + PushNumber(state, level->Goals);
}

int SetMedalTimes(lua_State* state) {
    return WithService(GetLevel(), [&](CPLevel& level) {
        level.MedalTimes = {ReadFloatArg(state, 1), ReadFloatArg(state, 2), ReadFloatArg(state, 3)};
    });
}

int GetMedalTime(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const int32_t index = ReadIntegerArg(state, 1);
    if (level == nullptr || index < 0 || static_cast<size_t>(index) >= level->MedalTimes.size()) {
        return 0;
    }
    return PushNumber(state, level->MedalTimes[static_cast<size_t>(index)]);
}

int ClearLevelTimers(lua_State*) {
    CPGameData* const data = GetGameData();
    if (GetLevel() != nullptr && data != nullptr) {
        data->LevelTimer = 0;
    }
    return 0;
}

int SetLensFlare(lua_State* state) {
    const std::optional<plat::gfxx::D3DXVECTOR3> at = ReadCheckedVectorArgs(state, 1, kAnyDistance, "SetLensFlare");
    return WithService(at ? GetLevel() : nullptr, [&](CPLevel& level) { level.CreateLensFlare(*at); });
}

}  // namespace scriptfn
