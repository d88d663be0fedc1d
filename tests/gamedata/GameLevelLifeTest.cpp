// The game started on its own data, with every service it starts (the
// physics service among them), and a main script that only lets the passes
// go by: a level loaded and started as the game's scripts do it, played a
// few passes, stopped and deleted gives back all it made. Each count is
// read once the renderer's queue has forgotten what the level drew, which
// it keeps for a few frames after the last that draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "Render/PQueueRecord.h"
#include "scene/PPhysics.h"
#include "support/RefusalSweep.h"
#include "support/ScriptRun.h"

namespace gamedata {
namespace {

constexpr int kPlayPasses = 5;
// A record of the queue goes in the first frame that finds it stale, the
// buckets of a layer before the layer itself.
constexpr int kForgetPasses = 3 * (CPQueueRecord::kStaleFrames + 1);
// Rounds of level 1 before the first count fill what the process keeps
// for good: the driver's programs for the drawing states the levels use,
// its screen-sized copy for the glow, the lists of the renderer and the
// kernel grown once, and the renderer's ring of four vertex buffers, each
// of which makes its copy of the indices the first time a frame writes
// into it (a level's frames move on to a slot of their own).
constexpr int kWarmUpRounds = 5;
constexpr uint64_t kPassLimit = 20000;

std::vector<std::string> Repeated(const std::string& level, int times) { return std::vector<std::string>(times, level); }

std::vector<std::string> EveryShippedLevel() {
    std::vector<std::string> levels;
    for (int number = 1; number <= 12; ++number) {
        levels.push_back("level" + std::to_string(number));
    }
    return levels;
}

// Runs in the game's passes, as one step of the driver: before each round
// and after the last the live counts are read; a round loads the level and
// starts it, plays it, stops and deletes it, then lets frames go by.
class LevelRounds {
public:
    explicit LevelRounds(std::vector<std::string> levels) : levels_(std::move(levels)) {
        counts_.reserve(levels_.size() + 1);
    }

    // True once every round has run and been counted.
    bool Pass() {
        if (stage_ == Stage::Count) {
            return CountAndBegin();
        }
        if (++passes_ < (stage_ == Stage::Play ? kPlayPasses : kForgetPasses)) {
            return false;
        }
        passes_ = 0;
        if (stage_ == Stage::Play) {
            RunProbe("StopLevel() DeleteLevel()");
            stage_ = Stage::Forget;
            return false;
        }
        stage_ = Stage::Count;
        return CountAndBegin();
    }

    const std::vector<refusal::LiveCounts>& Counts() const { return counts_; }
    bool HadPhysics() const { return hadPhysics_; }

private:
    enum class Stage { Count, Play, Forget };

    bool CountAndBegin() {
        hadPhysics_ = hadPhysics_ || GetPhysics() != nullptr;
        counts_.push_back(refusal::CountLive());
        if (counts_.size() > levels_.size()) {
            return true;
        }
        const std::string& level = levels_[counts_.size() - 1];
        RunProbe("if not InitLevel('" + level + "', false, false) then error('" + level + " did not load') end\n"
                 "StartLevel()");
        stage_ = Stage::Play;
        return false;
    }

    std::vector<std::string> levels_;
    std::vector<refusal::LiveCounts> counts_;
    Stage stage_ = Stage::Count;
    int passes_ = 0;
    bool hadPhysics_ = false;
};

struct RoundsCase {
    const char* name;
    std::vector<std::string> levels;
};

void PrintTo(const RoundsCase& c, std::ostream* out) { *out << c.name; }

class GameLevelLife : public ::testing::TestWithParam<RoundsCase> {};

TEST_P(GameLevelLife, ALevelDeletedGivesBackAllItMade) {
    GameFolder folder("while true do Update() end\n");
    std::vector<std::string> levels = Repeated("level1", kWarmUpRounds);
    levels.insert(levels.end(), GetParam().levels.begin(), GetParam().levels.end());
    LevelRounds rounds(levels);
    GameDriver driver(kPassLimit);
    driver.Then([&rounds] { return rounds.Pass(); });
    driver.Run();

    ASSERT_TRUE(driver.Finished());
    EXPECT_TRUE(rounds.HadPhysics());
    const refusal::LiveCounts& warm = rounds.Counts()[kWarmUpRounds];
    for (size_t round = kWarmUpRounds; round < levels.size(); ++round) {
        const refusal::LiveCounts& after = rounds.Counts()[round + 1];
        EXPECT_TRUE(after == warm) << "round " << round - kWarmUpRounds + 1 << " (" << levels[round]
                                   << ") left " << refusal::Difference(warm, after);
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, GameLevelLife,
                         ::testing::Values(RoundsCase{"OneLevelTenTimes", Repeated("level1", 10)},
                                           RoundsCase{"EveryShippedLevelOnce", EveryShippedLevel()}),
                         [](const ::testing::TestParamInfo<RoundsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gamedata
