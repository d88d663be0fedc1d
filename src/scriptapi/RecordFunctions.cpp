// Script functions on the player's progress kept in the game data: counters,
// difficulty, medals and best results per level, round-time summaries, the
// score tables and the string table. Levels are numbered from 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "core/CheckedNumber.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "scriptapi/SaveSlot.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"
#include "scriptapi/TimeSplit.h"

namespace {

// Best time of a round when no round has one.
constexpr float kNoBestTime = 100000.0f;
constexpr int32_t kTimeAttackLevels = 15;
// No operation ever records a time-attack result, so every best time stays
// as the game data starts it.
constexpr float kTimeAttackBest = 0.0f;

// Stores the integer argument 1 into the game data's member.
int SetGameDataInteger(lua_State* state, int32_t CPGameData::*member) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.*member = ReadIntegerArg(state, 1); });
}

int PushGameDataInteger(lua_State* state, int32_t CPGameData::*member) {
    return PushFromService(state, GetGameData(), [&](const CPGameData& data) { return data.*member; });
}

// The index of a level number read as a number (truncated after taking 1
// away); none outside 1..count.
std::optional<size_t> LevelIndex(double level, size_t count) {
    if (!(level >= 1.0)) {
        return std::nullopt;
    }
    const int32_t index = TruncateToInt32(level - 1.0);
    return static_cast<size_t>(index) < count ? std::optional<size_t>(static_cast<size_t>(index)) : std::nullopt;
}

std::optional<size_t> LevelIndexArg(lua_State* state, size_t count) {
    return LevelIndex(ReadNumberArg(state, 1), count);
}

// The index of a score table 1..6 given as argument 1.
std::optional<size_t> ScoreTableArg(lua_State* state) {
    const int32_t table = ReadIntegerArg(state, 1);
    return table >= 1 && table <= static_cast<int32_t>(CPGameData::kScoreTableCount)
               ? std::optional<size_t>(static_cast<size_t>(table - 1))
               : std::nullopt;
}

// The round times that exist among the first count rounds.
size_t RoundsKnown(const CPGameData& data, int32_t count) {
    return std::min(static_cast<size_t>(std::max(count, 0)), data.Rounds.RoundTimes.size());
}

bool IsEarlier(const TimeSplit& a, const TimeSplit& b) {
    return std::tie(a.minutes, a.seconds, a.hundredths) < std::tie(b.minutes, b.seconds, b.hundredths);
}

std::string FormatRecordTime(const ScoreRecord& record) {
    char text[48];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", record.Minutes, record.Seconds, record.Hundredths);
    return text;
}

void SetTableText(lua_State* state, int32_t key, const std::string& text) {
    lua_pushnumber(state, key);
    PushText(state, text);
    lua_settable(state, -3);
}

}  // namespace

namespace scriptfn {

// Only what a save slot can keep, so every slot saved loads again; what is
// no number (text, nil, NaN) is refused, not taken for 0.
int SetNumRacesPassed(lua_State* state) {
    if (!lua_isnumber(state, 1)) {
        LogMessage(GetLogStream(), 0,
                   "SetNumRacesPassed, field \"levels passed\": a %s is not a number; the levels passed stay",
                   luaL_typename(state, 1));
        return 0;
    }
    const double passed = std::trunc(ReadNumberArg(state, 1));
    if (!CheckNumber(static_cast<float>(passed), SaveSlot::kLevelsPassed,
                     {"SetNumRacesPassed", {}, "levels passed", "the levels passed stay"})) {
        return 0;
    }
    return WithService(GetGameData(), [&](CPGameData& data) { data.RacesPassed = static_cast<int32_t>(passed); });
}

int GetNumRacesPassed(lua_State* state) { return PushGameDataInteger(state, &CPGameData::RacesPassed); }

int SetPoints(lua_State* state) { return SetGameDataInteger(state, &CPGameData::Points); }

int GetPoints(lua_State* state) { return PushGameDataInteger(state, &CPGameData::Points); }

int SetKills(lua_State* state) { return SetGameDataInteger(state, &CPGameData::Kills); }

// The kill count.
int GetScore(lua_State* state) { return PushGameDataInteger(state, &CPGameData::Kills); }

int SetMaxAbilityCount(lua_State* state) { return SetGameDataInteger(state, &CPGameData::MaxAbilityCount); }

int SetPlayerMana(lua_State* state) { return SetGameDataInteger(state, &CPGameData::PlayerMana); }

int GetPlayerMana(lua_State* state) { return PushGameDataInteger(state, &CPGameData::PlayerMana); }

// The difficulty setting, kept with the other settings.
int SetDifficulty(lua_State* state) {
    g_Settings.cam_speed = ReadIntegerArg(state, 1);
    return 0;
}

int GetDifficulty(lua_State* state) { return PushFlag(state, g_Settings.cam_speed != 0); }

int SetDifficult(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) {
        data.Difficult = ReadFlagArg(state, 1);
        data.SetDifficult();
    });
}

// A number, 1 or 0, not a flag.
int GetDifficult(lua_State* state) {
    return PushFromService(state, GetGameData(), [](const CPGameData& data) { return data.Difficult ? 1 : 0; });
}

// A smaller medal is a better one; a worse one is not stored, nor is a
// number that is no medal.
int SetLevelMedal(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<size_t> index = LevelIndexArg(state, CPGameData::kMedalCount);
    const int32_t medal = ReadIntegerArg(state, 2);
    if (data != nullptr && index &&
        CheckNumber(static_cast<float>(medal), SaveSlot::kMedal, {"SetLevelMedal", {}, "medal", "the medal stays"})) {
        data->Medals[*index] = std::min(data->Medals[*index], medal);
    }
    return 0;
}

