/*
 * Checks CPGameData's defaults and its text readers: key~value lines read into Strings,
 * LoadStrings resetting progress before reading data/strings.txt, mission descriptions read into
 * CheckPoints and MissionSources, and ClearGameData resetting only per-race state. The readers
 * take a byte pointer and a length, so the helpers hand them a std::string's bytes without a
 * terminating zero. Results held in unordered maps are copied into std::map so comparisons and
 * failure output do not depend on hash order. Constructing a CPGameData makes it the instance
 * GetGameData returns.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/progress/PGameData.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    CPGameData data;
};

void ReadStrings(CPGameData& data, const std::string& text) {
    data.ReadStrings(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

void ReadMission(CPGameData& data, const std::string& text, const SourcePointMap* points) {
    data.ReadMissionInfo(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), points);
}

std::map<std::string, std::string> Sorted(const std::unordered_map<std::string, std::string>& table) {
    return {table.begin(), table.end()};
}

// Exact float comparison holds because every expected position comes from whole numbers.
void ExpectPosition(const plat::gfxx::D3DXVECTOR3& p, float x, float y, float z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

}  // namespace

TEST_F(GameDataTest, NewInstanceHoldsDefinedDefaultsAndPublishesItself) {
    EXPECT_EQ(GetGameData(), &data);
    EXPECT_EQ(data.CurrentMission, 1);
    EXPECT_EQ(data.RacesPassed, 1);
    EXPECT_EQ(data.Points, 1);
    EXPECT_EQ(data.CurrentSlot, -1);
    EXPECT_EQ(data.RoundsNumber, 1);
    EXPECT_EQ(data.DamageCoefficient, 1.0f);
    EXPECT_EQ(data.BonusCoefficient, 1.0f);
    EXPECT_EQ(data.TimeCoefficient, 1.0f);
    EXPECT_EQ(data.Money, 0.0f);
    EXPECT_FALSE(data.Difficult);
    EXPECT_FALSE(data.LevelStarted);
    EXPECT_EQ(data.Rounds.CurrentRound, 1);
    EXPECT_EQ(data.Rounds.RoundTimes, std::vector<float>(20, 0.0f));
    for (const auto& table : data.ScoreTables) {
        for (const ScoreRecord& row : table) {
            EXPECT_EQ(row.Name, "");
            // Empty rows start at 999 minutes, so any real time ranks above them.
            EXPECT_EQ(row.Minutes, 999);
            EXPECT_EQ(row.Seconds, 0);
            EXPECT_EQ(row.Hundredths, 0);
        }
    }
    for (int32_t medal : data.Medals) {
        EXPECT_EQ(medal, CPGameData::kNoMedal);
    }
    for (const LevelRecord& record : data.LevelRecords) {
        EXPECT_EQ(record.BestTime, 0.0f);
        EXPECT_EQ(record.BestMoves, 0);
    }
    EXPECT_EQ(data.EditedCar, CarInfo{});

    // The latest instance is published; its end clears the pointer.
    auto newer = std::make_unique<CPGameData>();
    EXPECT_EQ(GetGameData(), newer.get());
    newer.reset();
    // data is still alive, yet the pointer is null: ending the newest instance does not fall back
    // to an older one.
    EXPECT_EQ(GetGameData(), nullptr);
}

TEST_F(GameDataTest, StringLinesFollowTheReaderRules) {
    const struct {
        const char* name;
        std::string text;
        std::map<std::string, std::string> table;
    } cases[] = {
        {"three parts store the second", "a~b~c", {{"a", "b"}}},
        {"a line without a tilde stores an empty value", "lonely line", {{"lonely line", ""}}},
        {"the last line of a key wins", "k~1\nk~2\n", {{"k", "2"}}},
        {"comment lines are dropped whole", "// x~y\nk~v // note\n/* a~b\n*/\nreal~1", {{"real", "1"}}},
        {"a bracket line becomes a key", "[Menu]\n", {{"Menu", ""}}},
        {"quotes keep a tilde and a doubled quote", "t~\"a~b \"\"q\"\"\"", {{"t", "a~b \"q\""}}},
        {"keys and values are trimmed", "  key  ~\t value \r\n", {{"key", "value"}}},
        {"keys are case-sensitive", "K~1\nk~2", {{"K", "1"}, {"k", "2"}}},
    };
    for (const auto& c : cases) {
        // A fresh instance per case keeps entries from earlier cases out of the compared table.
        CPGameData fresh;
        ReadStrings(fresh, c.text);
        EXPECT_EQ(Sorted(fresh.Strings), c.table) << c.name;
    }
}

