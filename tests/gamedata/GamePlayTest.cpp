// The whole game, played as a person plays it, from the data the build
// packed: the real program starts on its main menu, a new game is started
// from the keyboard with a typed name, and every level is rolled through
// with the solver's solutions on the arrow keys, each ending on the win
// screen and the path view leading to the next; Quit in the main menu ends
// the program with the save slot written. On the way each level's board is
// looked at on the screen as it starts and again after a pause from the
// keyboard, and each path view as its flight begins.
// BF_SCREENSHOT_DIR set in the environment keeps a picture of the main menu,
// of a level with rings, doors and weak tiles in play and of the way between
// two levels there.
#include <gtest/gtest.h>

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "PlayScreen.h"
#include "LevelSteps.h"
#include "ShippedSolution.h"
#include "Input/NInput.h"
#include "Render/PRender.h"
#include "Render/PixelReference.h"
#include "core/PFileReader.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelGeometry.h"
#include "game/puzzle/LevelSolver.h"
#include "game/puzzle/PCamera.h"
#include "game/puzzle/PLevel.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PWindow.h"
#include "scene/PRenderObject.h"
#include "scriptapi/SaveSlot.h"
#include "support/LogCapture.h"

namespace gamedata {
namespace {

// The default window.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kLevels = 12;
constexpr uint64_t kPassLimit = 400000;
// A channel that moves by more than this is a change a person sees.
constexpr int kVisibleChange = 24;
// The mean of a picture's channels, out of 255, below which it is a dark
// screen with a caption.
constexpr double kDarkScreen = 40.0;
// Above this mean a picture is the white of a fade, and below it none is.
constexpr double kWhiteScreen = 200.0;
// The rows above the play screen's panels, as a share of the height.
constexpr double kTopRows = 0.02;
// The level after which the way is pictured halfway through its flight.
constexpr int kPathPictureLevel = 9;
// Seconds of play after which the puzzle camera has come close.
constexpr float kSettledPlayTime = 6.0f;
// Seconds after the way has arrived by which its camera is at rest.
constexpr float kSettledWayTime = 3.0f;

std::vector<uint32_t> LastFrame() { return rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight); }

// The last frame drawn; kept in BF_SCREENSHOT_DIR when it is set. A drawn
// screen has many colours.
GameDriver::Step Picture(const std::string& name, std::set<uint32_t>& colours) {
    return [name, &colours] {
        const std::vector<uint32_t> pixels = LastFrame();
        if (const char* folder = std::getenv("BF_SCREENSHOT_DIR")) {
            // The window shows no alpha; neither does its picture.
            std::vector<uint32_t> shown = pixels;
            for (uint32_t& pixel : shown) {
                pixel |= 0xFF000000u;
            }
            rendertest::WritePng(std::string(folder) + "/" + name + ".png", shown, kWidth, kHeight);
        }
        colours.insert(pixels.begin(), pixels.end());
        return true;
    };
}

// The mean red, green and blue, out of 255, of the rows between two shares
// of the height.
struct Tint {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

Tint MeanTint(const std::vector<uint32_t>& pixels, double from, double to) {
    Tint tint;
    const size_t first = static_cast<size_t>(from * kHeight) * kWidth;
    const size_t last = static_cast<size_t>(to * kHeight) * kWidth;
    for (size_t i = first; i < last; ++i) {
        tint.red += (pixels[i] >> 16) & 0xFF;
        tint.green += (pixels[i] >> 8) & 0xFF;
        tint.blue += pixels[i] & 0xFF;
    }
    const double count = static_cast<double>(last - first);
    return {tint.red / count, tint.green / count, tint.blue / count};
}

double MeanChannel(const std::vector<uint32_t>& pixels) {
    double sum = 0.0;
    for (const uint32_t pixel : pixels) {
        sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    }
    return sum / (3.0 * static_cast<double>(pixels.size()));
}

// The pixel a world point lands on through the puzzle camera, when on the
// screen.
std::optional<size_t> PixelOf(const plat::gfxx::D3DXVECTOR3& point) {
    const CPPerspectiveCamera& view = *GetLevel()->BoxCamera->View;
    const plat::gfxx::D3DXMATRIX both = view.GetView() * view.GetProjection();
    plat::gfxx::D3DXVECTOR3 clip;
    plat::gfxx::D3DXVec3TransformCoord(&clip, &point, &both);
    const int x = static_cast<int>((clip.x + 1.0f) * 0.5f * kWidth);
    const int y = static_cast<int>((1.0f - clip.y) * 0.5f * kHeight);
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
        return std::nullopt;
    }
    return static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
}

// The look of a model file that is missing, magenta and black squares,
// somewhere in the few pixels around one.
bool MissingModelLookAround(const std::vector<uint32_t>& pixels, size_t at) {
    constexpr int kReach = 3;
    const int x0 = static_cast<int>(at % kWidth);
    const int y0 = static_cast<int>(at / kWidth);
    for (int y = std::max(0, y0 - kReach); y <= std::min(kHeight - 1, y0 + kReach); ++y) {
        for (int x = std::max(0, x0 - kReach); x <= std::min(kWidth - 1, x0 + kReach); ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
            const int r = static_cast<int>((pixel >> 16) & 0xFF);
            const int g = static_cast<int>((pixel >> 8) & 0xFF);
            const int b = static_cast<int>(pixel & 0xFF);
            if (std::min(r, b) > 80 && 3 * g < std::min(r, b)) {
                return true;
            }
        }
    }
    return false;
}

// The roots that would stand between the camera and the board, hidden
// while the board is looked at and then shown as they were.
class Occluders {
public:
    void Hide() {
        CPLevel& level = *GetLevel();
        for (const CPRefPtr<CPGameObject>& object : {level.BlockModel, level.CubeModel, level.ArrowsModel}) {
            if (object) {
                shown_[object.Get()] = object->IsVisible();
                object->SetVisible(false);
            }
        }
    }
    void Restore() {
        for (const auto& [object, visible] : shown_) {
            object->SetVisible(visible);
        }
        shown_.clear();
    }

private:
    std::map<CPGameObject*, bool> shown_;
};

// A look at the board with nothing in front of it: the tiles' cells are
// seen once with their tiles and once with the tiles hidden. A cell whose
// centre does not change shows the ground, not its tile; one that shows
// the missing-model look shows no model of its own. The tiles found so are
// named, with their cells, in "bare".
GameDriver::Step LookAtBoard(std::vector<std::string>& bare) {
    auto pass = std::make_shared<int>(0);
    auto occluders = std::make_shared<Occluders>();
    auto withTiles = std::make_shared<std::vector<uint32_t>>();
    return [&bare, pass, occluders, withTiles] {
        CPLevel& level = *GetLevel();
        const int now = (*pass)++;
        if (now == 0) {
            occluders->Hide();
            return false;
        }
        std::vector<TileCell*> drawn;
        for (auto& row : level.Cells) {
            for (TileCell& cell : row) {
                if (cell.Model && cell.Durability > 0) {
                    drawn.push_back(&cell);
                }
            }
        }
        if (now == 1) {
            *withTiles = LastFrame();
            for (TileCell* cell : drawn) {
                cell->Model->SetVisible(false);
            }
            return false;
        }
        const std::vector<uint32_t> without = LastFrame();
        for (TileCell* cell : drawn) {
            cell->Model->SetVisible(true);
        }
        occluders->Restore();
        for (const TileCell* cell : drawn) {
            const plat::gfxx::D3DXVECTOR3 centre = level_geometry::MatrixPosition(cell->Model->GetWorldMatrix());
            const std::optional<size_t> pixel = PixelOf(centre);
            if (!pixel || rendertest::ChannelDistance((*withTiles)[*pixel], without[*pixel]) <= kVisibleChange ||
                MissingModelLookAround(*withTiles, *pixel)) {
                bare.push_back(cell->Model->GetName() + " at (" + std::to_string(static_cast<int>(cell->Position.x)) +
                               ", " + std::to_string(static_cast<int>(cell->Position.y)) + ")");
            }
        }
        return true;
    };
}

// A look at where the tiles' centres show: each that lies off the screen or
// under a panel or the hint of the play screen as the game shows it is
// named, with what covers it, in "covered".
GameDriver::Step LookForCoveredTiles(std::vector<std::string>& covered) {
    return [&covered] {
        covered = HiddenTiles(*GetLevel(), CoveredRects(*GameDriver::FindInterface("hud")), kWidth, kHeight);
        return true;
    };
}

// A board with a ring, a door and a weak tile shows every kind the
// README's picture should.
bool ShowsRingsDoorsAndWeakTiles() {
    std::set<int32_t> types;
    for (const auto& row : GetLevel()->Cells) {
        for (const TileCell& cell : row) {
            types.insert(IsDoorTile(cell.Type) ? static_cast<int32_t>(TileDoorXMinus) : cell.Type);
        }
    }
    return types.count(TileWeak) != 0 && types.count(TileRing) != 0 && types.count(TileDoorXMinus) != 0;
}

// What a person saw of one level.
struct LevelSeen {
    // What shows beyond the board at the top of the screen.
    double topBrightness = -1.0;
    std::vector<std::string> bareAtStart;
    std::vector<std::string> bareAfterPause;
    std::vector<std::string> covered;
    double pathBrightness = -1.0;
    // The top of the way's first look, and the band above its caption.
    Tint pathSky;
    Tint pathGround;
};

TEST(GamePlay, NewGameShowsPausesAndWinsEveryLevelAndQuitLeavesTheSlot) {
    std::vector<std::vector<LevelMove>> solutions;
    for (int number = 1; number <= kLevels; ++number) {
        solutions.push_back(Solution(number));
        ASSERT_FALSE(solutions.back().empty()) << number;
    }
    GameArchiveFolder folder(kWidth, kHeight);
    GameDriver driver(kPassLimit);
    std::set<uint32_t> menuColours;
    std::set<uint32_t> levelColours;
    std::set<uint32_t> pathColours;
    std::vector<LevelSeen> seen(kLevels);
    auto pictured = std::make_shared<bool>(false);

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
        LevelSeen& level = seen[number - 1];
        driver.Then([number] { return Resting(number); });
        driver.Then([&level] {
            const Tint top = MeanTint(LastFrame(), 0.0, kTopRows);
            level.topBrightness = (top.red + top.green + top.blue) / 3.0;
            return true;
        });
        driver.Then(LookAtBoard(level.bareAtStart));
        driver.Then(LookForCoveredTiles(level.covered));
        driver.Then([pictured, &levelColours] {
            if (*pictured || !ShowsRingsDoorsAndWeakTiles()) {
                return true;
            }
            // The picture waits for the camera to settle on the board.
            if (GetLevel()->PlayTime < kSettledPlayTime) {
                return false;
            }
            *pictured = true;
            return Picture("screenshot_level", levelColours)();
        });
        // Paused and resumed from the keyboard: Down selects Resume.
        driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
        driver.Then(GameDriver::WaitFor("pause"));
        driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
        driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
        driver.Then([number] { return GameDriver::Showing("hud") && Resting(number); });
        driver.Then(LookAtBoard(level.bareAfterPause));
        const std::vector<LevelMove>& moves = solutions[number - 1];
        for (size_t i = 0; i < moves.size(); ++i) {
            driver.Then([number] { return Resting(number); });
            driver.Then(Roll(moves[i]));
        }
        driver.Then(GameDriver::WaitFor("win"));
        if (number < kLevels) {
            driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
            driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
            // The white fade is over: the flight to the next room is seen.
            driver.Then([] { return GetLevel()->PathViewActive && !GetLevel()->PathViewRequested; });
            driver.Then([&level] {
                level.pathBrightness = MeanChannel(LastFrame());
                level.pathSky = MeanTint(LastFrame(), 0.0, 0.3);
                level.pathGround = MeanTint(LastFrame(), 0.6, 0.78);
                return true;
            });
            if (number == kPathPictureLevel) {
                driver.Then([] {
                    const CPLevel& path = *GetLevel();
                    const float here = level_lights::StepOf(path.LightSteps, kPathPictureLevel)->PathDistance;
                    const float next = level_lights::StepOf(path.LightSteps, kPathPictureLevel + 1)->PathDistance;
                    return path.PathDistance >= 0.5f * (here + next);
                });
                driver.Then(Picture("screenshot_path", pathColours));
            }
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
    EXPECT_GT(pathColours.size(), 100u);
    // Far off down the avenue, the first way shows a blue sky over green
    // ground.
    const LevelSeen& first = seen.front();
    EXPECT_GT(first.pathSky.blue, first.pathSky.red + 30.0) << "the sky";
    EXPECT_GT(first.pathGround.green, first.pathGround.red) << "the ground";
    EXPECT_GT(first.pathGround.green, first.pathGround.blue) << "the ground";
    EXPECT_TRUE(*pictured) << "no level shows rings, doors and weak tiles";
    EXPECT_GT(levelColours.size(), 100u);
    for (int number = 1; number <= kLevels; ++number) {
        const LevelSeen& level = seen[number - 1];
        EXPECT_GT(level.topBrightness, kDarkScreen) << "level " << number << " shows a void above the board";
        EXPECT_TRUE(level.bareAtStart.empty()) << "level " << number << " starts without drawing "
                                               << ::testing::PrintToString(level.bareAtStart);
        EXPECT_TRUE(level.bareAfterPause.empty()) << "level " << number << " resumes without drawing "
                                                  << ::testing::PrintToString(level.bareAfterPause);
        EXPECT_TRUE(level.covered.empty()) << "level " << number << " hides "
                                           << ::testing::PrintToString(level.covered);
        if (number < kLevels) {
            EXPECT_GT(level.pathBrightness, kDarkScreen) << "the way from level " << number << " is dark";
        }
    }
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

// A quick tap: the key goes down and up again before the pass reads the
// keyboard, as it does when a pass takes longer than the tap.
TEST(GamePlay, AnArrowKeyTappedBetweenTwoPassesRollsTheBlock) {
    const LevelMove first = Solution(1).front();
    GameArchiveFolder folder(kWidth, kHeight);
    GameDriver driver(kPassLimit);
    auto passesAfterTap = std::make_shared<int>(0);
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] { return Resting(1); });
    driver.Then([first] {
        GameDriver::Key(KeyOf(first), true);
        GameDriver::Key(KeyOf(first), false);
        return true;
    });
    // Twenty passes on, a roll the tap began is under way or over; the step
    // then waits for the block to rest.
    driver.Then([passesAfterTap] { return ++*passesAfterTap > 20 && Resting(1); });
    int32_t moves = -1;
    driver.Then([&moves] {
        moves = GetLevel()->Moves;
        return true;
    });
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(moves, 1);
}

// The game as it ships, loose files and all: a start, a new game, the first
// level played and won, the way to the second and the second in play; no
// file the game asks for on the way is missing from its data.
TEST(GamePlay, AStartAndAPlayedLevelFindEveryFileTheGameAsksFor) {
    const std::vector<LevelMove> moves = Solution(1);
    LogCapture log;
    GameFolder folder;
    GameDriver driver(kPassLimit);
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    for (const LevelMove move : moves) {
        driver.Then([] { return Resting(1); });
        driver.Then(Roll(move));
    }
    driver.Then(GameDriver::WaitFor("win"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] { return Resting(2); });
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << "stopped after " << driver.Passes() << " passes";
    std::vector<std::string> unread;
    for (const std::string& line : log.Lines()) {
        if (line.find(": cannot read ") != std::string::npos) {
            unread.push_back(line);
        }
    }
    EXPECT_TRUE(unread.empty()) << ::testing::PrintToString(unread);
}

// What a player meets besides the play-through, on the default window. A
// slot written by an earlier game, or a level of the test's own, is laid
// into the scratch folder first; loose files there beat the packed data.
constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 480;
// Passes enough for a key press to have been answered.
constexpr int kPassesToAnswer = 60;

// A slot as a game before this one wrote it: no medals file beside it.
void PutSlot(int slot, const std::string& name, int32_t passed, const std::vector<LevelRecord>& records) {
    SaveSlot contents;
    contents.ProfileName = name;
    contents.PlayerName = name;
    contents.Stamp.wYear = 2026;
    contents.Stamp.wMonth = 12;
    contents.Stamp.wDay = 1;
    contents.RacesPassed = passed;
    contents.Mission = passed + 1;
    std::copy(records.begin(), records.end(), contents.Records.begin());
    WriteBytes("data/saves/save" + std::to_string(slot) + ".sav", contents.Bytes());
}

// The game's level 1 in the test's own words.
void PutLevelOne(const std::string& description) {
    LevelDescription parsed;
    std::string error;
    ASSERT_TRUE(ParseLevelDescription(description, parsed, error)) << error;
    WriteBytes("data/levels/level1.lvl", WriteLevelFile(BuildLevelFile(parsed)));
}

std::string TextOf(const std::string& screen, const std::string& name) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    if (ui == nullptr || ui->GetTexts().count(name) == 0) {
        return "<no text " + screen + "." + name + ">";
    }
    return ui->GetTexts().at(name).text;
}

