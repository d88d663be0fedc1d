// The game's screens as the scripts show them: every interface file names a
// script of the list and strings of the string table, and fits the smallest
// screen; a few screens drawn on OpenGL show their buttons where the mouse
// finds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "PlayScreen.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PixelReference.h"
#include "core/FrameValues.h"
#include "core/PFileReader.h"
#include "core/PKernel.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "interface/InterfaceFile.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PButton.h"
#include "interface/PInterface.h"
#include "interface/PWindow.h"
#include "interface/SPFontManager.h"
#include "platform/Window.h"

namespace gamedata {
namespace {

// Lists the screens by the files in the source data's interface folder whose names end in
// "1024.int", with that ending cut off, so "menu1024.int" gives "menu"; a file named just
// "1024.int" is skipped by the length test. The names come in the folder's listing order and
// become the test names of both suites below.
std::vector<std::string> InterfaceNames() {
    std::vector<std::string> names;
    const std::string suffix = "1024.int";
    for (const auto& entry : std::filesystem::directory_iterator(SourceData() / "interface")) {
        const std::string file = entry.path().filename().string();
        if (file.size() > suffix.size() && file.ends_with(suffix)) {
            names.push_back(file.substr(0, file.size() - suffix.size()));
        }
    }
    return names;
}

// Reads the script list and keeps each line's text up to its first space, or the whole line when
// it has none. A list that fails to load is reported as a failed expectation, and reading goes on
// with whatever was loaded.
std::set<std::string> ListedScripts() {
    CPFileReader list("Data\\Scripts\\list.dat");
    EXPECT_EQ(list.Load(), 0);
    CPSectionReader reader(list.GetData(), static_cast<int32_t>(list.GetLength()));
    std::set<std::string> names;
    std::string line;
    while (reader.ReadLine(line)) {
        names.insert(line.substr(0, line.find(' ')));
    }
    return names;
}

// The game's strings and fonts, without a screen.
class GameInterfaceFiles : public ::testing::TestWithParam<std::string> {
protected:
    // The settings are set to the smallest screen before the strings and fonts load, so every
    // interface loaded in these tests lays out at 640 x 480; TearDown puts the settings back for
    // the next test.
    void SetUp() override {
        g_Settings.screenWidth = 640;
        g_Settings.screenHeight = 480;
        data_.LoadStrings();
        fonts_.LoadFonts();
    }
    void TearDown() override { ResetSettings(); }

    // Reads the screen's file afresh on each call. A load or parse failure is a failed
    // expectation, not a stop, so the caller still gets whatever contents were filled in.
    InterfaceFileContents Contents() const {
        CPFileReader file("Data\\Interface\\" + GetParam() + "1024.int");
        EXPECT_EQ(file.Load(), 0);
        InterfaceFileContents contents;
        EXPECT_TRUE(ReadInterfaceFile(file.GetData(), static_cast<int32_t>(file.GetLength()), contents));
        return contents;
    }

    // Takes only text blocks, each read from its first line; at() throws if a text block has no
    // lines.
    std::vector<TextLine> TextLines() const {
        std::vector<TextLine> lines;
        for (const InterfaceElementBlock& block : Contents().elements) {
            if (block.kind == InterfaceElementBlock::Text) {
                lines.push_back(ReadTextLine(block.lines.at(0)));
            }
        }
        return lines;
    }

    // Lays the text out on a throwaway object only to learn its width, which BuildText hands back
    // through the pointer; it stays 0 if nothing is written there.
    float TextWidth(const std::string& font, const std::string& text) {
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "text"));
        object->SetRenderable(new CPRenderObject(nullptr));
        float width = 0.0f;
        fonts_.BuildText(object, 0.0f, 0.0f, font, text, &width);
        return width;
    }

    // Declared first, so the folder is built before the strings and fonts load from it and
    // destroyed after them.
    GameFolder folder_;
    CPGameData data_;
    SPFontManager fonts_;
};

