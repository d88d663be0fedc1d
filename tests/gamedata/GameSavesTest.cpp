// Saving as a player meets it in the real program: a save that cannot be
// written says so on the screen, with why, and a damaged save is listed as
// damaged, not as an empty slot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "LevelSteps.h"
#include "ShippedSolution.h"
#include "Render/PRender.h"
#include "Render/PixelReference.h"
#include "interface/PEditBox.h"
#include "scene/PRenderObject.h"
#include "scriptapi/SaveSlot.h"
#include "support/LogCapture.h"

namespace gamedata {
namespace {

constexpr uint64_t kPassLimit = 20000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The rows the notice's strip covers on the play screen, under its panels.
constexpr int kNoticeTop = 106;
constexpr int kNoticeBottom = 128;

std::string ScreenText(const std::string& screen, const std::string& name) {
    const CPInterface* ui = GameDriver::FindInterface(screen);
    return ui == nullptr ? std::string() : ui->GetTexts().at(name).text;
}

GameDriver::Step Do(std::function<void()> action) {
    return [action] {
        action();
        return true;
    };
}

GameDriver::Step PassesGo(int passes) {
    auto left = std::make_shared<int>(passes);
    return [left] { return --*left <= 0; };
}

void TapKeys(GameDriver& driver, std::initializer_list<SDL_Scancode> keys) {
    for (const SDL_Scancode key : keys) {
        driver.Then(GameDriver::Tap(key));
    }
}

// The first level of a new game, some passes after it shows: the notice's
// text, "" when it never came, and the window's rows the notice would cover.
struct NewGameSeen {
    std::string notice;
    std::vector<uint32_t> noticeRows;
};

NewGameSeen PlayANewGame() {
    GameDriver driver(kPassLimit);
    NewGameSeen seen;
    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("hud"));
    driver.Then(PassesGo(3));
    driver.Then(Do([&seen] {
        seen.notice = GameDriver::FindInterface("notice") ? ScreenText("notice", "nt_hud_t") : "";
        const std::vector<uint32_t> pixels = rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight);
        if (const char* folder = std::getenv("BF_SCREENSHOT_DIR")) {
            rendertest::WritePng(std::string(folder) + "/new_game_" + std::to_string(seen.notice.size()) + ".png",
                                 pixels, kWidth, kHeight);
        }
        seen.noticeRows.assign(pixels.begin() + kNoticeTop * kWidth, pixels.begin() + kNoticeBottom * kWidth);
    }));
    driver.Run();
    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    return seen;
}

int Brightness(uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF); }

// A new game whose save cannot be written starts all the same, and a
// notice at the top of the screen says the progress was not saved and why;
// a new game saved shows none.
TEST(GameSaves, ASaveThatFailsIsToldOnTheScreen) {
    std::vector<uint32_t> savedRows;
    {
        GameArchiveFolder folder(kWidth, kHeight);
        const NewGameSeen saved = PlayANewGame();
        EXPECT_EQ(saved.notice, "");
        EXPECT_TRUE(ReadSlot(0).Game.has_value());
        savedRows = saved.noticeRows;
    }
    GameArchiveFolder folder(kWidth, kHeight);
    WriteBytes("data/Saves", Bytes("not a folder"));
    const LogCapture log;
    const NewGameSeen failed = PlayANewGame();

    EXPECT_EQ(failed.notice, "Progress not saved: Saves is not a folder");
    EXPECT_TRUE(log.Contains("save slots cannot be looked at (not_a_folder); no slot is chosen"));
    ASSERT_EQ(failed.noticeRows.size(), savedRows.size());
    size_t changed = 0;
    for (size_t i = 0; i < savedRows.size(); ++i) {
        changed += std::abs(Brightness(failed.noticeRows[i]) - Brightness(savedRows[i])) > 60 ? 1 : 0;
    }
    EXPECT_GT(changed, savedRows.size() / 4) << "the notice is drawn over the level";
}

// The slot screen lists a damaged save as such, between a game and an
// empty slot.
TEST(GameSaves, ADamagedSaveIsListedAsDamaged) {
    GameArchiveFolder folder(kWidth, kHeight);
    WriteBytes("data/Saves/save0.sav", Bytes("no slot"));
    SaveSlot ann;
    ann.ProfileName = "Ann";
    ann.RacesPassed = 4;
    ann.Mission = 5;
    ann.Stamp.wYear = 2026;
    ann.Stamp.wMonth = 12;
    ann.Stamp.wDay = 14;
    ann.Stamp.wHour = 21;
    ASSERT_EQ(StoreSlot(1, ann), SaveFailure::kNone);
    GameDriver driver(kPassLimit);
    std::vector<std::string> slots;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    driver.Then(Do([&slots] {
        for (const char* text : {"s_1_t", "s_2_t", "s_3_t"}) {
            slots.push_back(ScreenText("slots", text));
        }
    }));
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    EXPECT_EQ(slots, (std::vector<std::string>{"- damaged save -", "Ann^Level 5  2026-12-14 21:00", "- empty slot -"}));
}