bool WindowShown(const std::string& screen, const std::string& name) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    return ui != nullptr && ui->GetWindows().count(name) != 0 && ui->GetWindows().at(name)->IsVisible();
}

// The medal a card or the win screen shows: "gold", "silver", "bronze",
// "none", or "" when it shows none of them.
std::string MedalShown(const std::string& screen, const std::string& prefix) {
    for (const char* medal : {"gold", "silver", "bronze", "none"}) {
        if (WindowShown(screen, prefix + medal)) {
            return medal;
        }
    }
    return "";
}

GameDriver::Step Do(std::function<void()> action) {
    return [action] {
        action();
        return true;
    };
}

// Waits for the test, at most the given passes; held says whether it held.
GameDriver::Step WaitAtMost(int passes, std::function<bool()> test, bool& held) {
    auto left = std::make_shared<int>(passes);
    return [left, test, &held] {
        held = test();
        return held || --*left <= 0;
    };
}

void Taps(GameDriver& driver, std::initializer_list<SDL_Scancode> keys) {
    for (const SDL_Scancode key : keys) {
        driver.Then(GameDriver::Tap(key));
    }
}

// From the main menu to the level list of a slot, 1 to 3.
void ContinueWithSlot(GameDriver& driver, int slot) {
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    for (int i = 0; i < slot; ++i) {
        driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    }
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("levels"));
}

// From the main menu into level 1 of a new game under the default name.
void StartNewGame(GameDriver& driver) {
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] { return Resting(1); });
}

// A new game's first level won with its solution, up to the win screen.
void WinTheFirstLevel(GameDriver& driver) {
    StartNewGame(driver);
    for (const LevelMove move : Solution(1)) {
        driver.Then([] { return Resting(1); });
        driver.Then(Roll(move));
    }
    driver.Then(GameDriver::WaitFor("win"));
}

// Quit from the main menu, its last button; the program then ends.
void QuitFromTheMenu(GameDriver& driver) {
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN});
    driver.Then([] { return false; });
}