TEST_P(GameInterfaceFiles, NamesListedScriptsKnownStringsAndFonts) {
    const InterfaceFileContents contents = Contents();
    // The script must appear in the list exactly once as a name, and the texture must exist among
    // the source textures.
    EXPECT_EQ(ListedScripts().count(contents.script), 1u) << contents.script;
    EXPECT_TRUE(std::filesystem::exists(SourceData() / "textures" / contents.texture)) << contents.texture;
    for (const TextLine& text : TextLines()) {
        EXPECT_EQ(data_.Strings.count(text.key), 1u) << text.name << ": " << text.key;
        EXPECT_TRUE(fonts_.FindFont(text.font)) << text.name << ": " << text.font;
    }
}

// At 640 x 480, the smallest screen the options offer, nothing is cut off.
TEST_P(GameInterfaceFiles, FitsTheSmallestScreen) {
    CPRefPtr<CPInterface> ui(new CPInterface);
    ui->Load(GetParam(), 0);
    ASSERT_FALSE(ui->GetElements().empty());
    for (const CPRefPtr<CPWindow>& window : ui->GetElements()) {
        // The third vertex is the window's far corner, measured from its own position, so the
        // right edge is X plus corner.x: a window at x 600 with corner.x 40 ends at 640 and
        // passes, one at 601 does not.
        const CPVertex& corner = window->GetVertices()[2];
        EXPECT_GE(window->GetX(), -0.5f) << window->GetName();
        EXPECT_GE(window->GetY(), -0.5f) << window->GetName();
        EXPECT_LE(window->GetX() + corner.x, 640.0f) << window->GetName();
        EXPECT_LE(window->GetY() + corner.y, 480.0f) << window->GetName();
    }
    for (const TextLine& line : TextLines()) {
        const TextRecord& text = ui->GetTexts().at(line.name);
        const CPRefPtr<SPFont> font = fonts_.FindFont(text.font);
        ASSERT_TRUE(font) << line.name;
        EXPECT_GE(text.x, 0.0f) << line.name;
        EXPECT_GE(text.y, 0.0f) << line.name;
        // The width is measured on the string the text's key names in the string table, which is
        // what the player reads there.
        EXPECT_LE(text.x + TextWidth(text.font, data_.Strings[line.key]), 640.0f) << line.name;
        EXPECT_LE(text.y + font->GetHeight(), 480.0f) << line.name;
    }
}

// Each text keeps its place on the box under its first letter, the
// smallest window there, at both ends of the sizes the options offer: what
// fits its box at 640 x 480 fits it at 1600 x 1200 too.
TEST_P(GameInterfaceFiles, KeepEachTextInPlaceOnItsBoxAtEverySize) {
    // For each text, a point 1 pixel right of its start and half a font height down picks the
    // smallest window containing it; an equal area keeps the window met first. The result maps the
    // text to the window's name and its offset inside it, so a text at (110, 50) on a box at (100,
    // 40) gives "box 10.000000,10.000000". Texts over no window are left out of the map.
    const auto places = [this](int width, int height) {
        g_Settings.screenWidth = width;
        g_Settings.screenHeight = height;
        CPRefPtr<CPInterface> ui(new CPInterface);
        ui->Load(GetParam(), 0);
        std::map<std::string, std::string> placed;
        for (const auto& [name, text] : ui->GetTexts()) {
            const float x = text.x + 1.0f;
            const float y = text.y + 0.5f * fonts_.FindFont(text.font)->GetHeight();
            const CPWindow* box = nullptr;
            float boxArea = 0.0f;
            for (const CPRefPtr<CPWindow>& window : ui->GetElements()) {
                const CPVertex& corner = window->GetVertices()[2];
                const bool under = x >= window->GetX() && x <= window->GetX() + corner.x && y >= window->GetY() &&
                                   y <= window->GetY() + corner.y;
                if (under && (box == nullptr || corner.x * corner.y < boxArea)) {
                    box = window.Get();
                    boxArea = corner.x * corner.y;
                }
            }
            if (box != nullptr) {
                placed[name] = box->GetName() + " " + std::to_string(text.x - box->GetX()) + "," +
                               std::to_string(text.y - box->GetY());
            }
        }
        return placed;
    };
    // Each call sets its own size, so the order in which the two arguments are evaluated does not
    // change the result.
    EXPECT_EQ(places(640, 480), places(1600, 1200));
}