// How the saves folder cannot be read as a new game starts, how it is put
// back once the game plays, and why the player is told it was not read.
struct UnreadFolderCase {
    const char* name;
    void (*takeAway)();
    void (*putBack)();
    const char* why;
};

std::ostream& operator<<(std::ostream& out, const UnreadFolderCase& c) { return out << c.name; }

const UnreadFolderCase kUnreadFolders[] = {
    {"APlainFileInItsPlace",
     [] {
         std::filesystem::rename("data/Saves", "kept");
         WriteBytes("data/Saves", Bytes("not a folder"));
     },
     [] {
         std::filesystem::remove("data/Saves");
         std::filesystem::rename("kept", "data/Saves");
     },
     "Saves is not a folder"},
    {"ALinkToAFolderThatIsAway",
     [] {
         std::filesystem::rename("data/Saves", "away");
         std::filesystem::create_directory_symlink("../elsewhere", "data/Saves");
     },
     [] { std::filesystem::rename("away", "elsewhere"); }, "Saves folder is missing"},
};

class UnreadSlotsTest : public ::testing::TestWithParam<UnreadFolderCase> {};

// Every slot full and the saves folder unreadable as a new game starts: the
// slot list and the new-game screen say the saves cannot be read, and why;
// the first save is refused; and once the folder is back, winning a level
// writes the new game over no one's, as no screen named a player whose
// place it takes: the player is told why it was not saved.
TEST_P(UnreadSlotsTest, ANewGameTakesNoPlayersPlaceAndThePlayerIsToldWhy) {
    GameArchiveFolder folder(kWidth, kHeight);
    std::vector<std::vector<uint8_t>> games;
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        SaveSlot player;
        player.ProfileName = "p" + std::to_string(slot + 1);
        player.Mission = 1;
        player.Stamp.wYear = static_cast<uint16_t>(2020 + slot);
        ASSERT_EQ(StoreSlot(slot, player), SaveFailure::kNone);
        games.push_back(ReadBytes("data/Saves/save" + std::to_string(slot) + ".sav"));
    }
    GetParam().takeAway();
    GameDriver driver(kPassLimit);
    std::vector<std::string> slots;
    std::string slotsNotice;
    std::string newGameNotice;
    std::string newGameNote = "unread";
    std::string playNotice;
    std::string winNotice;

    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    driver.Then(Do([&] {
        for (const char* text : {"s_1_t", "s_2_t", "s_3_t"}) {
            slots.push_back(ScreenText("slots", text));
        }
        slotsNotice = ScreenText("notice", "nt_slots_t");
    }));
    TapKeys(driver, {SDL_SCANCODE_ESCAPE});
    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(Do([&] {
        newGameNotice = ScreenText("notice", "nt_newgame_t");
        newGameNote = ScreenText("newgame", "n_note");
    }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then([] { return Resting(1); });
    driver.Then(Do([&] {
        playNotice = ScreenText("notice", "nt_hud_t");
        GetParam().putBack();
    }));
    for (const LevelMove move : Solution(1)) {
        driver.Then([] { return Resting(1); });
        driver.Then(Roll(move));
    }
    driver.Then(GameDriver::WaitFor("win"));
    driver.Then(PassesGo(3));
    driver.Then(Do([&] {
        winNotice = ScreenText("notice", "nt_win_t");
        if (const char* screenshots = std::getenv("BF_SCREENSHOT_DIR")) {
            rendertest::WritePng(std::string(screenshots) + "/unread_slots_win.png",
                                 rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight), kWidth,
                                 kHeight);
        }
    }));
    driver.Run();

    ASSERT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    const std::string why = GetParam().why;
    EXPECT_EQ(slots, std::vector<std::string>(3, "- cannot be read -"));
    EXPECT_EQ(slotsNotice, "Saves cannot be read: " + why);
    EXPECT_EQ(newGameNotice, "Saves cannot be read: " + why);
    EXPECT_EQ(newGameNote, "") << "no player's place is named";
    EXPECT_EQ(playNotice, "Progress not saved: " + why);
    EXPECT_EQ(winNotice, "Progress not saved: every slot holds another game");
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        EXPECT_EQ(ReadBytes("data/Saves/save" + std::to_string(slot) + ".sav"), games[slot]) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreadSlotsTest, ::testing::ValuesIn(kUnreadFolders),
                         [](const ::testing::TestParamInfo<UnreadFolderCase>& info) { return info.param.name; });

// A text's glyph quads as laid out, the first count of them.
std::vector<CPVertex> Glyphs(const std::string& screen, const std::string& name, size_t count) {
    const TextRecord& text = GameDriver::FindInterface(screen)->GetTexts().at(name);
    const std::vector<CPVertex>& vertices =
        static_cast<const CPRenderObject&>(*text.object->GetRenderable()).GetLocalVertices();
    return {vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(std::min(vertices.size(), 4 * count))};
}

