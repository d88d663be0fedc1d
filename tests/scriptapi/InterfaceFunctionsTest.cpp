/*
 * Exercises the script functions that act on an interface through its handle: creating and
 * releasing it, activating it, placing, sizing and hiding its windows, drawing its texts, typing
 * into its edit box, choosing cursors and moving the button selection. Each test runs Lua through
 * Run, which binds the local "ui" to the fixture's "menu". It then checks the interface's state,
 * the vertices drawn for a text or what the fixture's listener heard. SetUp loads the fonts before
 * the menu, whose title and edit box are drawn in "edit".
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/PScriptHandles.h"
#include "game/progress/PGameData.h"
#include "interface/InterfaceFixture.h"
#include "interface/InterfaceRegistry.h"

namespace {

using interfacetest::InterfaceFixture;

// A 1024 x 768 screen (no anchoring shifts), the font "edit" (pen advance
// 88 for "W", 30 for "b", 28 for a space, 8 for "_", "a" and "1") and the
// interface "menu": window "logo", button "play", a cursor, the edit box
// "name" (at most 6 characters) and the text "title" (string key "title").
class InterfaceFunctionsTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        SetScreen(1024, 768);
        interfacetest::WriteText("data/fonts/fonts.dat", "edit\r\nbig\r\n");
        const std::vector<std::string> glyphs = {"W\t88", "b\t30", "space\t28", "_\t8", "a\t8", "1\t8"};
        interfacetest::WriteText("data/fonts/edit.fnt", interfacetest::FontText(256, 256, 16, 16, glyphs));
        interfacetest::WriteText("data/fonts/big.fnt", interfacetest::FontText(256, 256, 32, 32, glyphs));
        fonts_->LoadFonts();
        data_.Strings["title"] = "ab";
        // All three states of "play" share this place, x 10 to 90 and y 100 to 120, so the pointer
        // at 15,105 that several tests use lands on the button.
        const std::string place = " 10,100,80,20,0,0,8,8\n";
        interfacetest::WriteInterface("menu",
                                      "own\nui.tga,64,64\nlight,off\n"
                                      "window\nlogo 10,20,100,50,0,0,8,8\n"
                                      "button\nplay" + place + "play_over" + place + "play_down" + place +
                                          "window\ncursor 300,300,16,24,0,0,8,8\n"
                                          "textedit\nname 40,60,edit,6\n"
                                          "text\ntitle edit,200,10,title\n");
        ui_->Load("menu", 0);
        ui_->SetScript(own_);
    }

    // The world lets go of an activated interface, and the reference its
    // script took when it was added goes as a script's Release would give it
    // back: a "menu" left in the registry would stand in for the game's own.
    void TearDown() override {
        ui_->Remove();
        CPScriptHandles::DropAllScriptReferences();
        GetInterfaceRegistry().SetMousePositionSource(nullptr);
        InterfaceFixture::TearDown();
    }

    // Runs the calls with the local "ui" naming the interface; returns the
    // global "result".
    std::string Run(const std::string& calls) {
        return ProbeResult("local ui = StringToPointer('" + CPScriptHandles::Format(ui_.Get()) + "')\n" + calls);
    }

    size_t Quads(const std::string& text) const {
        return RenderObjectOf(ui_->GetTexts().at(text).object).GetLocalVertices().size() / 4;
    }
    float FirstGlyphHeight(const std::string& text) const {
        const std::vector<CPVertex>& quads = RenderObjectOf(ui_->GetTexts().at(text).object).GetLocalVertices();
        // The y difference of vertices 2 and 0 of the first quad is the first glyph's height, 16
        // in "edit" and 32 in "big"; when nothing is drawn it reads 0.
        return quads.empty() ? 0.0f : quads[2].y - quads[0].y;
    }
    const CPButton& Play() const { return *ui_->GetButtons().at(0); }
    std::string Hot() const { return ui_->GetHotElement() ? ui_->GetHotElement()->GetName() : "none"; }

    CPGameData data_;
};

TEST_F(InterfaceFunctionsTest, CreateInterfaceHandsOverOneReference) {
    const std::string handle = Run(R"(
local made = CreateInterface("menu", 0)
result = PointerToString(made))");
    CPInterface* const made = CPScriptHandles::Find<CPInterface>(std::stoi(handle));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CPScriptHandles::ScriptReferences(made), 1);
    EXPECT_EQ(made->GetWindows().size(), 2u) << "read from the menu's file";
    // Release gives back the one script reference; CreateInterface with no arguments returns no
    // value at all, so select('#') counts 0.
    EXPECT_EQ(Run("Release(StringToPointer('" + handle + "')) result = select('#', CreateInterface())"), "0");
    CollectGarbage();
    EXPECT_EQ(CPScriptHandles::Find(std::stoi(handle)), nullptr);
}

TEST_F(InterfaceFunctionsTest, OnlyActivateInterfaceLooksAtThePointer) {
    // The pointer source puts the mouse at 15,105, on "play".
    GetInterfaceRegistry().SetMousePositionSource([](int32_t& x, int32_t& y) {
        x = 15;
        y = 105;
        return true;
    });
    Run("SilentActivateInterface(ui)");
    EXPECT_TRUE(ui_->IsActive());
    EXPECT_EQ(Hot(), "none");
    ui_->Remove();
    Run("ActivateInterface(ui)");
    EXPECT_TRUE(ui_->IsActive());
    // This call asks the source for the pointer, hovering "play" and moving the cursor to x 15.
    EXPECT_EQ(Hot(), "play");
    EXPECT_FLOAT_EQ(ui_->GetCursorX(), 15.0f);
}

TEST_F(InterfaceFunctionsTest, WindowsMoveResizeAndHide) {
    // Positions read from the file come back 0.5 less, 10,20 as 9.5,19.5. So does one set by
    // SetWindowPositionShop, 100,50 as 99.5,49.5, while SetWindowPosition's 30,40 reads back as
    // given. An unknown window or a nil interface reads -1,-1.
    EXPECT_EQ(Run(R"(
local x, y = GetWindowPosition(ui, "logo")
SetWindowPosition(ui, "logo", 30, 40)
local x2, y2 = GetWindowPosition(ui, "logo")
SetWindowPositionShop(ui, "play", 100, 50)
local x3, y3 = GetWindowPosition(ui, "play")
local ax, ay = GetWindowPosition(ui, "nothing")
local nx, ny = GetWindowPosition(nil, "logo")
result = table.concat({x, y, x2, y2, x3, y3, ax, ay, nx, ny}, ","))"),
              "9.5,19.5,30,40,99.5,49.5,-1,-1,-1,-1");
    Run("SetWindowSize(ui, 'logo', 7, 9) SetWindowVisible(ui, 'play', false)");
    // The third corner lands on the new size, 7,9, although logo stands at 30,40, so the corners
    // are held relative to the window.
    const CPVertex* const corners = ui_->GetWindows().at("logo")->GetVertices();
    EXPECT_FLOAT_EQ(corners[2].x, 7.0f);
    EXPECT_FLOAT_EQ(corners[2].y, 9.0f);
    EXPECT_EQ(ui_->GetQuadBatch()->GetLocalVertices().size(), 8u) << "shown only after the buffers are rebuilt";
    Run("UpdateInterfaceBuffers(ui)");
    EXPECT_EQ(ui_->GetQuadBatch()->GetLocalVertices().size(), 4u);
}

TEST_F(InterfaceFunctionsTest, AMovedOrResizedButtonTakesThePointerWhereItIsDrawn) {
    // Play now covers 500 to 540 on both axes, so 535,535 is on it and the old spot 15,105 is not.
    Run("SilentActivateInterface(ui) SetWindowPosition(ui, 'play', 500, 500) SetWindowSize(ui, 'play', 40, 40)");
    ui_->HoverAt(15.0f, 105.0f);
    EXPECT_EQ(Hot(), "none");
    ui_->HoverAt(535.0f, 535.0f);
    EXPECT_EQ(Hot(), "play");
}

TEST_F(InterfaceFunctionsTest, HidingAHoveredButtonReturnsItToNormal) {
    ui_->HoverAt(15.0f, 105.0f);
    ASSERT_EQ(Play().GetState(), CPButton::StateOver);
    Run("SetWindowVisible(ui, 'play', false) SetWindowVisible(ui, 'nothing', true)");
    EXPECT_EQ(Play().GetState(), CPButton::StateNormal);
    EXPECT_FALSE(Play().IsVisible());
}

TEST_F(InterfaceFunctionsTest, TextsTakeTextsStringsFontsAndPlaces) {
    Run("SetText(ui, 'title', 'aaa')");
    EXPECT_EQ(ui_->GetTexts().at("title").text, "aaa");
    EXPECT_EQ(Quads("title"), 3u);

    Run("SetTextString(ui, 'title', 'no such key')");
    EXPECT_EQ(Quads("title"), 0u);
    EXPECT_EQ(data_.Strings.count("no such key"), 1u) << "the missing key is entered";

    // SetFont draws the given text "ab1" in "big", three 32-pixel quads, but stores neither, so
    // the element keeps its text "a" and its own font.
    Run("SetText(ui, 'title', 'a') SetFont(ui, 'title', 'big', 'ab1')");
    EXPECT_EQ(Quads("title"), 3u);
    EXPECT_FLOAT_EQ(FirstGlyphHeight("title"), 32.0f);
    EXPECT_EQ(ui_->GetTexts().at("title").font, "edit") << "the element keeps its own font";

    // Moving the text redraws it from what the element holds, one "a" in the 16-pixel "edit",
    // which undoes SetFont's drawing.
    EXPECT_EQ(Run(R"(
SetTextPosition(ui, "title", 5, 6)
local x, y = GetTextPosition(ui, "title")
local ax, ay = GetTextPosition(ui, "nothing")
result = table.concat({x, y, ax, ay}, ","))"),
              "5,6,-1,-1");
    EXPECT_EQ(Quads("title"), 1u) << "its own text again";
    EXPECT_FLOAT_EQ(FirstGlyphHeight("title"), 16.0f);

    // The string under key "title", "ab", is drawn in "big": two 32-pixel quads.
    Run("SetFontString(ui, 'title', 'big', 'title')");
    EXPECT_EQ(Quads("title"), 2u);
    EXPECT_FLOAT_EQ(FirstGlyphHeight("title"), 32.0f);
}

// What the edit box "name" holds after an optional SetEditBoxText and then
// the typed key codes.
struct EditCase {
    const char* name;
    const char* setText;  // null: not called
    std::vector<int> keys;
    const char* text;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditBoxFunctionTest : public InterfaceFunctionsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditBoxFunctionTest, HoldsWhatTheKeysAllow) {
    const EditCase& c = GetParam();
    // SetEditBoxText runs first only when the case gives a text; then each key code goes in its
    // own EditBoxProcessKey call.
    std::string calls = c.setText == nullptr ? "" : "SetEditBoxText(ui, 'name', '" + std::string(c.setText) + "')\n";
    for (const int key : c.keys) {
        calls += "EditBoxProcessKey(ui, 'name', " + std::to_string(key) + ")\n";
    }
    EXPECT_EQ(Run(calls + "result = GetEditBoxText(ui, 'name') .. '|' .. EditBoxTextLength(ui, 'name')"),
              c.text + std::string("|") + std::to_string(std::string(c.text).size()));
    EXPECT_EQ(Quads("name"), std::string(c.text).size() + 1) << "the text and \"_\"";
}

constexpr int kBackspace = 8;

// Widths are the pen advances plus 8 for "_": "WWWW" gives 4 x 88 + 8 = 360 and "bWWWW" gives 30 +
// 352 + 8 = 390. Of seven typed "a" six go in, and at six characters space and "1" are refused.
// 256 + 'a' = 353 and -159 both have the low byte 97, "a". A set "WWWWW" still lets "a" in, as
// typing judges by the width measured before the set, in the empty box.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxFunctionTest,
    ::testing::Values(
        EditCase{"AtTheMaximumOnlyBackspace", nullptr, {'a', 'a', 'a', 'a', 'a', 'a', 'a', ' ', '1', kBackspace},
                 "aaaaa"},
        EditCase{"At360ALetterIsRefusedASpaceTaken", nullptr, {'W', 'W', 'W', 'W', 'a', ' '}, "WWWW "},
        EditCase{"At390BothAreRefused", nullptr, {'b', 'W', 'W', 'W', 'W', ' ', 'a'}, "bWWWW"},
        EditCase{"BackspaceOnEmptyShowsTheCursorAlone", nullptr, {kBackspace}, ""},
        EditCase{"OnlyTheLow8BitsAreACode", nullptr, {256 + 'a', -159}, "aa"},
        EditCase{"OtherCodesAreIgnored", nullptr, {13, 27, '!'}, ""},
        EditCase{"SetTextCutsToTheMaximum", "WWWWWWWW", {}, "WWWWWW"},
        EditCase{"SetTextLeavesTheWidthMeasuredBefore", "WWWWW", {'a'}, "WWWWWa"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(InterfaceFunctionsTest, AMissingEditBoxReadsEmpty) {
    // An unknown box name changes nothing and reads as length 0 and empty text; with a nil
    // interface both readers return no value at all.
    EXPECT_EQ(Run(R"(
SetEditBoxText(ui, "nothing", "a")
EditBoxProcessKey(ui, "nothing", 97)
result = EditBoxTextLength(ui, "nothing") .. "|" .. GetEditBoxText(ui, "nothing") .. "|" ..
         select('#', EditBoxTextLength(nil, "name")) .. select('#', GetEditBoxText(nil, "name")))"),
              "0||00");
}

TEST_F(InterfaceFunctionsTest, CursorsAreChosenByName) {
    ui_->OnMouseMove(50.0f, 60.0f);
    const CPRefPtr<CPGameObject> cursor = ui_->GetCursor();
    // GetCursor first reads an empty name although the menu has a cursor object; choosing "arrow",
    // which names no window, hides that object and leaves the interface without one.
    EXPECT_EQ(Run("result = GetCursor(ui) .. '|' SetCursor(ui, 'arrow') result = result .. GetCursor(ui)"), "|arrow");
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_FALSE(ui_->GetCursor());
    EXPECT_EQ(ui_->GetCursors().count("arrow"), 1u) << "entered without an object";

    // Choosing "cursor", the window of that name, shows the same object again at the last mouse
    // position, 50,60.
    EXPECT_EQ(Run("SetCursor(ui, 'cursor') result = GetCursor(ui)"), "cursor");
    EXPECT_TRUE(cursor->IsVisible());
    EXPECT_FLOAT_EQ(cursor->GetPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(cursor->GetPosition().y, 60.0f);

    EXPECT_EQ(Run("result = tostring(pcall(SetCursor, ui))"), "false") << "the name is a checked text";
}

TEST_F(InterfaceFunctionsTest, DeselectCurrentButtonEndsTheHover) {
    ui_->HoverAt(15.0f, 105.0f);
    Heard(*listener_);
    Run("DeselectCurrentButton(ui)");
    EXPECT_EQ(Hot(), "none");
    EXPECT_EQ(Play().GetState(), CPButton::StateNormal);
    EXPECT_EQ(Heard(*listener_), "mouse_button_out(play);");
    // With nothing hovered, or with a nil interface, no further command is sent.
    Run("DeselectCurrentButton(ui) DeselectCurrentButton(nil)");
    EXPECT_EQ(Heard(*listener_), "");
}

TEST_F(InterfaceFunctionsTest, MenuKeysStepTheSelectionOfActiveInterfaces) {
    Run("IMenuRight()");
    EXPECT_EQ(Hot(), "none") << "inactive";
    Run("SilentActivateInterface(ui) IMenuRight()");
    EXPECT_EQ(Hot(), "play");
    // Play is the only button, so stepping left from no selection lands on it too.
    Run("DeselectCurrentButton(ui) IMenuLeft()");
    EXPECT_EQ(Hot(), "play");
}

TEST_F(InterfaceFunctionsTest, EngineStateShowsTheActiveEnginesWindow) {
    Run("EngineState(ui, false)");
    EXPECT_TRUE(ui_->GetWindows().at("logo")->IsVisible()) << "no engine";
    // The engine's name picks the window, and the argument false hides it.
    data_.ActiveCar.Engine = "logo";
    Run("EngineState(ui, false)");
    EXPECT_FALSE(ui_->GetWindows().at("logo")->IsVisible());
}

}  // namespace