// Restart bound to T in Options with the keyboard, as a player does it:
// T restarts at once and R, its old key, no longer does.
TEST(GamePlay, ARestartKeyReboundInTheOptionsWorksAtOnce) {
    const LevelMove first = Solution(1).front();
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    std::string shownKey;
    std::string hint;
    float clockBefore = 0.0f;
    bool restartedByR = false;
    bool restartedByT = false;
    const auto restarted = [&clockBefore] { return GetLevel() != nullptr && GetLevel()->LevelClock < clockBefore; };
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    Taps(driver, {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN, SDL_SCANCODE_T});
    driver.Then([] { return TextOf("options", "o_key_2_t") == "T"; });
    driver.Then(Do([&shownKey] { shownKey = TextOf("options", "o_key_2_l") + " " + TextOf("options", "o_key_2_t"); }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    StartNewGame(driver);
    driver.Then(Roll(first));
    driver.Then([] { return Resting(1); });
    driver.Then(Do([&] {
        hint = TextOf("hud", "hud_hint");
        clockBefore = GetLevel()->LevelClock;
    }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_R));
    driver.Then(WaitAtMost(kPassesToAnswer, restarted, restartedByR));
    driver.Then(Do([&clockBefore] { clockBefore = GetLevel()->LevelClock; }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_T));
    driver.Then(WaitAtMost(kPassesToAnswer, restarted, restartedByT));
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(shownKey, "Restart T");
    EXPECT_EQ(hint, "Esc: menu     T: restart");
    EXPECT_FALSE(restartedByR) << "R still restarts";
    EXPECT_TRUE(restartedByT) << "T does not restart";
    const std::vector<uint8_t> bindings = ReadBytes("actions.cfg");
    EXPECT_NE(std::string(bindings.begin(), bindings.end()).find("restart;restart;T;false"), std::string::npos);
}

// The way between levels opens with a white fade and closes with one: the
// last picture of the way before the next level is the fade's white, the
// next level's first picture comes up under it, and by the time its block
// rests the white is gone.
TEST(GamePlay, TheWayToTheNextLevelClosesWithAWhiteFade) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    double lastOfTheWay = -1.0;
    double firstOfTheNext = -1.0;
    double resting = -1.0;
    WinTheFirstLevel(driver);
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then([] { return GetLevel()->PathViewActive; });
    driver.Then([&] {
        if (GetLevel() == nullptr || GetLevel()->LevelNumber == 1) {
            lastOfTheWay = MeanChannel(LastFrame());
            return false;
        }
        firstOfTheNext = MeanChannel(LastFrame());
        return true;
    });
    driver.Then([] { return Resting(2); });
    driver.Then(Do([&resting] { resting = MeanChannel(LastFrame()); }));
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_GT(lastOfTheWay, kWhiteScreen) << "the way ends without a fade";
    EXPECT_GT(firstOfTheNext, kWhiteScreen) << "the next level shows at once";
    EXPECT_LT(resting, kWhiteScreen) << "the white stays";
}

// A step that rolls once like Roll and, on the pass the roll is seen to
// have ended, before the scripts hear of it, runs the action.
GameDriver::Step RollThen(LevelMove move, std::function<void()> action) {
    const GameDriver::Step roll = Roll(move);
    auto begun = std::make_shared<bool>(false);
    auto movesBefore = std::make_shared<int32_t>(-1);
    return [roll, action, begun, movesBefore] {
        if (*movesBefore < 0) {
            *movesBefore = GetLevel()->Moves;
        }
        if (!*begun) {
            *begun = roll();
            return false;
        }
        if (GetLevel()->Moves == *movesBefore) {
            return false;
        }
        action();
        return true;
    };
}

struct LevelListSeen {
    std::string medal;
    std::string moves;
    std::string time;
};

GameDriver::Step LookAtCardOne(LevelListSeen& seen) {
    return Do([&seen] {
        seen = {MedalShown("levels", "l_1_"), TextOf("levels", "l_1_m"), TextOf("levels", "l_1_r")};
    });
}

// A slot from an earlier game, before the levels were reworked, holds a
// silver result for level 1 (10 moves, par 8) in 59.95 s. Won now in par
// moves but slower, level 1 gives gold while its record stays, as records
// are kept only when both moves and time are no worse; the list shows the
// gold, after a quit and a load too, and every time rounds as a whole.
TEST(GamePlay, TheLevelListShowsTheBestMedalWonAcrossASaveAndALoad) {
    const std::vector<LevelMove> moves = Solution(1);
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutSlot(0, "Tester", 1, {LevelRecord{59.95f, 10}});
    LevelListSeen loaded;
    LevelListSeen afterWin;
    LevelListSeen reloaded;
    std::string winMedal;
    std::string winTime;
    std::string winBest;
    {
        GameDriver driver(kPassLimit);
        ContinueWithSlot(driver, 1);
        driver.Then(LookAtCardOne(loaded));
        Taps(driver, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
        for (size_t i = 0; i < moves.size(); ++i) {
            driver.Then([] { return Resting(1); });
            // The last roll ends as if the player had taken two minutes.
            driver.Then(i + 1 < moves.size() ? Roll(moves[i])
                                             : RollThen(moves[i], [] { GetLevel()->PlayerTime = 119.96f; }));
        }
        driver.Then(GameDriver::WaitFor("win"));
        driver.Then(Do([&] {
            winMedal = MedalShown("win", "w_");
            winTime = TextOf("win", "w_time");
            winBest = TextOf("win", "w_best");
        }));
        driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
        driver.Then(GameDriver::WaitFor("levels"));
        driver.Then(LookAtCardOne(afterWin));
        driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
        QuitFromTheMenu(driver);
        driver.Run();
        EXPECT_EQ(driver.StepsLeft(), 1u);
    }
    {
        GameDriver driver(kPassLimit);
        ContinueWithSlot(driver, 1);
        driver.Then(LookAtCardOne(reloaded));
        driver.Run();
        EXPECT_TRUE(driver.Finished());
    }

    EXPECT_EQ(loaded.medal, "silver");
    EXPECT_EQ(loaded.time, "1:00.0");
    EXPECT_EQ(winMedal, "gold");
    EXPECT_EQ(winTime, "Time:  2:00.0");
    EXPECT_EQ(winBest, "") << "a slower result is no record";
    for (const LevelListSeen* seen : {&afterWin, &reloaded}) {
        EXPECT_EQ(seen->medal, "gold");
        EXPECT_EQ(seen->moves, "10");
        EXPECT_EQ(seen->time, "1:00.0");
    }
    const std::optional<SaveSlot> slot = ReadSlot(0).Game;
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->Records[0].BestMoves, 10);
    EXPECT_EQ(slot->Records[0].BestTime, 59.95f);
}

struct TilesLeftCase {
    const char* name;
    const char* row;
    const char* message;
};

void PrintTo(const TilesLeftCase& c, std::ostream* out) { *out << c.name; }

class GamePlayTilesLeft : public ::testing::TestWithParam<TilesLeftCase> {};

// The block rolls from the start onto the finish next to it, with tiles
// still standing beyond.
TEST_P(GamePlayTilesLeft, RestingOnTheFinishTooSoonSaysHowManyTilesAreLeft) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutLevelOne(std::string("map\n") + GetParam().row + "\nend\nstart 1 1\n");
    GameDriver driver(kPassLimit);
    bool told = false;
    std::string message;
    StartNewGame(driver);
    driver.Then(Roll(LevelMove::Right));
    driver.Then(WaitAtMost(kPassesToAnswer, [] { return WindowShown("hud", "hud_fall"); }, told));
    driver.Then(Do([&message] { message = TextOf("hud", "hud_fall_t"); }));
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(told);
    EXPECT_EQ(message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Finish, GamePlayTilesLeft,
                         ::testing::Values(TilesLeftCase{"one_tile", "PFP", "1 tile left"},
                                           TilesLeftCase{"three_tiles", "PFPPP", "3 tiles left"}),
                         [](const ::testing::TestParamInfo<TilesLeftCase>& info) { return info.param.name; });

struct RecordedTimeCase {
    const char* name;
    const char* level;
    std::vector<LevelMove> moves;
    // The level's first pass, as long as a loaded machine makes the pass
    // after a level's load, and every other pass: binary fractions of a
    // second, so every sum of them is exact.
    double firstPassSeconds;
    double passSeconds;
};

void PrintTo(const RecordedTimeCase& c, std::ostream* out) { *out << c.name; }

// The game's clock moves as each pass begins by the length the case gives
// it. Before each pass it notes the passes that count for the player: from
// the first one whose input can roll the block (the block in play, neither
// dropping in nor falling) through the one whose roll wins.
class PacedDriver : public GameDriver {
public:
    PacedDriver(const RecordedTimeCase& pace, int32_t winningMoves)
        : GameDriver(kPassLimit), pace_(pace), winningMoves_(winningMoves) {}

    bool PeekMessage(plat::win::MSG& message) override {
        const CPLevel* level = GetLevel();
        const bool inPlay = level != nullptr && level->LevelNumber == 1;
        levelsFirst_ = inPlay && !levelStarted_;
        levelStarted_ = levelStarted_ || inPlay;
        if (inPlay) {
            Count(*level);
        }
        return GameDriver::PeekMessage(message);
    }

    int CountedPasses() const { return counted_; }
    float ClockAtFirstChance() const { return clockAtFirstChance_; }

protected:
    double NextPassSeconds() const override { return levelsFirst_ ? pace_.firstPassSeconds : pace_.passSeconds; }

private:
    void Count(const CPLevel& level) {
        if (!firstChance_ && level.Block && !level.DroppingIn && !level.Falling) {
            firstChance_ = true;
            clockAtFirstChance_ = level.LevelClock;
        }
        won_ = won_ || level.Moves == winningMoves_;
        if (firstChance_ && !won_) {
            ++counted_;
        }
    }

    RecordedTimeCase pace_;
    int32_t winningMoves_;
    bool levelStarted_ = false;
    bool levelsFirst_ = false;
    bool firstChance_ = false;
    bool won_ = false;
    int counted_ = 0;
    float clockAtFirstChance_ = 0.0f;
};

class GamePlayRecordedTime : public ::testing::TestWithParam<RecordedTimeCase> {};

// The player rolls as soon as the block can roll and wins: the time
// recorded is that of the passes from that first chance to the win, none
// of the opening before it, and a teleport's drop on the way is part of
// it, however long the passes are.
TEST_P(GamePlayRecordedTime, RunsFromTheFirstChanceToRollToTheWin) {
    const std::vector<LevelMove>& moves = GetParam().moves;
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutLevelOne(GetParam().level);
    PacedDriver driver(GetParam(), static_cast<int32_t>(moves.size()));
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] {
        const CPLevel* level = GetLevel();
        return level != nullptr && level->LevelNumber == 1 && !level->DroppingIn;
    });
    for (const LevelMove move : moves) {
        driver.Then(RollThen(move, [] {}));
    }
    driver.Then(GameDriver::WaitFor("win"));
    driver.Run();

    ASSERT_TRUE(driver.Finished());
    EXPECT_GT(driver.ClockAtFirstChance(), 1.0f) << "the opening comes first";
    const std::optional<SaveSlot> slot = ReadSlot(0).Game;
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->Records[0].BestMoves, static_cast<int32_t>(moves.size()));
    EXPECT_EQ(slot->Records[0].BestTime, static_cast<float>(driver.CountedPasses() * GetParam().passSeconds))
        << driver.CountedPasses() << " passes of " << GetParam().passSeconds << " s";
}

