/*
 * Checks an edit box built on the fixture's one font. The box shows its text followed by a cursor
 * quad. It takes only keys its font can draw, up to a maximum length and a pixel width. SetText
 * and the width measured at creation behave differently. A box whose font is missing takes
 * nothing. Each Box call writes a fresh text object into record_, which ShownQuads then reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "interface/PEditBox.h"

namespace interfacetest {
namespace {

// Font "edit": the pen moves 88 pixels for "W", 28 for a space and 8 for
// "_", "a", "1" and "\xC9"; it has no other glyph.
class EditBoxTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        WriteText("data/fonts/fonts.dat", "edit\r\n");
        // FontText describes a 256 x 256 texture of 16 x 16 cells, one glyph line per character
        // with the width the pen moves.
        WriteText("data/fonts/edit.fnt",
                  FontText(256, 256, 16, 16, {"W\t88", "_\t8", "space\t28", "a\t8", "1\t8", "\xC9\t8"}));
        fonts_->LoadFonts();
    }

    CPRefPtr<CPEditBox> Box(int32_t maxLength, const std::string& text = std::string()) {
        record_.object = TextObject();
        record_.font = "edit";
        record_.x = 40.5f;
        record_.y = 60.5f;
        return new CPEditBox(record_, maxLength, text);
    }

    // Each shown character or cursor is one quad of four vertices.
    size_t ShownQuads() const { return RenderObjectOf(record_.object).GetLocalVertices().size() / 4; }

    TextRecord record_;
};

TEST_F(EditBoxTest, ShowsItsTextFollowedByTheCursor) {
    const CPRefPtr<CPEditBox> empty = Box(10);
    EXPECT_EQ(empty->GetText(), "");
    // An empty box shows only the cursor at the record's place, and its width is the "_" advance,
    // 8.
    EXPECT_EQ(ShownQuads(), 1u);
    EXPECT_FLOAT_EQ(RenderObjectOf(record_.object).GetLocalVertices()[0].x, 40.5f);
    EXPECT_FLOAT_EQ(RenderObjectOf(record_.object).GetLocalVertices()[0].y, 60.5f);
    EXPECT_FLOAT_EQ(empty->GetTextWidth(), 8.0f);

    const CPRefPtr<CPEditBox> named = Box(10, "Bob");
    EXPECT_EQ(named->GetText(), "Bob");
    // Three letters plus the cursor give 4 quads, though "B", "o" and "b" have no glyph, since
    // this text came through the constructor.
    EXPECT_EQ(ShownQuads(), 4u);
    EXPECT_EQ(named->GetRecord().object, record_.object) << "the text object is shared";
}

// Letters its font has no glyph for ("b", 0xEB) are refused, as they would
// show as nothing.
TEST_F(EditBoxTest, TypingTakesLettersDigitsSpacesAndBackspaceUpToTheMaximum) {
    const CPRefPtr<CPEditBox> box = Box(3);
    const struct {
        uint8_t key;
        const char* text;
    } keys[] = {
        {'a', "a"}, {'!', "a"},  {13, "a"},    {27, "a"}, {' ', "a "}, {'1', "a 1"},
        {'a', "a 1"}, {' ', "a 1"}, {8, "a "}, {8, "a"},  {8, ""},     {8, ""},
        {0xC9, "\xC9"}, {'b', "\xC9"}, {0xEB, "\xC9"},
    };
    // Starting empty with a maximum of 3: "!", 13 and 27 are refused, a fourth character is
    // refused, and backspace on empty text does nothing.
    for (const auto& k : keys) {
        box->ProcessKey(k.key);
        EXPECT_EQ(box->GetText(), k.text) << "after key " << int(k.key);
        // The cursor adds one quad to each character.
        EXPECT_EQ(ShownQuads(), box->GetText().size() + 1) << "after key " << int(k.key);
    }
}

TEST_F(EditBoxTest, WideTextRefusesLettersBeforeSpaces) {
    const CPRefPtr<CPEditBox> box = Box(20, "WWWW");
    // The cursor counts: 4 x 88 + 8 = 360.
    ASSERT_FLOAT_EQ(box->GetTextWidth(), 360.0f);
    box->ProcessKey('a');
    EXPECT_EQ(box->GetText(), "WWWW");
    box->ProcessKey(' ');
    // At 360 a space is still taken, giving 360 + 28 = 388, while a letter was not.
    EXPECT_EQ(box->GetText(), "WWWW ");
    ASSERT_FLOAT_EQ(box->GetTextWidth(), 388.0f);
    box->ProcessKey(' ');
    EXPECT_EQ(box->GetText(), "WWWW  ");
    box->ProcessKey(' ');
    box->ProcessKey('a');
    EXPECT_EQ(box->GetText(), "WWWW  ") << "at 416 pixels nothing more";
}

TEST_F(EditBoxTest, SetTextKeepsTheMaximumAndTheMeasuredWidth) {
    const CPRefPtr<CPEditBox> box = Box(5, "aaaaaaaa");
    EXPECT_EQ(box->GetText(), "aaaaa") << "an initial text longer than the maximum is cut";
    box->SetText("WWWWWWW");
    EXPECT_EQ(box->GetText(), "WWWWW");
    EXPECT_EQ(ShownQuads(), 6u);
    // The width still comes from "aaaaa" at creation, 5 x 8 + 8 = 48, not from the five W's now
    // shown.
    EXPECT_FLOAT_EQ(box->GetTextWidth(), 48.0f) << "measured at creation, not by SetText";
    box->ProcessKey(8);
    box->ProcessKey('a');
    // Backspace measures again, 4 x 88 + 8 = 360, a width at which the letter is refused as in the
    // wide-text test.
    EXPECT_EQ(box->GetText(), "WWWW") << "the backspace measured 360 pixels";
    // A negative maximum empties even the initial text and refuses every key.
    const CPRefPtr<CPEditBox> none = Box(-1, "abc");
    none->ProcessKey('a');
    EXPECT_EQ(none->GetText(), "");
}

TEST_F(EditBoxTest, ABoxWhoseFontIsNotLoadedTakesNoCharacter) {
    record_.object = TextObject();
    record_.font = "none";
    const CPRefPtr<CPEditBox> box = new CPEditBox(record_, 10);
    // With font "none" never loaded, letters, spaces and digits are all refused alike.
    for (const uint8_t key : {'a', ' ', '1'}) {
        box->ProcessKey(key);
    }
    EXPECT_EQ(box->GetText(), "");
}

}  // namespace
}  // namespace interfacetest
