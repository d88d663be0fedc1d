// Script functions on the race state that the game data keeps between
// levels: rounds and their times, the mission's checkpoint records and the
// list of bonus objects.
#include <algorithm>
#include <string>

#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"
#include "scriptapi/TimeSplit.h"

namespace {

// UpdateRoundsTime always reports this many rounds, however many times RoundTimes holds: missing
// rounds show a zero time, and any past the tenth are left out.
constexpr int32_t kReportedRounds = 10;
// Each round fills four table entries: minutes, seconds, hundredths, and whether it was reached.
// With ten rounds, the count pushed first is 40.
constexpr int32_t kValuesPerRound = 4;

// Pushes the number read from the game data; nothing without it.
template <typename Read>
int PushFromGameData(lua_State* state, Read read) {
    // Without game data nothing is pushed, so the script receives no values rather than a zero.
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushNumber(state, read(*data));
}

}  // namespace

namespace scriptfn {

// Argument 1 is split with TimeSplit::Of, the same split UpdateRoundsTime applies to each round's
// time.
int GetFormattedTime(lua_State* state) { return PushTimeSplit(state, TimeSplit::Of(ReadFloatArg(state, 1))); }

int SetLevelStarted(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.LevelStarted = ReadFlagArg(state, 1); });
}

int IsLevelStarted(lua_State* state) {
    const CPGameData* const data = GetGameData();
    // Like PushFromGameData, this returns no values when there is no game data.
    return data == nullptr ? 0 : PushFlag(state, data->LevelStarted);
}

int SetLevelTransportCount(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.TransportCount = ReadIntegerArg(state, 1); });
}

int SetNumRounds(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.RoundsNumber = ReadIntegerArg(state, 1); });
}

int GetRoundsNumber(lua_State* state) {
    return PushFromGameData(state, [](const CPGameData& data) { return data.RoundsNumber; });
}

int GetCurrentRound(lua_State* state) {
    return PushFromGameData(state, [](const CPGameData& data) { return data.Rounds.CurrentRound; });
}

int SetRoundTime(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) {
        data.RoundTime = ReadFloatArg(state, 1);
        // Both fields always take the same value here. GetRoundTime reads only RoundTime.
        data.SecondRoundTime = data.RoundTime;
    });
}

int GetRoundTime(lua_State* state) {
    return PushFromGameData(state, [](const CPGameData& data) { return data.RoundTime; });
}

// 40, then each of the first ten rounds as minutes, seconds, hundredths and
// whether the race has reached it.
int UpdateRoundsTime(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    // The entry count is pushed before the table, so the script receives the count first and the
    // table second.
    lua_pushnumber(state, kReportedRounds * kValuesPerRound);
    lua_newtable(state);
    const std::vector<float>& times = data->Rounds.RoundTimes;
    for (int32_t round = 1; round <= kReportedRounds; ++round) {
        const size_t index = static_cast<size_t>(round - 1);
        // The index check covers a RoundTimes shorter than ten entries. Rounds past its end are
        // shown as time 0.
        const TimeSplit split = TimeSplit::Of(index < times.size() ? times[index] : 0.0f);
        // Round r starts at key 4(r-1)+1. For example, round 3 uses keys 9 to 12.
        const int32_t key = kValuesPerRound * (round - 1) + 1;
        SetTableNumber(state, key, split.minutes);
        SetTableNumber(state, key + 1, split.seconds);
        SetTableNumber(state, key + 2, split.hundredths);
        // Rounds 1 to CurrentRound are marked as reached. With CurrentRound 0 none are; with
        // CurrentRound 10 or more, all ten are.
        SetTableFlag(state, key + 3, round <= data->Rounds.CurrentRound);
    }
    return 2;
}

// The mission's sources stand at the level's points of their names; with
// no level, every source is at an unknown point.
int LoadMissionInfo(lua_State* state) {
    // If argument 1 is missing or not text, nothing is loaded.
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    if (name) {
        const CPLevel* const level = GetLevel();
        WithService(GetGameData(), [&](CPGameData& data) {
            // The level's Sources are passed by pointer, and the pointer is null when there is no
            // level.
            data.LoadMissionInfo(std::string(*name), level == nullptr ? nullptr : &level->Sources);
        });
    }
    return 0;
}

int GetCheckPointsCount(lua_State* state) {
    // The count is converted to double before PushNumber.
    return PushFromGameData(state, [](const CPGameData& data) { return static_cast<double>(data.CheckPoints.size()); });
}

int GetCheckPointInfo(lua_State* state) {
    const CPGameData* const data = GetGameData();
    // This index is 0-based, while GetEnemyType picks a checkpoint by a 1-based number.
    const int32_t index = ReadIntegerArg(state, 1);
    // A negative or past-the-end index returns nothing, the same as having no game data.
    if (data == nullptr || index < 0 || static_cast<size_t>(index) >= data->CheckPoints.size()) {
        return 0;
    }
    const CheckPointRecord& record = data->CheckPoints[static_cast<size_t>(index)];
    // The four numbers are pushed in record order: Param1, Param2, Param3, Value.
    lua_pushnumber(state, record.Param1);
    lua_pushnumber(state, record.Param2);
    lua_pushnumber(state, record.Param3);
    lua_pushnumber(state, record.Value);
    return 4;
}

// This reports one spline line whatever the game state.
int GetSplineLineCount(lua_State* state) { return PushNumber(state, 1); }

// The null handle adds an entry that holds no object.
int AddBonus(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) {
        // Entries are never checked for duplicates. Adding the same object twice makes two
        // entries.
        data.Bonuses.push_back(
            BonusEntry{CPRefPtr<CPGameObject>(ReadHandleArg<CPGameObject>(state, 1)), ReadIntegerArg(state, 2)});
    });
}

int EraseBonus(lua_State* state) {
    const CPGameObject* const object = ReadHandleArg<CPGameObject>(state, 1);
    // A null handle erases nothing. As a result, entries added with the null handle can only be
    // removed by ClearBonuses.
    if (object == nullptr) {
        return 0;
    }
    return WithService(GetGameData(), [&](CPGameData& data) {
        // Only the first entry holding the object is erased. An object added twice needs two calls
        // to remove both entries.
        const auto found = std::find_if(data.Bonuses.begin(), data.Bonuses.end(),
                                        [&](const BonusEntry& entry) { return entry.Object.Get() == object; });
        if (found != data.Bonuses.end()) {
            data.Bonuses.erase(found);
        }
    });
}

int GetBonusesCount(lua_State* state) {
    return PushFromGameData(state, [](const CPGameData& data) { return static_cast<double>(data.Bonuses.size()); });
}

int ClearBonuses(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) { data.Bonuses.clear(); });
}

// Entry i is {object handle, value}, in list order.
int GetBonusList(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    // An empty bonus list still returns a table, just an empty one.
    lua_newtable(state);
    int32_t key = 0;
    for (const BonusEntry& entry : data->Bonuses) {
        // Keys run 1, 2, 3 in list order, with no gaps.
        lua_pushnumber(state, ++key);
        lua_createtable(state, 2, 0);
        lua_pushnumber(state, 1);
        PushHandle(state, CPScriptHandles::HandleOf(entry.Object.Get()));
        // The stack is outer table, key, inner table, 1, handle. Index -3 is therefore the inner
        // table, which gets the handle at key 1.
        lua_settable(state, -3);
        SetTableNumber(state, 2, entry.Value);
        // After the two inner sets, the stack is outer table, key, inner table. This stores the
        // inner table in the outer one under the key.
        lua_settable(state, -3);
    }
    return 1;
}

}  // namespace scriptfn
