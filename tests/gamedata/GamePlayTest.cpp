// The whole game, played as a person plays it, from the data the build
// packed: the real program starts on its main menu, a new game is started
// from the keyboard with a typed name, levels 1 to 3 are rolled through with
// the solver's solutions on the arrow keys, each ending on the win screen and
// the path view leading to the next, and Quit in the main menu ends the
// program with the save slot written. The path view after level 1 shows the
// ground out to the horizon. BF_SCREENSHOT_DIR set in the environment keeps
// a picture of the main menu, of that path view and of level 2 in play there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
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

// The last frame drawn; kept in BF_SCREENSHOT_DIR when it is set.
GameDriver::Step Picture(const std::string& name, std::vector<uint32_t>& pixels) {
    return [name, &pixels] {
        pixels = rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight);
        if (const char* folder = std::getenv("BF_SCREENSHOT_DIR")) {
            rendertest::WritePng(std::string(folder) + "/" + name + ".png", pixels, kWidth, kHeight);
        }
        return true;
    };
}

// A drawn screen has many colours.
size_t ColourCount(const std::vector<uint32_t>& pixels) {
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// The share of a band across the screen, below the path view's horizon and
// above its caption, that shows the level's ground: earth colours, red and
// green well above blue.
float GroundShare(const std::vector<uint32_t>& pixels) {
    size_t ground = 0;
    const size_t first = static_cast<size_t>(kWidth) * (kHeight * 7 / 10);
    const size_t last = std::min(pixels.size(), static_cast<size_t>(kWidth) * (kHeight * 8 / 10));
    for (size_t i = first; i < last; ++i) {
        const int red = (pixels[i] >> 16) & 0xFF;
        const int green = (pixels[i] >> 8) & 0xFF;
        const int blue = pixels[i] & 0xFF;
        ground += red > blue + 15 && green > blue + 10 && red > 40 ? 1 : 0;
    }
    return last > first ? static_cast<float>(ground) / static_cast<float>(last - first) : 0.0f;
}

// The path view has faded in.
bool ShowingPath() {
    const CPLevel* level = GetLevel();
    return level != nullptr && level->PathViewActive && !level->PathViewRequested;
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
    std::vector<uint32_t> menu;
    std::vector<uint32_t> play;
    std::vector<uint32_t> path;

    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(Picture("screenshot_menu", menu));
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
                driver.Then(Picture("screenshot_level", play));
            }
            driver.Then(Roll(moves[i]));
        }
        driver.Then(GameDriver::WaitFor("win"));
        if (number < kLevels) {
            driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
            driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
        }
        if (number == 1) {
            driver.Then(ShowingPath);
            driver.Then(Picture("screenshot_path", path));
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
    EXPECT_GT(ColourCount(menu), 100u);
    EXPECT_GT(ColourCount(play), 100u);
    EXPECT_GT(GroundShare(path), 0.9f) << "the ground lies under the path view's horizon";
    const std::optional<SaveSlot> slot = ReadSlot(0).Game;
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