// A long first pass lands the block while the lid still opens, as a busy
// machine's pass after the load does; a pass of a quarter second is too
// short for a whole roll.
constexpr double kSteadyPass = 1.0 / 64.0;
constexpr double kLongFirstPass = 2.5;
constexpr double kSlowPass = 0.25;
const char* const kThreeTiles = "map\nPFP\nend\nstart 1 1\n";
const char* const kThroughATeleport = "tile T teleenter,1\ntile E teleexit,1\nmap\nPT.EF\nend\nstart 1 1\n";
const std::vector<LevelMove> kThreeRolls = {LevelMove::Right, LevelMove::Right, LevelMove::Left};
const std::vector<LevelMove> kTwoRolls = {LevelMove::Right, LevelMove::Right};

INSTANTIATE_TEST_SUITE_P(
    Time, GamePlayRecordedTime,
    ::testing::Values(
        RecordedTimeCase{"three_rolls", kThreeTiles, kThreeRolls, kSteadyPass, kSteadyPass},
        RecordedTimeCase{"three_rolls_after_a_long_first_pass", kThreeTiles, kThreeRolls, kLongFirstPass,
                         kSteadyPass},
        RecordedTimeCase{"three_rolls_in_slow_passes", kThreeTiles, kThreeRolls, kSlowPass, kSlowPass},
        RecordedTimeCase{"through_a_teleport", kThroughATeleport, kTwoRolls, kSteadyPass, kSteadyPass},
        RecordedTimeCase{"through_a_teleport_after_a_long_first_pass", kThroughATeleport, kTwoRolls,
                         kLongFirstPass, kSteadyPass},
        RecordedTimeCase{"through_a_teleport_in_slow_passes", kThroughATeleport, kTwoRolls, kSlowPass,
                         kSlowPass}),
    [](const ::testing::TestParamInfo<RecordedTimeCase>& info) { return info.param.name; });

struct ScreenRect {
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();

    bool Holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool Holds(const ScreenRect& r) const { return Holds(r.left, r.top) && Holds(r.right, r.bottom); }
    bool Overlaps(const ScreenRect& r) const {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }
    float Area() const { return (right - left) * (bottom - top); }
};

ScreenRect RectOf(const CPWindow& window) {
    const CPVertex& corner = window.GetVertices()[2];
    return {window.GetX(), window.GetY(), window.GetX() + corner.x, window.GetY() + corner.y};
}

// Where a text's glyphs are drawn.
ScreenRect RectOf(const std::vector<CPVertex>& glyphs) {
    ScreenRect rect;
    for (const CPVertex& vertex : glyphs) {
        rect.left = std::min(rect.left, vertex.x);
        rect.top = std::min(rect.top, vertex.y);
        rect.right = std::max(rect.right, vertex.x);
        rect.bottom = std::max(rect.bottom, vertex.y);
    }
    return rect;
}

// What a person would see wrong with the texts of a shown screen: a text
// that runs across out of its box (the smallest shown window under the
// middle of its first letter) or off the screen, or that a shown window
// inside its box covers, as a lock or a medal would.
std::vector<std::string> Misfits(const CPInterface& ui) {
    std::vector<const CPWindow*> shown;
    for (const CPRefPtr<CPWindow>& window : ui.GetElements()) {
        if (window->IsVisible()) {
            shown.push_back(window.Get());
        }
    }
    const ScreenRect screen{0.0f, 0.0f, static_cast<float>(kSmallWidth), static_cast<float>(kSmallHeight)};
    std::vector<std::string> misfits;
    for (const auto& [name, text] : ui.GetTexts()) {
        const std::vector<CPVertex>& glyphs =
            static_cast<const CPRenderObject&>(*text.object->GetRenderable()).GetLocalVertices();
        if (glyphs.size() < 4 || !text.object->IsVisible()) {
            continue;
        }
        const ScreenRect drawn = RectOf(glyphs);
        const float firstX = glyphs[0].x + 1.0f;
        const float firstY = 0.5f * (glyphs[0].y + glyphs[2].y);
        const CPWindow* box = nullptr;
        for (const CPWindow* window : shown) {
            const bool smaller = box == nullptr || RectOf(*window).Area() < RectOf(*box).Area();
            if (smaller && RectOf(*window).Holds(firstX, firstY)) {
                box = window;
            }
        }
        const ScreenRect bounds = box != nullptr ? RectOf(*box) : screen;
        const std::string label = ui.GetName() + "." + name + " \"" + text.text + "\"";
        if (drawn.left < bounds.left || drawn.right > bounds.right) {
            misfits.push_back(label + " runs out of " + (box != nullptr ? box->GetName() : "the screen"));
        }
        if (!screen.Holds(drawn)) {
            misfits.push_back(label + " leaves the screen");
        }
        for (const CPWindow* window : shown) {
            if (window != box && box != nullptr && RectOf(*box).Holds(RectOf(*window)) &&
                RectOf(*window).Overlaps(drawn)) {
                misfits.push_back(label + " is covered by " + window->GetName());
            }
        }
    }
    return misfits;
}

// Every screen shown now.
GameDriver::Step LookForMisfits(std::vector<std::string>& misfits) {
    return Do([&misfits] {
        for (CPInterface* ui : GetInterfaceRegistry().GetInterfaces()) {
            if (ui->IsActive()) {
                const std::vector<std::string> found = Misfits(*ui);
                misfits.insert(misfits.end(), found.begin(), found.end());
            }
        }
    });
}

// The widest a player's own texts get: three slots of twelve W's, level
// results of the most moves and the longest time shown, two locked levels
// with two-digit numbers. Every screen of the way from the menu through a
// pause and a fall to a won level keeps each text in its box, clear of the
// icons there.
TEST(GamePlay, EveryTextFitsItsBoxOnTheWayThroughTheMenus) {
    const std::vector<LevelMove> moves = Solution(1);
    const std::string widest(SaveSlot::kNameLimit, 'W');
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    const std::vector<LevelRecord> results(10, LevelRecord{359999.0f, 22});
    PutSlot(0, widest, 9, results);
    PutSlot(1, widest, 11, results);
    PutSlot(2, widest, 11, results);
    GameDriver driver(kPassLimit);
    std::vector<std::string> misfits;
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("levels"));
    driver.Then(LookForMisfits(misfits));
    // Level 2, whose name is the longest, then level 11, locked.
    Taps(driver, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT});
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT});
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then([] {
        GameDriver::Type("WWWWWWWWWWWW");
        return true;
    });
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(LookForMisfits(misfits));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    ContinueWithSlot(driver, 1);
    Taps(driver, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    driver.Then([] { return Resting(1); });
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    driver.Then(GameDriver::WaitFor("pause"));
    driver.Then(LookForMisfits(misfits));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    // Off the board from the start: the fall's message.
    driver.Then([] { return GameDriver::Showing("hud") && Resting(1); });
    driver.Then(Roll(LevelMove::Left));
    driver.Then([] { return WindowShown("hud", "hud_fall"); });
    driver.Then(LookForMisfits(misfits));
    for (const LevelMove move : moves) {
        driver.Then([] { return GameDriver::Showing("hud") && Resting(1); });
        driver.Then(Roll(move));
    }
    driver.Then(GameDriver::WaitFor("win"));
    driver.Then(LookForMisfits(misfits));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);
}


struct KeyBindingCase {
    const char* name;
    // The bindings before, as "actions.cfg" holds them.
    const char* bindings;
    // The row chosen in the options: 1 Menu, 2 Restart.
    int row;
    SDL_Scancode key;
    // The keys the rows show afterwards, and what the options say of it.
    const char* menuKey;
    const char* restartKey;
    const char* note;
};