TEST_F(GameDataTest, LoadStringsResetsProgressThenReadsTheFile) {
    data.Medals[3] = 1;
    data.LevelRecords[29] = {12.5f, 40};
    data.Kills = 9;
    data.Strings["kept"] = "yes";
    LogCapture log;
    // Without data/strings.txt, LoadStrings still resets medals, level records and kills, logs the
    // missing file by name and leaves Strings as it was.
    data.LoadStrings();
    EXPECT_EQ(data.Medals[3], CPGameData::kNoMedal);
    EXPECT_EQ(data.LevelRecords[29].BestMoves, 0);
    EXPECT_EQ(data.Kills, 0);
    EXPECT_EQ(Sorted(data.Strings), (std::map<std::string, std::string>{{"kept", "yes"}}));
    EXPECT_TRUE(log.Contains("strings.txt"));

    WriteBytes("data/strings.txt", Bytes("menu_new_game~New game\nlvl_title_1~\"First steps\"\n"));
    // A second load adds to Strings: kept survives, and the quoted title is stored without its
    // quotes.
    data.LoadStrings();
    EXPECT_EQ(data.Strings["menu_new_game"], "New game");
    EXPECT_EQ(data.Strings["lvl_title_1"], "First steps");
    EXPECT_EQ(data.Strings["kept"], "yes");
}

TEST_F(GameDataTest, MissionLinesGiveCheckPointsAndSourcesByKey) {
    const SourcePointMap points = {{"p1", {1, 2, 3}}, {"p2", {4, 5, 6}}};
    // A stale key proves ReadMissionInfo empties MissionSources before reading.
    data.MissionSources["stale"].push_back({});
    LogCapture log;
    // Lines before "sources" are check points: value, three numbers, a type list, a fourth number
    // and a second type list. Lines after it are sources: point name, group key, enabled flag,
    // value and type list.
    ReadMission(data,
                "5.5 1 2 3 A,3;B,1 7 C,2\n"
                "1 0 0 0 X\n"
                "sources\n"
                "p1 left 1 2.5 E,1;F,2\n"
                "p2 left 00 1 E,1\n"
                "p1 left 0 0\n"
                "nowhere right 0 0 G,1\n",
                &points);

    ASSERT_EQ(data.CheckPoints.size(), 2u);
    const CheckPointRecord& first = data.CheckPoints[0];
    EXPECT_EQ(first.Value, 5.5f);
    EXPECT_EQ(first.Param1, 1);
    EXPECT_EQ(first.Param2, 2);
    EXPECT_EQ(first.Param3, 3);
    // Each weight extends a running range: A,3 covers 0 to 3 and B,1 covers 3 to 4.
    EXPECT_EQ(first.Types, (std::vector<WeightedName>{{"A", 0, 3}, {"B", 3, 4}}));
    EXPECT_EQ(first.Param4, 7);
    EXPECT_EQ(first.SecondTypes, (std::vector<WeightedName>{{"C", 0, 2}}));
    // An item without a weight covers nothing; missing tokens read as empty.
    EXPECT_EQ(data.CheckPoints[1].Types, (std::vector<WeightedName>{{"X", 0, 0}}));
    EXPECT_EQ(data.CheckPoints[1].Param4, 0);
    EXPECT_TRUE(data.CheckPoints[1].SecondTypes.empty());

    EXPECT_EQ(data.MissionSources.count("stale"), 0u);
    const auto& left = data.MissionSources.at("left");
    ASSERT_EQ(left.size(), 3u);
    ExpectPosition(left[0].Position, 1, 2, 3);
    EXPECT_TRUE(left[0].Enabled);
    EXPECT_EQ(left[0].Value, 2.5f);
    // E,1;F,2 gives E the range 0 to 1 and F the range 1 to 3.
    EXPECT_EQ(left[0].Types, (std::vector<WeightedName>{{"E", 0, 1}, {"F", 1, 3}}));
    ExpectPosition(left[1].Position, 4, 5, 6);
    EXPECT_TRUE(left[1].Enabled) << "only exactly \"0\" disables";
    EXPECT_FALSE(left[2].Enabled);

    const auto& right = data.MissionSources.at("right");
    ASSERT_EQ(right.size(), 1u);
    // An unknown point still adds its source, at the origin, and logs the name.
    ExpectPosition(right[0].Position, 0, 0, 0);
    EXPECT_TRUE(log.Contains("unknown point nowhere"));
}