// The screens drawn on OpenGL at 800 x 600 over the menus' backdrop, with
// the mouse resting on the screen's first button; BF_SCREENSHOT_DIR set in
// the environment keeps each picture there.
class GameScreenPictures : public GameInterfaceFiles {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Replaces the base SetUp rather than extending it: the window and the renderer must exist at
    // 800 x 600 before the strings and fonts load.
    void SetUp() override {
        g_Settings.screenWidth = kWidth;
        g_Settings.screenHeight = kHeight;
        window_ = plat::win::Window::Create("screens", kWidth, kHeight, true);
        ASSERT_NE(window_, nullptr);
        kernel_.SetMainWindow(window_.get(), nullptr);
        render_ = new CPRender;
        ASSERT_TRUE(render_->Begin());
        data_.LoadStrings();
        fonts_.LoadFonts();
    }

    void TearDown() override {
        // The mouse source is cleared first, so the registry keeps no lambda holding this test's
        // values; the renderer and then the materials are released, each followed by a collection,
        // and the frame counter goes back to 0 for the next test.
        GetInterfaceRegistry().SetMousePositionSource(nullptr);
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
        ResetSettings();
        FrameCounter = 0;
    }

    // The picture of the interfaces after two frames.
    std::vector<uint32_t> Draw(const std::vector<CPRefPtr<CPInterface>>& screens) {
        // Screens are drawn in the order given, so the backdrop goes first and the screen over it;
        // the counter advances before each Update.
        for (int frame = 0; frame < 2; ++frame) {
            for (const CPRefPtr<CPInterface>& screen : screens) {
                screen->Draw();
            }
            ++FrameCounter;
            render_->Update();
        }
        return rendertest::ReadBackPixels(*render_->GetDevice(), kWidth, kHeight);
    }

    // Made with the fixture, before SetUp runs, and reset only in TearDown.
    std::unique_ptr<CPMaterialManager> materials_ = std::make_unique<CPMaterialManager>();
    CPKernel kernel_;
    std::unique_ptr<plat::win::Window> window_;
    CPRefPtr<CPRender> render_;
};