void PrintTo(const KeyBindingCase& c, std::ostream* out) { *out << c.name; }

class GamePlayKeyBinding : public ::testing::TestWithParam<KeyBindingCase> {};

constexpr const char* kShippedBindings = "menu;menu;Esc;false\r\nrestart;restart;R;false\r\n";
constexpr const char* kMenuOnM = "menu;menu;M;false\r\nrestart;restart;R;false\r\n";

// A key the game reads for itself is refused for another action, a key a
// second action holds is swapped for the chosen action's old one, or
// refused where that one would not do for the second action; the options
// say which, in the note's box, and the file keeps what the rows show.
TEST_P(GamePlayKeyBinding, TheOptionsSayWhatCameOfAKey) {
    const KeyBindingCase& c = GetParam();
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    WriteBytes("actions.cfg", Bytes(c.bindings));
    GameDriver driver(kPassLimit);
    const std::string row = "o_key_" + std::to_string(c.row) + "_t";
    bool answered = false;
    std::string note;
    std::string menuKey;
    std::string restartKey;
    std::vector<std::string> misfits;
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    Taps(driver, {SDL_SCANCODE_UP, SDL_SCANCODE_UP});
    if (c.row == 1) {
        Taps(driver, {SDL_SCANCODE_UP});
    }
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([row] { return TextOf("options", row) == "Press a key..."; });
    driver.Then(GameDriver::Tap(c.key));
    driver.Then(WaitAtMost(kPassesToAnswer, [row] { return TextOf("options", row) != "Press a key..."; }, answered));
    driver.Then(Do([&] {
        note = TextOf("options", "o_key_note");
        menuKey = TextOf("options", "o_key_1_t");
        restartKey = TextOf("options", "o_key_2_t");
    }));
    driver.Then(LookForMisfits(misfits));
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(answered);
    EXPECT_EQ(note, c.note);
    EXPECT_EQ(menuKey, c.menuKey);
    EXPECT_EQ(restartKey, c.restartKey);
    EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);
    const std::vector<uint8_t> written = ReadBytes("actions.cfg");
    EXPECT_EQ(std::string(written.begin(), written.end()), std::string("menu;menu;") + c.menuKey +
                                                               ";false\r\nrestart;restart;" + c.restartKey +
                                                               ";false\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, GamePlayKeyBinding,
    ::testing::Values(
        KeyBindingCase{"an_arrow_for_restart", kShippedBindings, 2, SDL_SCANCODE_UP, "Esc", "R",
                       "Up rolls the block"},
        KeyBindingCase{"a_keypad_arrow_for_restart", kShippedBindings, 2, SDL_SCANCODE_KP_4, "Esc", "R",
                       "NumPad 4 rolls the block"},
        KeyBindingCase{"keypad_enter_for_restart", kShippedBindings, 2, SDL_SCANCODE_KP_ENTER, "Esc", "R",
                       "NumPad Enter chooses in menus"},
        KeyBindingCase{"escape_for_restart", kShippedBindings, 2, SDL_SCANCODE_ESCAPE, "Esc", "R",
                       "Esc opens the menu"},
        KeyBindingCase{"a_key_without_a_name", kShippedBindings, 2, SDL_SCANCODE_LGUI, "Esc", "R",
                       "That key has no name"},
        KeyBindingCase{"the_restart_key_for_the_menu", kShippedBindings, 1, SDL_SCANCODE_R, "Esc", "R",
                       "R is taken by Restart"},
        KeyBindingCase{"the_menu_key_for_restart", kMenuOnM, 2, SDL_SCANCODE_M, "R", "M", "Menu now on R"},
        KeyBindingCase{"escape_back_for_the_menu", kMenuOnM, 1, SDL_SCANCODE_ESCAPE, "Esc", "R", ""},
        KeyBindingCase{"a_free_key_for_restart", kShippedBindings, 2, SDL_SCANCODE_T, "Esc", "T", ""}),
    [](const ::testing::TestParamInfo<KeyBindingCase>& info) { return info.param.name; });

// The arrow the level starts with, refused for Restart in the options,
// rolls the block in play, and the level goes on.
TEST(GamePlay, AnArrowRefusedForRestartStillRollsTheBlock) {
    const LevelMove first = Solution(1).front();
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    float clockBefore = 0.0f;
    bool rolled = false;
    bool restarted = true;
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    Taps(driver, {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN, KeyOf(first)});
    driver.Then([] { return TextOf("options", "o_key_2_t") != "Press a key..."; });
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    StartNewGame(driver);
    driver.Then(Do([&clockBefore, first] {
        clockBefore = GetLevel()->LevelClock;
        GameDriver::Key(KeyOf(first), true);
    }));
    driver.Then(WaitAtMost(kPassesToAnswer, [] { return GetLevel() != nullptr && GetLevel()->Moves == 1; }, rolled));
    driver.Then(Do([&restarted, &clockBefore, first] {
        GameDriver::Key(KeyOf(first), false);
        restarted = GetLevel() == nullptr || GetLevel()->LevelClock < clockBefore;
    }));
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(rolled) << "the arrow did not roll the block";
    EXPECT_FALSE(restarted) << "the arrow restarted the level";
}

// The window manager gives the focus to another window, or back to the
// game's, as it tells the game.
void Focus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&event);
}

// What the block did while the level's clock ran on: the most moves it
// counted, and whether it fell.
struct BlockSeen {
    int32_t mostMoves = 0;
    bool fell = false;
};

// A step that lets the level's clock run on by the seconds given, watching
// the block.
GameDriver::Step PlayOn(float seconds, BlockSeen& seen) {
    auto until = std::make_shared<float>(-1.0f);
    return [seconds, until, &seen] {
        const CPLevel& level = *GetLevel();
        if (*until < 0.0f) {
            *until = level.LevelClock + seconds;
        }
        seen.mostMoves = std::max(seen.mostMoves, level.Moves);
        seen.fell = seen.fell || level.Falling;
        return level.LevelClock >= *until;
    };
}

// Right held down on a long row, and another window takes the focus as the
// block begins to roll; the key is let go there, where the game does not
// hear of it. The block rolls once and lies still, while the other window
// has the focus and once the game has it again.
TEST(GamePlay, AKeyHeldAsTheWindowLosesTheFocusRollsTheBlockOnce) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutLevelOne("map\nPPPPPPPF\nend\nstart 1 1\n");
    GameDriver driver(kPassLimit);
    BlockSeen away;
    BlockSeen back;
    StartNewGame(driver);
    driver.Then(Do([] { GameDriver::Key(SDL_SCANCODE_RIGHT, true); }));
    driver.Then([] { return !GetLevel()->BlockAtRest; });
    driver.Then(Do([] { Focus(false); }));
    driver.Then(PlayOn(3.0f, away));
    driver.Then(Do([] { Focus(true); }));
    driver.Then(PlayOn(1.0f, back));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(away.mostMoves, 1) << "the block rolls on while another window has the focus";
    EXPECT_FALSE(away.fell);
    EXPECT_EQ(back.mostMoves, 1) << "the block rolls on once the focus is back";
    EXPECT_FALSE(back.fell);
}

// A step: the mouse moves by the steps that bring the game's own pointer,
// which follows the mouse's movements, to the window point.
GameDriver::Step PointAt(int x, int y) {
    return [x, y] {
        int32_t nowX = 0;
        int32_t nowY = 0;
        GetInput()->GetMousePosition(nowX, nowY);
        if (nowX == x && nowY == y) {
            return true;
        }
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = x - nowX;
        event.motion.yrel = y - nowY;
        SDL_PushEvent(&event);
        return false;
    };
}

// A step that lets the passes go by, so what they changed is drawn.
GameDriver::Step PassesGo(int passes) {
    auto left = std::make_shared<int>(passes);
    return [left] { return --*left <= 0; };
}

// A step: the left button goes down on one pass and up on the next.
GameDriver::Step LeftClick() {
    auto pass = std::make_shared<int>(0);
    return [pass] {
        const int now = (*pass)++;
        if (now < 2) {
            SDL_Event event{};
            event.type = now == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = now == 0 ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&event);
        }
        return now >= 2;
    };
}

// The mean colour of a block of the last frame, as one pixel.
uint32_t MeanOf(int left, int top, int right, int bottom) {
    const std::vector<uint32_t> pixels = LastFrame();
    uint64_t sums[3] = {0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                sums[c] += (pixel >> (8 * c)) & 0xFF;
            }
        }
    }
    const uint64_t count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    return static_cast<uint32_t>(sums[0] / count) | static_cast<uint32_t>(sums[1] / count) << 8 |
           static_cast<uint32_t>(sums[2] / count) << 16;
}

struct OptionsClickCase {
    const char* name;
    // The window point clicked, on the Menu key's button at 640 x 480.
    int x;
    int y;
};

void PrintTo(const OptionsClickCase& c, std::ostream* out) { *out << c.name; }

class GamePlayOptionsClick : public ::testing::TestWithParam<OptionsClickCase> {};

