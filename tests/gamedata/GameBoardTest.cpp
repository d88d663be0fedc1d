// The board as the play screen shows it, on the smallest and the largest
// screen the options offer: while each level is looked at and played
// through with its solution, on its own rules and its own camera, every
// tile that rests on the board shows on the screen, clear of the play
// screen's panels and hint, and of the notice of a failed save, where the
// game's interface files put them at that size.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "HeadlessPlay.h"
#include "PlayScreen.h"
#include "ShippedSolution.h"
#include "core/PFileReader.h"
#include "game/puzzle/LevelFile.h"

namespace gamedata {
namespace {

struct BoardScreen {
    int level;
    int width;
    int height;
};

std::string Name(const BoardScreen& c) {
    return "level" + std::to_string(c.level) + "_at_" + std::to_string(c.width) + "x" + std::to_string(c.height);
}

void PrintTo(const BoardScreen& c, std::ostream* out) { *out << Name(c); }

std::vector<BoardScreen> EveryLevelAtTheSmallestAndLargestScreen() {
    std::vector<BoardScreen> cases;
    for (const auto& [width, height] : kSmallestAndLargestScreens) {
        for (int level = 1; level <= 12; ++level) {
            cases.push_back({level, width, height});
        }
    }
    return cases;
}

class GameBoardOnScreen : public ::testing::TestWithParam<BoardScreen> {
protected:
    GameScreenOfSize screen_{GetParam().width, GetParam().height};
};

TEST_P(GameBoardOnScreen, EveryTileShowsClearOfThePanelsWhileTheLevelIsPlayed) {
    CPRefPtr<CPInterface> hud(new CPInterface);
    hud->Load("hud", 0);
    std::vector<ScreenRect> covered = CoveredRects(*hud);
    ASSERT_FALSE(covered.empty());
    // A save that fails as a level begins is told in the play screen's
    // place of the notice.
    CPRefPtr<CPInterface> notice(new CPInterface);
    notice->Load("notice", 0);
    const CPWindow& told = *notice->GetWindows().at("nt_hud");
    covered.push_back({"the notice", told.GetX(), told.GetY(), told.GetX() + told.GetVertices()[2].x,
                       told.GetY() + told.GetVertices()[2].y});
    std::set<std::string> hidden;
    HeadlessPlay play;
    // Long enough for the camera to settle on the board.
    play.LookFirst(10.0f);
    play.Watch([&](const CPLevel& level) {
        if (level.OpeningDone) {
            const std::vector<std::string> now = HiddenTiles(level, covered, GetParam().width, GetParam().height);
            hidden.insert(now.begin(), now.end());
        }
    });
    EXPECT_TRUE(play.Won("level" + std::to_string(GetParam().level), Solution(GetParam().level)));
    EXPECT_TRUE(hidden.empty()) << ::testing::PrintToString(hidden);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GameBoardOnScreen, ::testing::ValuesIn(EveryLevelAtTheSmallestAndLargestScreen()),
                         [](const ::testing::TestParamInfo<BoardScreen>& info) { return Name(info.param); });

}  // namespace
}  // namespace gamedata
