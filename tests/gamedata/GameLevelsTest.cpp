// The game's own levels: each level file is what the level tool writes from
// its description, passes the level checks without a warning, is solved by
// the solver in its par moves, and the solution's keys, held one roll at a
// time, win it through the level's own play. Every switch is needed, and the
// levels grow harder but for a rest where a new rule comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "HeadlessPlay.h"
#include "core/FrameValues.h"
#include "core/PFileReader.h"
#include "core/PRefObject.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelCheck.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelFixture.h"
#include "game/puzzle/LevelReview.h"
#include "game/puzzle/LevelSolver.h"
#include "game/puzzle/PLevel.h"
#include "support/KeptShadowMatrix.h"
#include "support/LogCapture.h"

namespace gamedata {
namespace {

constexpr int kLevelCount = 12;

std::string Name(int number) { return "level" + std::to_string(number); }

LevelFileData ReadGameLevel(const std::string& name) {
    const std::filesystem::path path = SourceData() / "levels" / (name + ".lvl");
    CPFileReader reader(path.string(), ReadBytes(path));
    LevelFileData data;
    EXPECT_TRUE(ReadLevelFile(reader, data)) << path;
    return data;
}

LevelDescription ReadDescription(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadBytes(SourceData() / "levels" / (name + ".txt"));
    LevelDescription description;
    std::string error;
    EXPECT_TRUE(ParseLevelDescription(std::string(bytes.begin(), bytes.end()), description, error)) << error;
    return description;
}

// The par moves of the game's string table.
int Par(int number) {
    GameFolder folder;
    CPGameData data;
    data.LoadStrings();
    return std::stoi(data.Strings["level_par_" + std::to_string(number)]);
}

class GameLevels : public ::testing::TestWithParam<int> {
protected:
    LogCapture log_;
};

TEST_P(GameLevels, FileIsWhatTheToolWritesFromItsDescription) {
    const std::vector<uint8_t> written = WriteLevelFile(BuildLevelFile(ReadDescription(Name(GetParam()))));
    EXPECT_EQ(ReadBytes(SourceData() / "levels" / (Name(GetParam()) + ".lvl")), written);
}

TEST_P(GameLevels, PassesTheChecksWithoutAWarning) {
    for (const LevelIssue& issue : CheckLevelRecords(ReadGameLevel(Name(GetParam())))) {
        ADD_FAILURE() << issue.Text;
    }
}

TEST_P(GameLevels, TheSolversSolutionInParMovesWinsIt) {
    const int par = Par(GetParam());
    const LevelSolution solution = LevelSolver().Solve(ReadGameLevel(Name(GetParam())));
    ASSERT_TRUE(solution.Solved);
    EXPECT_EQ(static_cast<int>(solution.Moves.size()), par);

    GameFolder folder;
    HeadlessPlay play;
    EXPECT_TRUE(play.Won(Name(GetParam()), solution.Moves));
    EXPECT_EQ(play.Moves(), par);
}

TEST_P(GameLevels, EverySwitchChangesTheWinningPlay) {
    const LevelFileData data = ReadGameLevel(Name(GetParam()));
    for (const IdleSwitch& idle : FindIdleSwitches(data, LevelSolver().Solve(data).Moves)) {
        ADD_FAILURE() << idle.Text << " at (" << idle.X << ", " << idle.Y << ") changes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GameLevels, ::testing::Range(1, kLevelCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return Name(info.param); });

// Each kind of tile is taught by some level, and the levels are all listed.
TEST(GameLevelSet, UsesEveryTileKindAndNamesEveryLevel) {
    std::set<std::string> kinds;
    for (int number = 1; number <= kLevelCount; ++number) {
        for (const LevelObjectRecord& record : ReadGameLevel(Name(number)).Objects) {
            const std::string text = TileTextOfRecord(record.Name);
            kinds.insert(text.substr(0, text.find(',')));
        }
    }
    for (const char* kind : {"plate", "strong", "weak", "finish", "ring", "ringdouble", "ringoff", "teleenter",
                             "teleexit", "doorxplus", "doorxminus", "dooryplus", "dooryminus"}) {
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    }
    GameFolder folder;
    CPGameData data;
    data.LoadStrings();
    EXPECT_EQ(data.Strings["level_count"], std::to_string(kLevelCount));
    for (int number = 1; number <= kLevelCount; ++number) {
        EXPECT_FALSE(data.Strings["level_name_" + std::to_string(number)].empty()) << number;
    }
    EXPECT_FALSE(std::filesystem::exists(SourceData() / "levels" / (Name(kLevelCount + 1) + ".lvl")));
}

// How hard a level is: the states the solver visits and the share of a
// careful random player's tries that win.
struct Difficulty {
    size_t states = 0;
    double carefulWins = 0.0;
};

// The tile kinds a level holds, doors and weak tiles read as what they do.
std::set<std::string> Rules(const LevelFileData& data) {
    std::set<std::string> rules;
    for (const LevelObjectRecord& record : data.Objects) {
        std::string kind = TileTextOfRecord(record.Name);
        kind = kind.substr(0, kind.find(','));
        rules.insert(kind.rfind("door", 0) == 0 ? "door" : kind == "weak" ? "plate" : kind);
    }
    return rules;
}

// A level that brings no new rule is harder than the one before it by both
// measures; one that does may be easier, a rest while the rule is learnt.
// The last level is the hardest.
TEST(GameLevelSet, GrowsHarderButWhereANewRuleComesIn) {
    constexpr size_t kTries = 2000;
    std::set<std::string> known;
    std::vector<Difficulty> levels;
    for (int number = 1; number <= kLevelCount; ++number) {
        const LevelFileData data = ReadGameLevel(Name(number));
        const std::set<std::string> rules = Rules(data);
        const bool bringsARule = !std::includes(known.begin(), known.end(), rules.begin(), rules.end());
        known.insert(rules.begin(), rules.end());
        levels.push_back({LevelSolver().Solve(data).StatesSeen,
                          static_cast<double>(CarefulRandomWins(data, kTries, 1)) / kTries});
        if (number > 1 && !bringsARule) {
            const Difficulty& before = levels[levels.size() - 2];
            EXPECT_GT(levels.back().states, before.states) << Name(number);
            EXPECT_LT(levels.back().carefulWins, before.carefulWins) << Name(number);
        }
    }
    for (int number = 1; number < kLevelCount; ++number) {
        EXPECT_LT(levels[number - 1].states, levels.back().states) << Name(number);
        EXPECT_GT(levels[number - 1].carefulWins, levels.back().carefulWins) << Name(number);
    }
}

}  // namespace
}  // namespace gamedata
