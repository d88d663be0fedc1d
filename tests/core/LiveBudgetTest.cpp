// A budget of 100 things that each live a number of passes, recounted at
// the end of every pass as their owner does: what ended gives its room back,
// and refusals are logged once an episode.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/LiveBudget.h"

namespace {

constexpr int32_t kMost = 100;

// Things asked for in one pass, each living that many passes.
struct Asks {
    int pass;
    int count;
    int life;
};

struct EpisodeCase {
    std::string name;
    std::vector<Asks> asks;
    // Asks repeated every so many passes from their pass on; 0 for once.
    int every;
    int passes;
    int lines;
    int takenAtLeast;
};

void PrintTo(const EpisodeCase& c, std::ostream* out) { *out << c.name; }

class LiveBudgetEpisodes : public ::testing::TestWithParam<EpisodeCase> {};

bool AsksIn(const Asks& asks, int every, int pass) {
    return pass == asks.pass || (every > 0 && pass > asks.pass && (pass - asks.pass) % every == 0);
}

TEST_P(LiveBudgetEpisodes, LogOnceAnEpisode) {
    const EpisodeCase& c = GetParam();
    LiveBudget budget(kMost);
    std::vector<int> lives;
    int lines = 0;
    int taken = 0;
    for (int pass = 0; pass < c.passes; ++pass) {
        for (const Asks& asks : c.asks) {
            for (int i = 0; AsksIn(asks, c.every, pass) && i < asks.count; ++i) {
                if (budget.Take(1, [&] { ++lines; })) {
                    lives.push_back(asks.life);
                    ++taken;
                }
            }
        }
        std::vector<int> living;
        for (const int life : lives) {
            if (life > 1) {
                living.push_back(life - 1);
            }
        }
        lives = living;
        budget.Recount(static_cast<int32_t>(lives.size()));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_GE(taken, c.takenAtLeast);
}

INSTANTIATE_TEST_SUITE_P(
    Budget, LiveBudgetEpisodes,
    ::testing::Values(
        EpisodeCase{"NeverFull", {{0, 10, 5}}, 1, 100, 0, 1000},
        // Each fire ends under a quarter of the budget; fires are refused
        // again and again while the budget stays held full.
        EpisodeCase{"HeldFullWhileAskedEveryFifthPass", {{0, 24, 30}}, 5, 600, 1, 10 * kMost},
        EpisodeCase{"EmptiedOutAndFilledAgain", {{0, 150, 10}, {50, 150, 10}}, 0, 100, 2, 2 * kMost},
        EpisodeCase{"AQuarterEndedEndsTheEpisode", {{0, 75, 10}, {0, 26, 3}, {5, 26, 10}}, 0, 10, 2, 125},
        EpisodeCase{"FewerThanAQuarterEndedKeepsIt", {{0, 76, 10}, {0, 25, 3}, {5, 25, 10}}, 0, 10, 1, 124}),
    [](const ::testing::TestParamInfo<EpisodeCase>& info) { return info.param.name; });

TEST(LiveBudget, ClearingGivesEveryRoomBackAndEndsTheEpisode) {
    LiveBudget budget(kMost);
    int lines = 0;
    const auto log = [&] { ++lines; };
    EXPECT_TRUE(budget.Take(kMost, log));
    EXPECT_FALSE(budget.Take(1, log));
    budget.Clear();
    EXPECT_TRUE(budget.Take(kMost, log));
    EXPECT_FALSE(budget.Take(1, log));
    EXPECT_EQ(lines, 2);
}

}  // namespace