int GetLevelMedal(lua_State* state) {
    const CPGameData* const data = GetGameData();
    const std::optional<size_t> index = LevelIndex(ReadIntegerArg(state, 1), CPGameData::kMedalCount);
    return data == nullptr || !index ? 0 : PushNumber(state, data->Medals[*index]);
}

// A first result is stored and answers false; a later one is stored, and
// answers true, only when it matches or beats both moves and time. A result
// no save slot could keep (negative moves, a negative or endless time) is
// refused and answers false.
int SetLevelMovesAndTime(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<size_t> index = LevelIndexArg(state, CPGameData::kLevelRecordCount);
    if (data == nullptr || !index) {
        return 0;
    }
    LevelRecord& record = data->LevelRecords[*index];
    const LevelRecord offered{ReadFloatArg(state, 3), ReadIntegerArg(state, 2)};
    const NumberSource moves{"SetLevelMovesAndTime", {}, "moves", "the best result stays"};
    const NumberSource time{"SetLevelMovesAndTime", {}, "time", "the best result stays"};
    if (!CheckNumber(static_cast<float>(offered.BestMoves), SaveSlot::kBestMoves, moves) ||
        !CheckNumber(offered.BestTime, SaveSlot::kBestTime, time)) {
        return PushFlag(state, false);
    }
    if (record.BestMoves == 0) {
        record = offered;
        return PushFlag(state, false);
    }
    const bool matched = offered.BestMoves <= record.BestMoves && offered.BestTime <= record.BestTime;
    if (matched) {
        record = offered;
    }
    return PushFlag(state, matched);
}

// Best moves, then best time.
int GetLevelMovesAndTime(lua_State* state) {
    const CPGameData* const data = GetGameData();
    const std::optional<size_t> index = LevelIndex(ReadIntegerArg(state, 1), CPGameData::kLevelRecordCount);
    if (data == nullptr || !index) {
        return 0;
    }
    const LevelRecord& record = data->LevelRecords[*index];
    PushNumber(state, record.BestMoves);
    return 1 + PushNumber(state, record.BestTime);
}

int GetBestTimeAttack(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr || !LevelIndex(level->LevelNumber, kTimeAttackLevels)) {
        return 0;
    }
    return PushTimeSplit(state, TimeSplit::Of(kTimeAttackBest));
}

// The first round's time.
int GetTimeAttack(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr || data->Rounds.RoundTimes.empty()) {
        return 0;
    }
    return PushTimeSplit(state, TimeSplit::Of(data->Rounds.RoundTimes.front()));
}

// The smallest positive time of the rounds up to the current one.
int GetTimeBest(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    float best = kNoBestTime;
    const std::vector<float>& times = data->Rounds.RoundTimes;
    for (size_t round = 0; round < RoundsKnown(*data, data->Rounds.CurrentRound); ++round) {
        if (times[round] > 0.0f && times[round] < best) {
            best = times[round];
        }
    }
    return PushTimeSplit(state, TimeSplit::Of(best));
}

// Entry i is {name, "mm:ss:hh"}; an empty entry gives two empty texts.
int GetRecords(lua_State* state) {
    const CPGameData* const data = GetGameData();
    const std::optional<size_t> table = ScoreTableArg(state);
    if (data == nullptr || !table) {
        return 0;
    }
    lua_newtable(state);
    int32_t key = 0;
    for (const ScoreRecord& record : data->ScoreTables[*table]) {
        lua_pushnumber(state, ++key);
        lua_createtable(state, 2, 0);
        const bool empty = record.Name.empty();
        SetTableText(state, 1, record.Name);
        SetTableText(state, 2, empty ? std::string() : FormatRecordTime(record));
        lua_settable(state, -3);
    }
    return 1;
}

// Offers the profile's best round (the earliest of equal ones) to the table.
int CheckPlayerRecords(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<size_t> table = ScoreTableArg(state);
    const size_t rounds = data == nullptr ? 0 : RoundsKnown(*data, data->RoundsNumber);
    if (data == nullptr || !table || rounds == 0) {
        return 0;
    }
    const std::vector<float>& times = data->Rounds.RoundTimes;
    TimeSplit best = TimeSplit::Of(times.front());
    for (size_t round = 1; round < rounds; ++round) {
        const TimeSplit split = TimeSplit::Of(times[round]);
        if (IsEarlier(split, best)) {
            best = split;
        }
    }
    const ScoreRecord candidate{data->ProfileName, best.minutes, best.seconds, best.hundredths};
    return PushFlag(state, data->CheckPlayerRecords(static_cast<int32_t>(*table) + 1, candidate));
}

int SaveScore(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) { data.SaveScores(); });
}

// A key not in the table is entered with the empty text.
int GetString(lua_State* state) {
    const std::optional<std::string_view> key = ReadTextArg(state, 1);
    CPGameData* const data = GetGameData();
    if (!key || data == nullptr) {
        return 0;
    }
    PushText(state, data->GetString(std::string(*key)));
    return 1;
}

int IsInTable(lua_State* state) { return PushFlag(state, false); }

int GetScoreLine(lua_State* state) {
    PushText(state, std::string_view());
    return 1 + PushNumber(state, 0);
}

}  // namespace scriptfn