// Options opened from the main menu; the Menu key's button clicked. The
// main menu's own buttons lie under the options there: a click where
// Options lay still asks for a key in plain sight, the button lit under
// the pointer, and the next key pressed is the one bound.
TEST_P(GamePlayOptionsClick, AClickOnTheMenuKeyShowsTheWaitForAKey) {
    const OptionsClickCase& c = GetParam();
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    // A strip of the button clear of its text and of the pointer.
    const auto strip = [] { return MeanOf(500, 292, 555, 300); };
    uint32_t normal = 0;
    uint32_t lit = 0;
    uint32_t afterClick = 0;
    bool asked = false;
    std::string bound;
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(Do([&] { normal = strip(); }));
    driver.Then(PointAt(c.x, c.y));
    driver.Then(PassesGo(2));
    driver.Then(Do([&] { lit = strip(); }));
    driver.Then(LeftClick());
    driver.Then(WaitAtMost(kPassesToAnswer, [] { return TextOf("options", "o_key_1_t") == "Press a key..."; }, asked));
    driver.Then(PassesGo(2));
    driver.Then(Do([&] { afterClick = strip(); }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_M));
    driver.Then([] { return TextOf("options", "o_key_1_t") != "Press a key..."; });
    driver.Then(Do([&] { bound = TextOf("options", "o_key_1_t"); }));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_GT(rendertest::ChannelDistance(normal, lit), kVisibleChange) << "the pointer does not light the button";
    EXPECT_TRUE(asked) << "the button does not say it waits for a key";
    EXPECT_LE(rendertest::ChannelDistance(afterClick, lit), kVisibleChange) << "the button goes dark";
    EXPECT_EQ(bound, "M");
}

INSTANTIATE_TEST_SUITE_P(Options, GamePlayOptionsClick,
                         ::testing::Values(OptionsClickCase{"where_the_menu_had_its_options_button", 415, 313},
                                           OptionsClickCase{"clear_of_the_menu_buttons", 540, 325}),
                         [](const ::testing::TestParamInfo<OptionsClickCase>& info) { return info.param.name; });

// The name of the screen's element under the pointer now, or "".
std::string HotOn(const std::string& screen) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    return ui != nullptr && ui->GetHotElement() ? ui->GetHotElement()->GetName() : std::string();
}

// Options clicked with the mouse in the main menu; then, without a move,
// a click on the Menu key's button, which lies where Options did. The
// click asks for a key, as it does after a move, and the next key pressed
// is the one bound.
TEST(GamePlay, AClickOnANewScreenBeforeThePointerMovesIsServed) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    std::string pointedAt;
    bool asked = false;
    bool answered = false;
    std::string bound;
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(PointAt(415, 313));
    driver.Then(PassesGo(2));
    driver.Then(Do([&pointedAt] { pointedAt = HotOn("menu"); }));
    driver.Then(LeftClick());
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(LeftClick());
    driver.Then(WaitAtMost(kPassesToAnswer, [] { return TextOf("options", "o_key_1_t") == "Press a key..."; }, asked));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_M));
    driver.Then(
        WaitAtMost(kPassesToAnswer, [] { return TextOf("options", "o_key_1_t") != "Press a key..."; }, answered));
    driver.Then(Do([&bound] { bound = TextOf("options", "o_key_1_t"); }));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(pointedAt, "m_options");
    EXPECT_TRUE(asked) << "the click did nothing";
    EXPECT_EQ(bound, "M");
}

// A step: the pointer to the middle of a window of a screen.
GameDriver::Step PointAtWindow(const std::string& screen, const std::string& name) {
    auto move = std::make_shared<GameDriver::Step>();
    return [screen, name, move] {
        if (!*move) {
            const ScreenRect rect = RectOf(*GameDriver::FindInterface(screen)->GetWindows().at(name));
            *move = PointAt(static_cast<int>(0.5f * (rect.left + rect.right)),
                            static_cast<int>(0.5f * (rect.top + rect.bottom)));
        }
        return (*move)();
    };
}

// The first level's card clicked in the level select, its file damaged:
// the player is told the level cannot be played, as with the keys, and
// told so still while the pointer rests on the card.
TEST(GamePlay, AClickOnADamagedLevelsCardSaysItCannotBePlayed) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    WriteBytes("data/levels/level1.lvl", Bytes("\x01\x02 not a level \x03"));
    PutSlot(0, "Tester", 0, {});
    GameDriver driver(kPassLimit);
    std::string said;
    bool playing = true;
    ContinueWithSlot(driver, 1);
    driver.Then(PointAtWindow("levels", "l_1"));
    driver.Then(PassesGo(2));
    driver.Then(LeftClick());
    driver.Then(PassesGo(kPassesToAnswer));
    driver.Then(Do([&] {
        said = TextOf("levels", "lv_info");
        playing = GameDriver::Showing("hud") || GetLevel() != nullptr;
    }));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(said, "Level 1 is damaged and cannot be played");
    EXPECT_FALSE(playing);
}

// The sizes the options go round on the screen of the tests (1024 x 768),
// from the 640 x 480 in use back to it: each other size is said to come
// with the next start, and the size in use again is not.
TEST(GamePlay, TheOptionsSayANewSizeComesNextStartOnlyWhileItDiffersFromTheOneInUse) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    std::vector<std::string> shown;
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    for (int press = 0; press < 3; ++press) {
        driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
        driver.Then(Do([&shown] {
            shown.push_back(TextOf("options", "o_res_v") + " | " + TextOf("options", "o_res_later"));
        }));
    }
    driver.Run();

    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(shown, (std::vector<std::string>{"800 x 600 | from the next start", "1024 x 768 | from the next start",
                                               "640 x 480 | "}));
}

// The brightest pixel, by its mean channel, of a block of a picture of
// the given width.
int Brightest(const std::vector<uint32_t>& pixels, int width, const ScreenRect& block) {
    const int height = static_cast<int>(pixels.size()) / width;
    int brightest = 0;
    for (int y = std::max(0, static_cast<int>(block.top)); y < std::min(height, static_cast<int>(block.bottom)); ++y) {
        for (int x = std::max(0, static_cast<int>(block.left)); x < std::min(width, static_cast<int>(block.right));
             ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            const int mean = static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
            brightest = std::max(brightest, mean);
        }
    }
    return brightest;
}

// Where the way's caption lays its words out; none while it has none.
std::optional<ScreenRect> CaptionWords() {
    const CPInterface& caption = *GameDriver::FindInterface("caption");
    const auto& glyphs = static_cast<const CPRenderObject&>(*caption.GetTexts().at("cap_t").object->GetRenderable())
                             .GetLocalVertices();
    if (glyphs.empty()) {
        return std::nullopt;
    }
    return RectOf(glyphs);
}

// Whether the last frame shows the way's caption: its white words stand
// out from the same block of the picture just above the caption's strip,
// which a fade to white lightens alike.
bool CaptionWordsShow() {
    const std::optional<ScreenRect> words = CaptionWords();
    if (!words) {
        return false;
    }
    const ScreenRect strip = RectOf(*GameDriver::FindInterface("caption")->GetWindows().at("cap_strip"));
    const float lift = words->bottom - strip.top + 4.0f;
    const ScreenRect above{words->left, words->top - lift, words->right, words->bottom - lift};
    const std::vector<uint32_t> pixels = LastFrame();
    return Brightest(pixels, kWidth, *words) > Brightest(pixels, kWidth, above) + kVisibleChange;
}

// The way from level 1: Next on the win screen. No frame shows the way's
// caption over the board just won before the white has come over it; once
// the way's view is up, the caption says where the way leads.
TEST(GamePlay, TheWaysCaptionComesWithTheWhite) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    std::vector<size_t> framesWithCaption;
    size_t framesBeforeTheWhite = 0;
    bool shownOnTheWay = false;
    std::string caption;
    WinTheFirstLevel(driver);
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then([&] {
        if (GetLevel()->PathViewActive) {
            return true;
        }
        if (!GameDriver::Showing("win")) {
            if (CaptionWordsShow()) {
                framesWithCaption.push_back(framesBeforeTheWhite);
            }
            ++framesBeforeTheWhite;
        }
        return false;
    });
    driver.Then([] { return !GetLevel()->PathViewRequested; });
    driver.Then(PassesGo(2));
    driver.Then(Do([&] {
        shownOnTheWay = CaptionWordsShow();
        caption = TextOf("caption", "cap_t");
    }));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_GT(framesBeforeTheWhite, 0u);
    EXPECT_TRUE(framesWithCaption.empty()) << "the caption shows over the board in frames "
                                           << ::testing::PrintToString(framesWithCaption);
    EXPECT_TRUE(shownOnTheWay);
    EXPECT_EQ(caption, "On to level 2: The long way round");
}