// From the first quad's left edge to the farthest right edge.
float WidthOf(const std::vector<CPVertex>& glyphs) {
    float right = glyphs.empty() ? 0.0f : glyphs[0].x;
    for (const CPVertex& corner : glyphs) {
        right = std::max(right, corner.x);
    }
    return glyphs.empty() ? 0.0f : right - glyphs[0].x;
}

// The white pixels of the frame over the glyphs.
int InkOver(const std::vector<CPVertex>& glyphs) {
    const std::vector<uint32_t> pixels = rendertest::ReadBackPixels(*GetRender()->GetDevice(), kWidth, kHeight);
    int ink = 0;
    for (size_t quad = 0; quad + 3 < glyphs.size(); quad += 4) {
        for (int y = static_cast<int>(glyphs[quad].y); y < static_cast<int>(glyphs[quad + 2].y); ++y) {
            for (int x = static_cast<int>(glyphs[quad].x); x < static_cast<int>(glyphs[quad + 2].x); ++x) {
                const uint32_t pixel = pixels[static_cast<size_t>(y * kWidth + x)];
                ink += ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200 ? 1 : 0;
            }
        }
    }
    return ink;
}

// A name as the player sees it: in the field as typed, in the slot file,
// and in the slot list, the name's line of the slot's text.
struct NameSeen {
    std::string field;
    float fieldWidth = 0.0f;
    int fieldInk = 0;
    std::string saved;
    std::string slot;
    float slotWidth = 0.0f;
    int slotInk = 0;
};

// Types the name (UTF-8, as the window system hands typed text over) into
// a new game's field, starts the game, goes back to the menu through the
// pause menu and opens the slot list.
NameSeen TypeAndList(const std::string& typed) {
    GameArchiveFolder folder(kWidth, kHeight);
    GameDriver driver(kPassLimit);
    NameSeen seen;
    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("newgame"));
    driver.Then(Do([typed] { GameDriver::Type(typed); }));
    // A typed character a pass, then the script's turn.
    driver.Then(PassesGo(30));
    driver.Then(Do([&seen] {
        seen.field = GameDriver::FindInterface("newgame")->GetEditBoxText("n_name");
        const std::vector<CPVertex> glyphs = Glyphs("newgame", "n_name", seen.field.size());
        seen.fieldWidth = WidthOf(glyphs);
        seen.fieldInk = InkOver(glyphs);
    }));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_RETURN));
    driver.Then(GameDriver::WaitFor("hud"));
    driver.Then(GameDriver::Tap(SDL_SCANCODE_ESCAPE));
    driver.Then(GameDriver::WaitFor("pause"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("menu"));
    TapKeys(driver, {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
    driver.Then(GameDriver::WaitFor("slots"));
    driver.Then(PassesGo(3));
    driver.Then(Do([&seen] {
        for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
            if (const std::optional<SaveSlot> game = ReadSlot(slot).Game) {
                seen.saved = game->ProfileName;
                const std::string text = "s_" + std::to_string(slot + 1) + "_t";
                seen.slot = ScreenText("slots", text);
                const std::vector<CPVertex> glyphs = Glyphs("slots", text, seen.saved.size());
                seen.slotWidth = WidthOf(glyphs);
                seen.slotInk = InkOver(glyphs);
            }
        }
    }));
    driver.Run();
    EXPECT_TRUE(driver.Finished()) << driver.StepsLeft() << " steps left";
    return seen;
}

// A name typed with letters beyond ASCII shows as typed in the field and,
// saved as the code page's bytes, in the slot list: every letter as wide
// as its plain form (the fonts draw accents on the same advance), and the
// accents adding ink to what the plain name shows.
TEST(GameSaves, ANameWithAccentsShowsAsTypedInTheFieldAndTheSlot) {
    const NameSeen plain = TypeAndList("Zoe Uni");
    const NameSeen accented = TypeAndList("Zo\u00EB \u00DCn\u00EF");
    const std::string bytes = "Zo\xEB \xDCn\xEF";

    EXPECT_EQ(plain.field, "Zoe Uni");
    EXPECT_EQ(accented.field, bytes);
    EXPECT_EQ(accented.saved, bytes);
    EXPECT_EQ(accented.slot.substr(0, accented.slot.find('^')), bytes);
    EXPECT_GT(plain.fieldWidth, 0.0f);
    EXPECT_FLOAT_EQ(accented.fieldWidth, plain.fieldWidth);
    EXPECT_FLOAT_EQ(accented.slotWidth, plain.slotWidth);
    EXPECT_GT(accented.fieldInk, plain.fieldInk);
    EXPECT_GT(accented.slotInk, plain.slotInk);
}

}  // namespace
}  // namespace gamedata
