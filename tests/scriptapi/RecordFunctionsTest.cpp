/*
 * Checks the script functions over saved progress: counters, difficulty, medals, level bests,
 * round times, score tables, strings and the score file. Each test gets a fresh CPGameData and a
 * scratch folder, and the probes' effects are read back from that data, from the settings, or from
 * the files written there. Parameterised cases pair setters with getters and compare an offered
 * level result with the stored best. TearDown resets the settings and collects garbage, so a
 * setting changed by one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/PathResolver.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

class RecordFunctionsTest : public ::testing::Test {
protected:
    void TearDown() override {
        ResetSettings();
        CollectGarbage();
    }

    ScratchFolder folder;
    CPGameData data;
};

// A setter and its getter over one member of the game data.
struct CounterCase {
    // The member pointer lets one test body read whichever field a case names.
    const char* setter;
    const char* getter;
    int32_t CPGameData::*member;
};

void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.setter; }

class CounterTest : public RecordFunctionsTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTest, SetterAndGetterShareTheMember) {
    const CounterCase& c = GetParam();
    // The text '7.9' is taken as a number and truncated, so both the getter and the field read 7.
    EXPECT_EQ(ProbeResult(std::string(c.setter) + "('7.9') result = " + c.getter + "()"), "7");
    EXPECT_EQ(data.*c.member, 7);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterTest,
                         ::testing::Values(CounterCase{"SetNumRacesPassed", "GetNumRacesPassed", &CPGameData::RacesPassed},
                                           CounterCase{"SetPoints", "GetPoints", &CPGameData::Points},
                                           CounterCase{"SetKills", "GetScore", &CPGameData::Kills},
                                           CounterCase{"SetPlayerMana", "GetPlayerMana", &CPGameData::PlayerMana}),
                         [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.setter); });

TEST_F(RecordFunctionsTest, MaxAbilityCountIsStored) {
    ProbeResult("SetMaxAbilityCount(3)");
    EXPECT_EQ(data.MaxAbilityCount, 3);
}

TEST_F(RecordFunctionsTest, DifficultyIsASettingAndDifficultAFlagOfTheGameData) {
    // Before anything is set, GetDifficulty gives the boolean false and GetDifficult the number 0.
    EXPECT_EQ(ProbeResult("result = type(GetDifficulty()) .. tostring(GetDifficulty()) .. type(GetDifficult()) .. "
                         "GetDifficult()"),
              "booleanfalsenumber0");
    // The coefficient file is written into the scratch folder with CRLF line ends, before
    // SetDifficult(false) needs to read it.
    WriteBytes("data/coeff.dat", Bytes("0\r\n2\r\n3\r\n4\r\n"));
    EXPECT_EQ(ProbeResult("SetDifficulty(2) SetDifficult(true) result = tostring(GetDifficulty()) .. GetDifficult()"),
              "true1");
    EXPECT_EQ(g_Settings.cam_speed, 2);
    // While the hard flag is on, the file is not used and the coefficients are 1.
    EXPECT_FLOAT_EQ(data.TimeCoefficient, 1.0f) << "hard: all coefficients 1";
    ProbeResult("SetDifficult(false)");
    EXPECT_FLOAT_EQ(data.DamageCoefficient, 2.0f) << "read from the coefficient file";
    EXPECT_FLOAT_EQ(data.TimeCoefficient, 4.0f);
}

TEST_F(RecordFunctionsTest, AMedalIsKeptOnlyWhenBetter) {
    // A lower medal is better, so 2, then 3, then 1 reads 2, 2, 1. An unset level reads 4. Levels
    // 0 and 17 are out of range and answer nothing, and 0.5 never reaches level 1's slot,
    // Medals[0].
    EXPECT_EQ(ProbeResult(R"(
local seen = {}
for _, medal in ipairs({2, 3, 1}) do
  SetLevelMedal(16, medal)
  table.insert(seen, GetLevelMedal(16))
end
SetLevelMedal(0, 1) SetLevelMedal(17, 1) SetLevelMedal(0.5, 1)
result = table.concat(seen, ",") .. "|" .. GetLevelMedal(1) .. "|" .. select('#', GetLevelMedal(0)) ..
         select('#', GetLevelMedal(17)))"),
              "2,2,1|4|00");
    EXPECT_EQ(data.Medals[0], CPGameData::kNoMedal);
}

// A level's stored best result, a result offered for it, and what follows.
struct ResultCase {
    const char* name;
    // LevelRecord is initialised as {time, moves}, so {40.0f, 20} means 20 moves in 40 seconds.
    LevelRecord stored;
    int32_t moves;
    float time;
    const char* answer;
    LevelRecord kept;
};

void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class LevelResultTest : public RecordFunctionsTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LevelResultTest, BothMovesAndTimeMustHold) {
    const ResultCase& c = GetParam();
    data.LevelRecords[29] = c.stored;
    // Level 30.5 truncates to 30, which is slot 29. The answer is true only when the moves and the
    // time are both no worse than the stored ones. A zero record is filled in, but its first
    // result still answers false.
    EXPECT_EQ(ProbeResult("result = tostring(SetLevelMovesAndTime(30.5, " + std::to_string(c.moves) + ", " +
                         std::to_string(c.time) + "))"),
              c.answer);
    EXPECT_EQ(data.LevelRecords[29].BestMoves, c.kept.BestMoves);
    EXPECT_FLOAT_EQ(data.LevelRecords[29].BestTime, c.kept.BestTime);
}

INSTANTIATE_TEST_SUITE_P(
    Results, LevelResultTest,
    ::testing::Values(ResultCase{"FirstResultIsStoredButNotABest", {0.0f, 0}, 20, 50.0f, "false", {50.0f, 20}},
                      ResultCase{"FewerMovesButSlowerIsRefused", {40.0f, 20}, 18, 45.0f, "false", {40.0f, 20}},
                      ResultCase{"FasterButMoreMovesIsRefused", {40.0f, 20}, 22, 30.0f, "false", {40.0f, 20}},
                      ResultCase{"EqualMatches", {40.0f, 20}, 20, 40.0f, "true", {40.0f, 20}},
                      ResultCase{"BetterInBothIsStored", {40.0f, 20}, 19, 39.5f, "true", {39.5f, 19}}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(RecordFunctionsTest, LevelResultsAreReadMovesFirst) {
    data.LevelRecords[0] = {10.5f, 5};
    // Slot 0 is level 1, and the answer gives moves before time.
    EXPECT_EQ(ProbeResult("result = table.concat({GetLevelMovesAndTime(1)}, ',')"), "5,10.5");
}

TEST_F(RecordFunctionsTest, LevelsOutsideTheTableAnswerNothing) {
    data.LevelRecords[0] = {10.0f, 5};
    // 31 and 0.9 (0 after truncation) fall outside levels 1 to 30. Nothing is returned, and slot 0
    // keeps its 5 moves.
    EXPECT_EQ(ProbeResult("result = select('#', SetLevelMovesAndTime(31, 1, 1)) .. "
                         "select('#', SetLevelMovesAndTime(0.9, 1, 1)) .. select('#', GetLevelMovesAndTime(0)) .. "
                         "select('#', GetLevelMovesAndTime(31))"),
              "0000");
    EXPECT_EQ(data.LevelRecords[0].BestMoves, 5);
}

TEST_F(RecordFunctionsTest, RoundTimesAreSplit) {
    // Times read as minutes:seconds:hundredths.
    EXPECT_EQ(ProbeResult("result = table.concat({GetTimeBest()}, ':')"), "1666:40:0") << "no round time";
    data.Rounds.RoundTimes[0] = 75.5f;
    data.Rounds.RoundTimes[1] = 61.25f;
    data.Rounds.RoundTimes[2] = 12.0f;
    data.Rounds.CurrentRound = 2;
    // With CurrentRound 2, only 75.5 and 61.25 count, so the best is 61.25 = 1:1:25. GetTimeAttack
    // reads 75.5 as 1:15:50.
    EXPECT_EQ(ProbeResult("result = table.concat({GetTimeBest()}, ':') .. '|' .. table.concat({GetTimeAttack()}, ':')"),
              "1:1:25|1:15:50")
        << "the third round is not reached yet";
    data.Rounds.CurrentRound = 1000;
    // A current round beyond the table lets the third round count, so its 12.0 becomes the best.
    EXPECT_EQ(ProbeResult("result = table.concat({GetTimeBest()}, ':')"), "0:12:0");
}

TEST_F(RecordFunctionsTest, TimeAttackNeedsALevelOfTheTable) {
    EXPECT_EQ(ProbeResult("result = select('#', GetBestTimeAttack())"), "0");
    // The results show the function reads this newly made level: level 15 answers 0:0:0 and level
    // 16 answers nothing.
    CPLevel level;
    level.LevelNumber = 15;
    EXPECT_EQ(ProbeResult("result = table.concat({GetBestTimeAttack()}, ':')"), "0:0:0");
    level.LevelNumber = 16;
    EXPECT_EQ(ProbeResult("result = select('#', GetBestTimeAttack())"), "0");
}

TEST_F(RecordFunctionsTest, RecordsListEveryEntryOfATable) {
    data.ScoreTables[2][0] = {"Ann", 1, 2, 3};
    // Table 3 is ScoreTables[2] and lists all 7 rows. Minutes, seconds and hundredths are padded
    // to two digits, an empty row gives an empty name and time, and tables 0 and 7 answer nothing.
    EXPECT_EQ(ProbeResult(R"(
local rows = GetRecords(3)
result = #rows .. "|" .. rows[1][1] .. "=" .. rows[1][2] .. "|" .. rows[2][1] .. "=" .. rows[2][2] .. "|" ..
         select('#', GetRecords(0)) .. select('#', GetRecords(7)))"),
              "7|Ann=01:02:03|=|00");
}

TEST_F(RecordFunctionsTest, CheckPlayerRecordsOffersTheBestRound) {
    data.ProfileName = "Bea";
    data.ScoreTables[0][0] = {"Ann", 0, 50, 0};
    data.ScoreTables[0][1] = {"Cid", 2, 0, 0};
    data.RoundsNumber = 3;
    // RoundsNumber is 3, so the fourth time, 10.0, is ignored and the best is 65.5 = 1:05.50. That
    // ranks between Ann's 0:50 and Cid's 2:00, so Cid moves down to row 2.
    data.Rounds.RoundTimes = {80.0f, 65.5f, 70.0f, 10.0f};
    EXPECT_EQ(ProbeResult("result = tostring(CheckPlayerRecords(1)) .. select('#', CheckPlayerRecords(7))"), "true0");
    const ScoreRecord& entered = data.ScoreTables[0][1];
    EXPECT_EQ(entered.Name, "Bea");
    EXPECT_EQ(entered.Minutes, 1) << "round 2, not the fourth round beyond the rounds number";
    EXPECT_EQ(entered.Seconds, 5);
    EXPECT_EQ(entered.Hundredths, 50);
    EXPECT_EQ(data.ScoreTables[0][2].Name, "Cid");
}

TEST_F(RecordFunctionsTest, SaveScoreWritesTheScoreFile) {
    ProbeResult("SaveScore()");
    // The path is resolved the way the game resolves it, which here lands in the scratch folder.
    EXPECT_FALSE(ReadBytes(ResolveReadPath("Data\\scores.dat")).empty());
}

// A NaN handed to AddScore comes back as the 0 it adds; the score, and the
// score file saved after it, are what they were.
TEST_F(RecordFunctionsTest, AddScoreOfNaNAddsNothing) {
    ProbeResult("SetKills(3) SaveScore()");
    const std::vector<uint8_t> before = ReadBytes(ResolveReadPath("Data\\scores.dat"));
    // Both the NaN and the text 'nan' add 0, so the score stays 3, and the file saved after them
    // is byte for byte the one saved before.
    EXPECT_EQ(ProbeResult("local score = GetScore() + AddScore(0/0) + AddScore('nan')\n"
                          "result = score .. ',' .. AddScore(0/0) .. ',' .. GetScore() SaveScore()"),
              "3,0,3");
    EXPECT_EQ(ReadBytes(ResolveReadPath("Data\\scores.dat")), before);
}

TEST_F(RecordFunctionsTest, AMissingStringIsEnteredEmpty) {
    data.Strings["hello"] = "Hi";
    // A missing key gives "" and is inserted, so the second lookup finds that entry. A table
    // argument returns nothing without killing the probe.
    EXPECT_EQ(ProbeResult("result = GetString('hello') .. '|' .. GetString('none') .. '|' .. GetString('none') .. "
                         "'|' .. select('#', GetString({}))"),
              "Hi|||0");
    EXPECT_EQ(data.Strings.count("none"), 1u);
}

TEST_F(RecordFunctionsTest, ScoreLinesKeepNothing) {
    // Score lines are neither stored nor found: GetScoreLine gives "" and 0. AddScore(5) returns
    // 5, yet GetScore stays 0, so the tail reads "50".
    EXPECT_EQ(ProbeResult("SetScoreLine('a', 1, 2) result = tostring(IsInTable(5)) .. '|' .. "
                         "table.concat({GetScoreLine(1)}, ',') .. '|' .. AddScore(5) .. GetScore()"),
              "false|,0|50");
}

}  // namespace