// What the window shows, as the last present left it, rows from the top.
std::vector<uint32_t> WindowPixels(int width, int height) {
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint32_t> bottomFirst(static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomFirst.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    std::vector<uint32_t> pixels;
    for (int y = height - 1; y >= 0; --y) {
        const auto row = bottomFirst.begin() + static_cast<ptrdiff_t>(y) * width;
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

// Whether a line of the window at the place shows the wrong thing for
// where the picture lies along it: black inside, or not black beside it.
// The lines at its edges, which the scaling blends, are not judged.
bool ShowsWrong(int brightest, int place, int pictureStart, int pictureSize) {
    constexpr int kBlack = 8;
    constexpr int kEdge = 2;
    if (place >= pictureStart + kEdge && place < pictureStart + pictureSize - kEdge) {
        return brightest <= kBlack;
    }
    if (place < pictureStart - kEdge || place >= pictureStart + pictureSize + kEdge) {
        return brightest > kBlack;
    }
    return false;
}

struct ResizedWindowCase {
    const char* name;
    // The window's new client size, and where the 640 x 480 picture is
    // then seen whole at its own shape.
    int width;
    int height;
    int pictureLeft;
    int pictureTop;
    int pictureWidth;
    int pictureHeight;
};

void PrintTo(const ResizedWindowCase& c, std::ostream* out) { *out << c.name; }

class GamePlayResizedWindow : public ::testing::TestWithParam<ResizedWindowCase> {};

// The window manager gives the window of a level in play another shape. The
// picture keeps its own: it fills the window one way and black bars stand
// beside it the other way, so the block stays square and the play screen's
// words keep their shape. (The offscreen window keeps the memory it started
// with, so the sizes stay within it.)
TEST_P(GamePlayResizedWindow, KeepsThePicturesShape) {
    const ResizedWindowCase& c = GetParam();
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    std::vector<uint32_t> shown;
    StartNewGame(driver);
    driver.Then(Do([&c] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), c.width, c.height); }));
    driver.Then(PassesGo(3));
    driver.Then(Do([&] { shown = WindowPixels(c.width, c.height); }));
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    // The columns and rows, by number, that show what they should not: the
    // black of a bar inside the picture, or the picture beside it.
    std::vector<int> wrongColumns;
    for (int x = 0; x < c.width; ++x) {
        const ScreenRect column{static_cast<float>(x), 0.0f, static_cast<float>(x + 1), static_cast<float>(c.height)};
        if (ShowsWrong(Brightest(shown, c.width, column), x, c.pictureLeft, c.pictureWidth)) {
            wrongColumns.push_back(x);
        }
    }
    std::vector<int> wrongRows;
    for (int y = 0; y < c.height; ++y) {
        const ScreenRect row{0.0f, static_cast<float>(y), static_cast<float>(c.width), static_cast<float>(y + 1)};
        if (ShowsWrong(Brightest(shown, c.width, row), y, c.pictureTop, c.pictureHeight)) {
            wrongRows.push_back(y);
        }
    }
    EXPECT_TRUE(wrongColumns.empty()) << ::testing::PrintToString(wrongColumns);
    EXPECT_TRUE(wrongRows.empty()) << ::testing::PrintToString(wrongRows);
}

INSTANTIATE_TEST_SUITE_P(Window, GamePlayResizedWindow,
                         ::testing::Values(ResizedWindowCase{"made_wider", 640, 300, 120, 0, 400, 300},
                                           ResizedWindowCase{"made_taller", 480, 480, 0, 60, 480, 360},
                                           ResizedWindowCase{"made_smaller_at_its_own_shape", 320, 240, 0, 0, 320,
                                                             240}),
                         [](const ::testing::TestParamInfo<ResizedWindowCase>& info) { return info.param.name; });

// Every part of a model whose name holds the word, at any depth.
void PartsNamed(const CPGameObject& model, const std::string& word, std::vector<CPGameObject*>& found) {
    for (const CPRefPtr<CPGameObject>& child : model.GetChildren()) {
        if (child->GetName().find(word) != std::string::npos) {
            found.push_back(child.Get());
        }
        PartsNamed(*child, word, found);
    }
}

// How many pixels above a row differ between two pictures, as a person
// sees a change.
size_t PixelsChangedAbove(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, float row) {
    size_t changed = 0;
    for (size_t i = 0; i < std::min(a.size(), static_cast<size_t>(row) * kWidth); ++i) {
        changed += rendertest::ChannelDistance(a[i], b[i]) > kVisibleChange ? 1 : 0;
    }
    return changed;
}

// The mansion as the way shows it, beside the same view with every window
// lit and with every window dark; the trees of the avenue are put aside for
// the look, and every part is shown again as it was. Only what lies above
// the caption's strip is compared.
struct MansionSeen {
    // Pixels that change when every window is lit: a window shown dark.
    size_t darkWindowPixels = 0;
    // Pixels that change when every window is dark: the lit windows seen.
    size_t litWindowPixels = 0;
};

GameDriver::Step LookAtTheMansion(MansionSeen& seen) {
    auto pass = std::make_shared<int>(0);
    auto shown = std::make_shared<std::map<CPGameObject*, bool>>();
    auto asShown = std::make_shared<std::vector<uint32_t>>();
    return [&seen, pass, shown, asShown] {
        const CPGameObject& mansion = *GetLevel()->MansionModel;
        std::vector<CPGameObject*> trees;
        std::vector<CPGameObject*> panes;
        PartsNamed(mansion, "tree", trees);
        PartsNamed(mansion, "trunk", trees);
        PartsNamed(mansion, "_off", panes);
        const auto lightAll = [&](bool lit) {
            for (CPGameObject* pane : panes) {
                std::string lamp = pane->GetName();
                lamp.erase(lamp.find("_off"), 4);
                pane->SetVisible(!lit);
                mansion.FindChild(lamp)->SetVisible(lit);
            }
        };
        const float strip = RectOf(*GameDriver::FindInterface("caption")->GetWindows().at("cap_strip")).top;
        switch ((*pass)++) {
            case 0:
                for (CPGameObject* part : trees) {
                    (*shown)[part] = part->IsVisible();
                    part->SetVisible(false);
                }
                for (CPGameObject* pane : panes) {
                    std::string lamp = pane->GetName();
                    lamp.erase(lamp.find("_off"), 4);
                    (*shown)[pane] = pane->IsVisible();
                    (*shown)[mansion.FindChild(lamp).Get()] = mansion.FindChild(lamp)->IsVisible();
                }
                return false;
            case 1:
                *asShown = LastFrame();
                lightAll(true);
                return false;
            case 2:
                seen.darkWindowPixels = PixelsChangedAbove(*asShown, LastFrame(), strip);
                lightAll(false);
                return false;
            default:
                seen.litWindowPixels = PixelsChangedAbove(*asShown, LastFrame(), strip);
                for (const auto& [part, visible] : *shown) {
                    part->SetVisible(visible);
                }
                return true;
        }
    };
}

// From a slot that has passed the eleven levels before the last: the last
// level won with its solution, and its way taken from the win screen.
void TakeTheLastWay(GameDriver& driver) {
    ContinueWithSlot(driver, 1);
    Taps(driver, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT,
                  SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    for (const LevelMove move : Solution(kLevels)) {
        driver.Then([] { return Resting(kLevels); });
        driver.Then(Roll(move));
    }
    driver.Then(GameDriver::WaitFor("win"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
}

// The last level won from a slot that has passed the eleven before it:
// the way after it says every room is lit, and every window of the house
// it arrives at is lit.
TEST(GamePlay, TheWayAfterTheLastLevelArrivesAtAHouseWithEveryWindowLit) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutSlot(0, "Tester", kLevels - 1, {});
    GameDriver driver(kPassLimit);
    std::string caption;
    MansionSeen seen;
    TakeTheLastWay(driver);
    // Arrived, and the camera at rest before the house.
    driver.Then([] { return GetLevel()->LightStepDone && GetLevel()->PathViewClock >= kSettledWayTime; });
    driver.Then(Do([&caption] { caption = TextOf("caption", "cap_t"); }));
    driver.Then(LookAtTheMansion(seen));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(caption, "Every room is lit. Well played!");
    // A pane is some 30 x 25 pixels; the camera's last easing over a pass
    // moves a few.
    EXPECT_LT(seen.darkWindowPixels, 100u) << "windows are dark";
    EXPECT_GT(seen.litWindowPixels, 20u * 500u) << "too few lit windows are seen";
}

// A step: the pointer to where the finish of the level in play shows.
GameDriver::Step PointAtTheFinish() {
    auto move = std::make_shared<GameDriver::Step>();
    return [move] {
        if (!*move) {
            const CPLevel& level = *GetLevel();
            const std::optional<ScreenPoint> finish =
                ScreenPointOf(*level.BoxCamera->View, level_geometry::MatrixPosition(level.FinishCell->Model->GetWorldMatrix()),
                              kWidth, kHeight);
            *move = PointAt(static_cast<int>(finish->x), static_cast<int>(finish->y));
        }
        return (*move)();
    };
}

// How many pixels the roll arrows cover in the last frame: they are hidden
// for one frame, compared, and shown again as they were.
GameDriver::Step LookAtTheArrows(size_t& covered) {
    auto pass = std::make_shared<int>(0);
    auto shown = std::make_shared<bool>(false);
    auto withArrows = std::make_shared<std::vector<uint32_t>>();
    return [&covered, pass, shown, withArrows] {
        CPGameObject& arrows = *GetLevel()->ArrowsModel;
        if ((*pass)++ == 0) {
            *withArrows = LastFrame();
            *shown = arrows.IsVisible();
            arrows.SetVisible(false);
            return false;
        }
        covered = PixelsChangedAbove(*withArrows, LastFrame(), static_cast<float>(kHeight));
        arrows.SetVisible(*shown);
        return true;
    };
}

// The pointer rests on the finish, next to the block at the start. The
// block rolls onto the finish and sinks through it: the win screen shows
// the finish bare, with no arrows round where the block was. It is looked
// at once the camera has come to rest over the board.
TEST(GamePlay, TheWinScreenShowsNoArrowsRoundTheEmptyFinish) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutLevelOne("map\nPF\nend\nstart 1 1\n");
    GameDriver driver(kPassLimit);
    size_t atTheStart = 0;
    size_t onTheWinScreen = 0;
    BlockSeen won;
    StartNewGame(driver);
    driver.Then(PointAtTheFinish());
    driver.Then(PassesGo(2));
    driver.Then(LookAtTheArrows(atTheStart));
    driver.Then(Roll(LevelMove::Right));
    driver.Then(GameDriver::WaitFor("win"));
    driver.Then(PlayOn(kSettledPlayTime, won));
    driver.Then(LookAtTheArrows(onTheWinScreen));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_TRUE(won.fell) << "the block does not sink through the finish";
    EXPECT_GT(atTheStart, 500u) << "no arrows round the block at rest";
    EXPECT_LT(onTheWinScreen, 20u) << "arrows round the empty finish";
}

// A roll onto the finish too soon says one tile is left; the block rolls
// off over the last tile and back onto the finish, and wins. While the
// play screen still shows, the box says no more that a tile is left.
TEST(GamePlay, TheTilesLeftBoxGoesWithTheLastTile) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutLevelOne("map\nPFP\nend\nstart 1 1\n");
    GameDriver driver(kPassLimit);
    bool told = false;
    std::string box;
    StartNewGame(driver);
    driver.Then(Roll(LevelMove::Right));
    driver.Then(WaitAtMost(kPassesToAnswer, [] { return WindowShown("hud", "hud_fall"); }, told));
    driver.Then([] { return Resting(1); });
    driver.Then(Roll(LevelMove::Right));
    driver.Then([] { return Resting(1); });
    driver.Then(Roll(LevelMove::Left));
    driver.Then([] { return !GetLevel()->PlayClockRunning; });
    // 0.3 s after the win.
    driver.Then(PassesGo(18));
    driver.Then(Do([&box] {
        box = std::string(GameDriver::Showing("hud") ? "play screen" : "no play screen") + ", " +
              (WindowShown("hud", "hud_fall") ? "box \"" + TextOf("hud", "hud_fall_t") + "\"" : "no box") + ", " +
              TextOf("hud", "hud_plates");
    }));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_TRUE(told);
    EXPECT_EQ(box, "play screen, no box, Tiles 0");
}