TEST_F(GameDataTest, MissionWithoutSourcesLineOrLevelStillEmptiesTheSources) {
    data.MissionSources["stale"].push_back({});
    // With no points map and no sources line, the check point is read and the sources are still
    // emptied.
    ReadMission(data, "1 2 3 4\n", nullptr);
    EXPECT_EQ(data.CheckPoints.size(), 1u);
    EXPECT_TRUE(data.MissionSources.empty());

    LogCapture log;
    ReadMission(data, "sources\np1 key 1 1\n", nullptr);
    // CheckPoints is rebuilt on each read, so a text with only sources leaves it empty; without a
    // points map the source sits at the origin.
    EXPECT_TRUE(data.CheckPoints.empty());
    ExpectPosition(data.MissionSources.at("key").at(0).Position, 0, 0, 0);
}

TEST_F(GameDataTest, MissionFileIsReadFromTheLevelsFolder) {
    // LoadMissionInfo reads data/levels/<name>; this file gives one check point and one source
    // group.
    WriteBytes("data/levels/race1", Bytes("2 0 0 0\nsources\np key 1 1\n"));
    data.LoadMissionInfo("race1", nullptr);
    EXPECT_EQ(data.CheckPoints.size(), 1u);
    EXPECT_EQ(data.MissionSources.size(), 1u);

    // A missing description empties the check points and keeps the sources.
    LogCapture log;
    data.LoadMissionInfo("race2", nullptr);
    // This load fails as well, as the empty CheckPoints below shows; only the race2 failure is
    // checked in the log.
    data.LoadMissionInfo("..\\..\\race1", nullptr);
    EXPECT_TRUE(data.CheckPoints.empty());
    EXPECT_EQ(data.MissionSources.size(), 1u);
    EXPECT_TRUE(log.Contains("Cannot load mission race2"));
}

TEST_F(GameDataTest, ClearGameDataResetsOnlyThePerRaceState) {
    data.Rounds.CurrentRound = 4;
    data.Rounds.RoundTimes = {1.0f, 2.0f};
    data.ModelValues["car"] = {1.0f, 2.0f};
    CPRefPtr<CPGameObject> bonus = new CPGameObject(CPGameObject::KindMesh, "bonus");
    data.Bonuses.push_back({bonus, 5});
    data.BonusCount = 1;
    data.Money = 250.0f;
    data.Medals[0] = 1;

    // Rounds go back to round 1 with 20 zero times, model values and bonuses are emptied and
    // BonusCount returns to 0, while money and medals carry over.
    data.ClearGameData();
    EXPECT_EQ(data.Rounds.CurrentRound, 1);
    EXPECT_EQ(data.Rounds.RoundTimes, std::vector<float>(20, 0.0f));
    EXPECT_TRUE(data.ModelValues.empty());
    EXPECT_TRUE(data.Bonuses.empty());
    EXPECT_EQ(data.BonusCount, 0);
    EXPECT_EQ(bonus->GetRefCount(), 1) << "the list let go of its reference";
    EXPECT_EQ(data.Money, 250.0f);
    EXPECT_EQ(data.Medals[0], 1);
}
