// The menus as a player meets them in the real program: the level select
// under the arrow keys, the saved games told apart, a new game over full
// slots, a new resolution and the sizes offered, the play screen's hint
// after the Restart key was bound to another key, and a level whose file is
// damaged.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "game/puzzle/PLevel.h"
#include "scriptapi/SaveSlot.h"
#include "support/LogCapture.h"

namespace gamedata {
namespace {

constexpr uint64_t kPassLimit = 20000;

std::string ScreenText(const std::string& screen, const std::string& name) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    return ui == nullptr ? std::string() : ui->GetTexts().at(name).text;
}

std::string HotName(const std::string& screen) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    return ui == nullptr || !ui->GetHotElement() ? std::string() : ui->GetHotElement()->GetName();
}

// A step that notes what the screen shows now.
GameDriver::Step Note(std::vector<std::string>& seen, const std::string& screen, const std::string& text) {
    return [&seen, screen, text] {
        seen.push_back(HotName(screen) + " | " + ScreenText(screen, text));
        return true;
    };
}

void StoreGame(int32_t slot, const std::string& name, int32_t passed, uint16_t hour) {
    SaveSlot contents;
    contents.ProfileName = name;
    contents.PlayerName = name;
    contents.RacesPassed = passed;
    contents.Mission = passed + 1;
    contents.Stamp.wYear = 2026;
    contents.Stamp.wMonth = 12;
    contents.Stamp.wDay = 14;
    contents.Stamp.wHour = hour;
    ASSERT_EQ(StoreSlot(slot, contents), SaveFailure::kNone);
}

void TapKeys(GameDriver& driver, std::initializer_list<SDL_Scancode> keys) {
    for (const SDL_Scancode key : keys) {
        driver.Then(GameDriver::Tap(key));
    }
}

// Two saves of one name show their level and time; in the level select,
// Left and Right step one card, Down one row (to Back below the last), and
// a locked card takes the keys to say it is locked, without a button lit.
TEST(GameMenus, SavesAreToldApartAndTheLevelSelectStepsCardByCard) {
    GameArchiveFolder folder(800, 600);
    StoreGame(0, "Ann", 1, 9);
    StoreGame(1, "Ann", 4, 21);
    GameDriver driver(kPassLimit);
    std::vector<std::string> slots;
    std::vector<std::string> cards;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    driver.Then(Note(slots, "slots", "s_1_t"));
    driver.Then(Note(slots, "slots", "s_2_t"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("levels"));
    for (const SDL_Scancode key : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN,
                                   SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN}) {
        driver.Then(GameDriver::Tap(key));
        driver.Then(Note(cards, "levels", "lv_info"));
    }
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(slots,
              (std::vector<std::string>{" | Ann^Level 2  2026-12-14 09:00", " | Ann^Level 5  2026-12-14 21:00"}));
    EXPECT_EQ(cards, (std::vector<std::string>{
                         "l_1 | Level 1: First steps   (par 8)",
                         "l_2 | Level 2: The long way round   (par 13)",
                         " | Locked until the level before is won",
                         " | Locked until the level before is won",
                         " | Locked until the level before is won",
                         " | Locked until the level before is won",
                         " | Locked until the level before is won",
                         "lv_back | ",
                     }));
}

// With Restart bound to T, the play screen's hint names T, and T restarts.
TEST(GameMenus, TheHintNamesTheKeyBoundToRestart) {
    GameArchiveFolder folder(800, 600);
    WriteBytes("actions.cfg", Bytes("menu;menu;Esc;false\r\nrestart;restart;T;false\r\n"));
    GameDriver driver(kPassLimit);
    std::string hint;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("hud"));
    driver.Then([&hint] {
        hint = ScreenText("hud", "hud_hint");
        return true;
    });
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(hint, "Esc: menu     T: restart");
}

// With every slot full, the new game says which save it takes the place
// of: the one saved longest ago.
TEST(GameMenus, ANewGameOverFullSlotsSaysWhichSaveItReplaces) {
    GameArchiveFolder folder(800, 600);
    StoreGame(0, "Ann", 3, 12);
    StoreGame(1, "Ben", 0, 8);
    StoreGame(2, "Cy", 7, 15);
    GameDriver driver(kPassLimit);
    std::vector<std::string> note;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(Note(note, "newgame", "n_note"));
    driver.Then(Note(note, "newgame", "n_note_slot"));
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(note, (std::vector<std::string>{" | Every slot is full; this replaces",
                                              " | Ben^Level 1  2026-12-14 08:00"}));
}

// A resolution chosen in the options says when it takes effect.
TEST(GameMenus, ANewResolutionSaysItComesWithTheNextStart) {
    GameArchiveFolder folder(800, 600);
    GameDriver driver(kPassLimit);
    std::vector<std::string> shown;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(Note(shown, "options", "o_res_later"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(Note(shown, "options", "o_res_v"));
    driver.Then(Note(shown, "options", "o_res_later"));
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(shown, (std::vector<std::string>{" | ", "o_res | 1024 x 768", "o_res | from the next start"}));
}

// On a screen of 1024 x 768 the options go round the sizes that fit it and
// offer none larger, which could not be made at the next start.
TEST(GameMenus, TheResolutionsOfferedAreThoseTheScreenHolds) {
    GameArchiveFolder folder(1024, 768);
    GameDriver driver(kPassLimit);
    SDL_DisplayMode screen{};
    std::vector<std::string> offered;

    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then([&screen] { return SDL_GetDesktopDisplayMode(0, &screen) == 0; });
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("options"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_DOWN));
    for (int press = 0; press < 4; ++press) {
        driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
        driver.Then(Note(offered, "options", "o_res_v"));
    }
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    ASSERT_EQ(screen.w, 1024);
    ASSERT_EQ(screen.h, 768);
    EXPECT_EQ(offered, (std::vector<std::string>{"o_res | 640 x 480", "o_res | 800 x 600", "o_res | 1024 x 768",
                                                 "o_res | 640 x 480"}));
}

// A level whose file is damaged is not shown as an empty board: the player
// is back in the level select, told that the level cannot be played, and
// the log names the file once.
TEST(GameMenus, ALevelThatCannotBePlayedSendsThePlayerBackToTheLevelSelect) {
    GameArchiveFolder folder(800, 600);
    WriteBytes("data/levels/level1.lvl", Bytes("\x01\x02 not a level \x03"));
    LogCapture log;
    GameDriver driver(kPassLimit);
    std::string said;
    bool playing = true;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("levels"));
    for (int pass = 0; pass < 3; ++pass) {
        driver.Then([] { return true; });
    }
    driver.Then([&] {
        said = ScreenText("levels", "lv_info");
        playing = GameDriver::Showing("hud") || GetLevel() != nullptr;
        return true;
    });
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(said, "Level 1 is damaged and cannot be played");
    EXPECT_FALSE(playing);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find("level1.lvl") != std::string::npos; }),
              1);
    EXPECT_FALSE(log.Contains("light of unknown type"));
}

}  // namespace
}  // namespace gamedata