// Where the notice of a failed save shows now: the screen whose place it
// takes and its words, then each thing it covers of that screen and of the
// others shown, and each word of it outside its place; "no notice" when no
// place shows.
std::string NoticeShown() {
    const CPInterface* notice = GameDriver::FindInterface("notice");
    if (notice == nullptr) {
        return "no notice";
    }
    std::string seen;
    for (const auto& [name, window] : notice->GetWindows()) {
        if (!window->IsVisible()) {
            continue;
        }
        const std::string screen = name.substr(3);
        const gamedata::ScreenRect place{name, window->GetX(), window->GetY(),
                                         window->GetX() + window->GetVertices()[2].x,
                                         window->GetY() + window->GetVertices()[2].y};
        const auto words = notice->GetTexts().find(name + "_t");
        if (words == notice->GetTexts().end()) {
            seen += name + " with no words";
            continue;
        }
        seen += screen + ": " + words->second.text;
        for (const CPVertex& glyph :
             static_cast<const CPRenderObject&>(*words->second.object->GetRenderable()).GetLocalVertices()) {
            if (glyph.x < place.left || glyph.x > place.right || glyph.y < place.top || glyph.y > place.bottom) {
                seen += " (runs out of its place)";
                break;
            }
        }
        for (const CPInterface* ui : GetInterfaceRegistry().GetInterfaces()) {
            if (ui == notice || ui->GetName() == "backdrop" || (!ui->IsActive() && ui->GetName() != screen)) {
                continue;
            }
            for (const gamedata::ScreenRect& needed : NeededRects(*ui, static_cast<float>(kSmallWidth))) {
                if (Overlap(place, needed)) {
                    seen += " covers " + ui->GetName() + "." + needed.name;
                }
            }
        }
    }
    return seen.empty() ? "no notice" : seen;
}

// A step: a look at the notice once the screen is shown and drawn.
void LookAtTheNotice(GameDriver& driver, const std::string& screen, std::vector<std::string>& seen) {
    if (screen != "caption") {
        driver.Then(GameDriver::WaitFor(screen));
    }
    driver.Then(PassesGo(3));
    driver.Then(Do([&seen] { seen.push_back(NoticeShown()); }));
}

const char* const kNotSaved = "Progress not saved: Saves is not a folder";

// Every save fails: the notice of the new game's save is looked at over
// each screen the player reaches from the play screen in its time; the
// screens that list the slots tell in their turn that they cannot be read.
TEST(GamePlay, TheNoticeOfAFailedSaveCoversNothingOnTheScreensItShowsOver) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    WriteBytes("data/Saves", Bytes("not a folder"));
    GameDriver driver(kPassLimit);
    std::vector<std::string> seen;
    driver.Then(GameDriver::WaitFor("menu"));
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    LookAtTheNotice(driver, "hud", seen);
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    LookAtTheNotice(driver, "pause", seen);
    Taps(driver, {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN});
    LookAtTheNotice(driver, "levels", seen);
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    LookAtTheNotice(driver, "menu", seen);
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    LookAtTheNotice(driver, "newgame", seen);
    Taps(driver, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    LookAtTheNotice(driver, "slots", seen);
    Taps(driver, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    LookAtTheNotice(driver, "options", seen);
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    const std::string told = std::string(": ") + kNotSaved;
    const std::string unread = ": Saves cannot be read: Saves is not a folder";
    EXPECT_EQ(seen, (std::vector<std::string>{"hud" + told, "pause" + told, "levels" + told, "menu" + told,
                                              "newgame" + unread, "slots" + unread,
                                              "options: Saves cannot be read:^Saves is not a folder"}));
}

// The win's save fails too: its notice over the win screen, and over the
// way to the next level.
TEST(GamePlay, TheNoticeOfAFailedSaveCoversNothingOnTheWinScreenOrTheWay) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    WriteBytes("data/Saves", Bytes("not a folder"));
    GameDriver driver(kPassLimit);
    std::vector<std::string> seen;
    WinTheFirstLevel(driver);
    LookAtTheNotice(driver, "win", seen);
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    LookAtTheNotice(driver, "caption", seen);
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(seen, (std::vector<std::string>{std::string("win: ") + kNotSaved, std::string("caption: ") + kNotSaved}));
}


// What a player sees of a way, on its level's clock: when the room it
// arrives at lights, when its caption's words first show and when the
// white that closes the way begins; -1 for never.
struct WaySeen {
    float lit = -1.0f;
    float words = -1.0f;
    float white = -1.0f;
};

// Seconds of the level's clock a way is watched on after its room lit,
// when no white closes it before.
constexpr float kWatchAfterTheLight = 5.0f;
// A pixel of the way's words: each channel at least this, and the three
// this close, a white no part of the house, its lit windows or the avenue
// shows; and how many of them make the words seen.
constexpr int kWordWhite = 224;
constexpr int kWordGrey = 16;
constexpr size_t kWordPixels = 100;

// Whether the last frame shows the way's words over the house, by their
// white: lit windows behind them outshine a test of brightness alone.
bool WhiteWordsShow() {
    const std::optional<ScreenRect> words = CaptionWords();
    if (!words) {
        return false;
    }
    const std::vector<uint32_t> pixels = LastFrame();
    size_t white = 0;
    for (int y = std::max(0, static_cast<int>(words->top)); y < std::min(kHeight, static_cast<int>(words->bottom));
         ++y) {
        for (int x = std::max(0, static_cast<int>(words->left)); x < std::min(kWidth, static_cast<int>(words->right));
             ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
            const int channels[] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                                    static_cast<int>(pixel & 0xFF)};
            const auto [low, high] = std::minmax({channels[0], channels[1], channels[2]});
            white += low >= kWordWhite && high - low <= kWordGrey ? 1 : 0;
        }
    }
    return white >= kWordPixels;
}

// A step from the end of the white the way opens with: it looks at each
// frame until the white that closes the way begins, or for a while after
// the light.
GameDriver::Step WatchTheWay(WaySeen& seen) {
    return [&seen] {
        const CPLevel& level = *GetLevel();
        const float now = level.LevelClock;
        if (seen.lit < 0.0f && level.LightStepDone) {
            seen.lit = now;
        }
        if (seen.words < 0.0f && WhiteWordsShow()) {
            seen.words = now;
        }
        if (GetRender()->GetFadeLevel() < static_cast<float>(CPRender::kFullLevel)) {
            seen.white = now;
            return true;
        }
        return seen.lit >= 0.0f && now - seen.lit > kWatchAfterTheLight;
    };
}

bool WayOpened() { return GetLevel()->PathViewActive && !GetLevel()->PathViewRequested; }

// Seconds a person takes to see which room has lit.
constexpr float kRoomSeenLit = 2.0f;

// The way from the first level: the room it arrives at lights, and is seen
// lit a while before the white closes the way.
TEST(GamePlay, TheWaysRoomIsSeenLitBeforeTheWhiteClosesTheWay) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    GameDriver driver(kPassLimit);
    WaySeen seen;
    WinTheFirstLevel(driver);
    Taps(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(WayOpened);
    driver.Then(WatchTheWay(seen));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    ASSERT_GE(seen.lit, 0.0f) << "the room never lights";
    ASSERT_GE(seen.white, 0.0f) << "no white closes the way";
    EXPECT_GE(seen.white - seen.lit, kRoomSeenLit);
}

// The way after the last level: its words, that every room is lit, show
// once the last room has lit, not before.
TEST(GamePlay, TheLastWaysWordsFollowTheLight) {
    GameArchiveFolder folder(kSmallWidth, kSmallHeight);
    PutSlot(0, "Tester", kLevels - 1, {});
    GameDriver driver(kPassLimit);
    WaySeen seen;
    TakeTheLastWay(driver);
    driver.Then(WayOpened);
    driver.Then(WatchTheWay(seen));
    driver.Run();

    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    ASSERT_GE(seen.lit, 0.0f) << "the last room never lights";
    ASSERT_GE(seen.words, 0.0f) << "the words never show";
    EXPECT_GE(seen.words, seen.lit) << "the words show " << seen.lit - seen.words << " s before the light";
}

}  // namespace
}  // namespace gamedata
