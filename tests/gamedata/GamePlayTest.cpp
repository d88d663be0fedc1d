// The whole game, played as a person plays it, from the data the build
// packed: the real program starts on its main menu, a new game is started
// from the keyboard with a typed name, levels 1 to 3 are rolled through with
// the solver's solutions on the arrow keys, each ending on the win screen and
// the path view leading to the next, and Quit in the main menu ends the
// program with the save slot written. BF_SCREENSHOT_DIR set in the
// environment keeps a picture of the main menu and of level 2 in play there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "Render/PRender.h"
#include "Render/PixelReference.h"
#include "core/PFileReader.h"
#include "game/LevelFile.h"
#include "game/LevelSolver.h"
#include "game/PLevel.h"
#include "scriptapi/SaveSlot.h"
#include "support/KeptShadowMatrix.h"

namespace gamedata {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLevels = 3;
constexpr uint64_t kPassLimit = 60000;

std::vector<LevelMove> Solution(int number) {
    const std::filesystem::path path = SourceData() / "levels" / ("level" + std::to_string(number) + ".lvl");
    CPFileReader reader(path.string(), ReadBytes(path));
    LevelFileData data;
    EXPECT_TRUE(ReadLevelFile(reader, data));
    return LevelSolver().Solve(data).Moves;
}

SDL_Scancode KeyOf(LevelMove move) {
    switch (move) {
        case LevelMove::Left: return SDL_SCANCODE_LEFT;
        case LevelMove::Right: return SDL_SCANCODE_RIGHT;
        case LevelMove::Up: return SDL_SCANCODE_UP;
        case LevelMove::Down: break;
    }
    return SDL_SCANCODE_DOWN;
}

// The level of that number in play, its block at rest and nothing moving.
bool Resting(int number) {
    const CPLevel* level = GetLevel();
    return level != nullptr && level->LevelNumber == number && level->PlayClockRunning && level->OpeningDone &&
           level->BlockAtRest && !level->DroppingIn && level->AnimatingCells.empty();
}

// A step: the arrow key is held until the roll has begun, so it rolls once
// however long a pass takes.
GameDriver::Step Roll(LevelMove move) {
    auto movesBefore = std::make_shared<int32_t>(-1);
    return [move, movesBefore] {
        const CPLevel* level = GetLevel();
        if (*movesBefore < 0) {
            *movesBefore = level->Moves;
            GameDriver::Key(KeyOf(move), true);
            return false;
        }
        if (level->BlockAtRest && level->Moves == *movesBefore) {
            return false;
        }
        GameDriver::Key(KeyOf(move), false);
        return true;
    };
}

// The last frame drawn; kept in BF_SCREENSHOT_DIR when it is set. A drawn
// screen has many colours.
GameDriver::Step Picture(const std::string& name, std::set<uint32_t>& colours) {
    return [name, &colours] {
        const std::vector<uint32_t> pixels = rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight);
        if (const char* folder = std::getenv("BF_SCREENSHOT_DIR")) {
            rendertest::WritePng(std::string(folder) + "/" + name + ".png", pixels, kWidth, kHeight);
        }
        colours.insert(pixels.begin(), pixels.end());
        return true;
    };
}

TEST(GamePlay, NewGameWinsLevelsOneToThreeAndQuitLeavesTheSlot) {
    std::vector<std::vector<LevelMove>> solutions;
    for (int number = 1; number <= kLevels; ++number) {
        solutions.push_back(Solution(number));
        ASSERT_FALSE(solutions.back().empty()) << number;
    }
    const KeptShadowMatrix shadow;
    GameArchiveFolder folder(kWidth, kHeight);
    GameDriver driver(kPassLimit);
    std::set<uint32_t> menuColours;
    std::set<uint32_t> levelColours;

    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(Picture("screenshot_menu", menuColours));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then([] {
        GameDriver::Type("Tester");
        return true;
    });
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    for (int number = 1; number <= kLevels; ++number) {
        const std::vector<LevelMove>& moves = solutions[number - 1];
        for (size_t i = 0; i < moves.size(); ++i) {
            driver.Then([number] { return Resting(number); });
            if (number == 2 && i == moves.size() / 2) {
                driver.Then(Picture("screenshot_level", levelColours));
            }
            driver.Then(Roll(moves[i]));
        }
        driver.Then(GameDriver::WaitFor("win"));
        if (number < kLevels) {
            driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
            driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
        }
    }
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    driver.Then(GameDriver::WaitFor("levels"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_UP));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] { return false; });
    driver.Run();

    EXPECT_EQ(driver.StepsLeft(), 1u) << "stopped after " << driver.Passes() << " passes";
    EXPECT_LT(driver.Passes(), kPassLimit);
    EXPECT_GT(menuColours.size(), 100u);
    EXPECT_GT(levelColours.size(), 100u);
    const std::optional<SaveSlot> slot = LoadSlot(0);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->ProfileName, "Tester");
    EXPECT_EQ(slot->PlayerName, "Tester");
    EXPECT_EQ(slot->RacesPassed, kLevels);
    for (int number = 1; number <= kLevels; ++number) {
        EXPECT_EQ(slot->Records[number - 1].BestMoves, static_cast<int32_t>(solutions[number - 1].size())) << number;
        EXPECT_GT(slot->Records[number - 1].BestTime, 0.0f) << number;
    }
    EXPECT_EQ(slot->Records[kLevels].BestMoves, 0);
    for (const char* written : {"config.cfg", "actions.cfg", "data/scores.dat"}) {
        EXPECT_TRUE(std::filesystem::exists(written)) << written;
    }
}

}  // namespace
}  // namespace gamedata