// Red is read from bits 16 to 23 and blue from bits 0 to 7 of a read-back pixel; Brightness is the
// sum of the three channels, 0 to 765.
int Red(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
int Blue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
int Brightness(uint32_t pixel) { return Red(pixel) + static_cast<int>((pixel >> 8) & 0xFF) + Blue(pixel); }

// The first button, under the mouse, is lit brighter than the second at the
// same place.
TEST_P(GameScreenPictures, ShowTheFirstButtonLitUnderTheMouse) {
    CPRefPtr<CPInterface> backdrop(new CPInterface);
    backdrop->Load("backdrop", -1);
    CPRefPtr<CPInterface> screen(new CPInterface);
    screen->Load(GetParam(), 0);
    const std::vector<CPRefPtr<CPButton>>& buttons = screen->GetButtons();
    // With fewer than two buttons there is nothing to compare, so both are null, the mouse rests
    // at (0, 0) and only the backdrop is checked.
    const CPRefPtr<CPButton> first = buttons.size() < 2 ? nullptr : buttons[0];
    const CPRefPtr<CPButton> second = buttons.size() < 2 ? nullptr : buttons[1];
    // The mouse point is 24 pixels right of a button's left edge and 10 above its bottom: a button
    // at (300, 200) with a height of 40 gives (324, 230).
    const auto dx = [](const CPRefPtr<CPButton>& b) { return static_cast<int>(b->GetX()) + 24; };
    const auto dy = [](const CPRefPtr<CPButton>& b) { return static_cast<int>(b->GetY() + b->GetVertices()[2].y) - 10; };
    const int x = first ? dx(first) : 0;
    const int y = first ? dy(first) : 0;
    GetInterfaceRegistry().SetMousePositionSource([=](int32_t& mouseX, int32_t& mouseY) {
        mouseX = x;
        mouseY = y;
        return true;
    });
    screen->Add(0);
    const std::vector<uint32_t> pixels = Draw({backdrop, screen});
    if (const char* folder = std::getenv("BF_SCREENSHOT_DIR")) {
        rendertest::WritePng(std::string(folder) + "/" + GetParam() + ".png", pixels, kWidth, kHeight);
    }
    // A pixel near the top-left corner, bluer than it is red, shows that the backdrop was drawn
    // under the screen.
    const uint32_t sky = pixels[5 * kWidth + 5];
    EXPECT_GT(Blue(sky), Red(sky)) << std::hex << sky;
    if (first) {
        EXPECT_EQ(screen->GetHotElement().Get(), first.Get());
        // Both samples sit 8 pixels right of the mouse point on their own buttons, and the hot
        // button must be brighter by more than 60.
        const uint32_t lit = pixels[static_cast<size_t>(y) * kWidth + x + 8];
        const uint32_t plain = pixels[static_cast<size_t>(dy(second)) * kWidth + dx(second) + 8];
        EXPECT_GT(Brightness(lit), Brightness(plain) + 60) << std::hex << lit << " " << plain;
    }
    screen->Remove();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, GameScreenPictures, ::testing::ValuesIn(InterfaceNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(EveryScreen, GameInterfaceFiles, ::testing::ValuesIn(InterfaceNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

struct NoticeScreen {
    std::string screen;
    int width;
    int height;
};

// Builds the case's test name, such as "hud_at_640x480".
std::string Name(const NoticeScreen& c) {
    return c.screen + "_at_" + std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const NoticeScreen& c, std::ostream* out) { *out << Name(c); }

// Every screen the notice can show over, at the smallest and the largest
// window the options offer.
std::vector<NoticeScreen> NoticeScreens() {
    std::vector<NoticeScreen> cases;
    for (const auto& [width, height] : kSmallestAndLargestScreens) {
        for (const char* screen : {"menu", "newgame", "slots", "levels", "options", "pause", "win", "hud", "caption"}) {
            cases.push_back({screen, width, height});
        }
    }
    return cases;
}

class SaveNoticePlace : public ::testing::TestWithParam<NoticeScreen> {
protected:
    // Built from the case's size when the fixture is made, before the test body loads any screen.
    GameScreenOfSize screen_{GetParam().width, GetParam().height};
};

// The notice that a save was not written takes, over each screen, the place
// named after it in the notice's file: on the screen, and clear of all the
// player needs there, whatever its texts say and whichever medal, lock or
// message it shows.
TEST_P(SaveNoticePlace, CoversNothingThePlayerNeeds) {
    CPRefPtr<CPInterface> screen(new CPInterface);
    screen->Load(GetParam().screen, 0);
    CPRefPtr<CPInterface> notice(new CPInterface);
    notice->Load("notice", 0);
    // The notice file names the notice's place for each screen "nt_" plus the screen's name, such
    // as "nt_hud".
    const auto found = notice->GetWindows().find("nt_" + GetParam().screen);
    ASSERT_NE(found, notice->GetWindows().end());
    const CPVertex& corner = found->second->GetVertices()[2];
    const ScreenRect place{found->first, found->second->GetX(), found->second->GetY(),
                           found->second->GetX() + corner.x, found->second->GetY() + corner.y};
    const ScreenRect window{"the window", 0.0f, 0.0f, static_cast<float>(GetParam().width),
                            static_cast<float>(GetParam().height)};
    // The far corner is checked 1 pixel in, so a place ending exactly on the window's edge, at 800
    // on an 800-wide window, still counts as on the screen.
    EXPECT_TRUE(window.Contains(place.left, place.top) && window.Contains(place.right - 1.0f, place.bottom - 1.0f));
    std::vector<std::string> covered;
    // Every needed rectangle the place overlaps is collected by name, so a failure lists all of
    // them at once.
    for (const ScreenRect& needed : NeededRects(*screen, window.right)) {
        if (Overlap(place, needed)) {
            covered.push_back(needed.name);
        }
    }
    EXPECT_TRUE(covered.empty()) << ::testing::PrintToString(covered);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, SaveNoticePlace, ::testing::ValuesIn(NoticeScreens()),
                         [](const ::testing::TestParamInfo<NoticeScreen>& info) { return Name(info.param); });

}  // namespace
}  // namespace gamedata
