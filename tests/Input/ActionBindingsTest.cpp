/*
 * Tests CNActionBindings, which reads the semicolon-separated lines of an actions file into one
 * binding per action name plus per-key slots, and writes them back. Each test builds bindings from
 * text through Bindings, then checks them through FindAction, GetActionNames, GetKeySlot and
 * Write. A second Read replaces what the first one gave. The parametrized tables cover well-formed
 * lines, damaged lines that must be logged and dropped, and SetAction's rebinding by value. The
 * round-trip tests check that Write quotes fields so that reading its text back gives the same
 * text and the same names.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Input/NActionBindings.h"
#include "support/LogCapture.h"

namespace {

// Read takes a pointer and an int32_t length, so the string's size is narrowed; every text in
// these tests is far below that range.
CNActionBindings Bindings(const std::string& text) {
    CNActionBindings bindings;
    bindings.Read(text.data(), static_cast<int32_t>(text.size()));
    return bindings;
}

// One line of "Actions.cfg" and the binding the action "a" gets from it.
struct LineCase {
    const char* label;
    const char* line;
    // For a key binding this is the key's code, as the cases give it (Space is 0x39, Q is 0x10).
    // For a mouse binding it is the button number itself.
    int code;
    // The third field as stored, after blanks around it and quoting are stripped.
    const char* keyName;
    // The second field, which is what SetAction later matches on.
    const char* value;
    // True only when the fourth field is exactly "true"; a line with no fourth field is a key
    // binding.
    bool mouse;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.label; }

class ActionLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ActionLineTest, ReadsOneBinding) {
    const LineCase& c = GetParam();
    // Each line is given a CRLF ending, like the other texts here.
    const CNActionBindings bindings = Bindings(std::string(c.line) + "\r\n");
    const CNInputBinding* const action = bindings.FindAction("a");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->code, c.code);
    EXPECT_EQ(action->keyName, c.keyName);
    EXPECT_EQ(action->value, c.value);
    EXPECT_TRUE(action->active);
    EXPECT_EQ(action->mouse, c.mouse);
    // Only the name from the first field is listed, whatever the other fields hold.
    EXPECT_EQ(bindings.GetActionNames(), std::vector<std::string>{"a"});

    // A key binding also fills its key's slot, with the action's name as
    // what the key sends; a mouse binding fills none.
    const CNInputBinding& slot = bindings.GetKeySlot(static_cast<uint8_t>(c.code));
    // For a mouse binding the button number is used here only as a slot index, to show that the
    // slot stays inactive (MouseButton checks slot 2).
    EXPECT_EQ(slot.active, !c.mouse);
    if (!c.mouse) {
        EXPECT_EQ(slot.value, "a");
        EXPECT_EQ(slot.keyName, c.keyName);
    }
}

// Blanks and tabs around fields are trimmed. A quoted field may hold a semicolon, and doubled
// quotes inside it read as one quote. Fields past the fourth are ignored. "undefined key" is
// accepted with code 0 and still gives an active binding.
INSTANTIATE_TEST_SUITE_P(
    Lines, ActionLineTest,
    ::testing::Values(LineCase{"Key", "a;Fire;Space;false", 0x39, "Space", "Fire", false},
                      LineCase{"BlanksAroundFields", "  a ;\tFire ; Space ;false ", 0x39, "Space", "Fire", false},
                      LineCase{"MouseButton", "a;Shoot;2;true", 2, "2", "Shoot", true},
                      LineCase{"MouseButtonFirst", "a;Shoot;0;true", 0, "0", "Shoot", true},
                      LineCase{"MouseButtonLast", "a;Shoot;3;true", 3, "3", "Shoot", true},
                      LineCase{"NoMouseFlagIsAKey", "a;Fire;Q", 0x10, "Q", "Fire", false},
                      LineCase{"UndefinedKey", "a;Fire;undefined key;false", 0, "undefined key", "Fire", false},
                      LineCase{"QuotedSemicolonKey", "a;Fire;\";\";false", 0x27, ";", "Fire", false},
                      LineCase{"QuotedValueWithQuote", "a;\"say \"\"hi\"\"; now\";Q;false", 0x10, "Q",
                               "say \"hi\"; now", false},
                      LineCase{"ExtraFieldsIgnored", "a;Fire;Q;false;more;fields", 0x10, "Q", "Fire", false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

// A line of a damaged file whose key field names no key, or no mouse
// button: what it names none of.
struct DamagedLineCase {
    const char* label;
    const char* line;
    // Defaults to "key". Mouse cases log "mouse button", and a fourth field that is neither
    // "false" nor exactly "true" logs "device".
    const char* what = "key";
};

void PrintTo(const DamagedLineCase& c, std::ostream* out) { *out << c.label; }

class DamagedLineTest : public ::testing::TestWithParam<DamagedLineCase> {};

TEST_P(DamagedLineTest, IsLoggedAndLeftOutOfTheBindingsAndTheWrittenFile) {
    LogCapture log;
    // A good line comes first, so Write can show that only the damaged line was dropped.
    const CNActionBindings bindings = Bindings(std::string("go;Go;Q;false\r\n") + GetParam().line + "\r\n");
    EXPECT_EQ(bindings.FindAction("a"), nullptr);
    // Code 0 is the code "undefined key" gets, so an inactive slot 0 shows the damaged line was
    // not kept as an unbound key.
    EXPECT_FALSE(bindings.GetKeySlot(0).active);
    EXPECT_EQ(bindings.Write(), "go;Go;Q;false\r\n");
    EXPECT_TRUE(log.Contains(std::string("action \"a\" names no ") + GetParam().what)) << GetParam().line;
}

// A mouse button field must be plain digits naming 0 to 3. Empty fields, a lone sign, trailing
// text, 4, values past a byte, negatives, huge numbers and fractions are all refused. Key names
// match case-sensitively, so "space" fails where "Space" reads. An unquoted semicolon leaves the
// key field empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedLineTest,
    ::testing::Values(DamagedLineCase{"UnknownKeyName", "a;Fire;Nope;false"}, DamagedLineCase{"NoKeyField", "a;Fire"},
                      DamagedLineCase{"BracketedLine", "[a]"},
                      DamagedLineCase{"UnquotedSemicolonAsKey", "a;Fire;;;false"},
                      DamagedLineCase{"KeyNameInOtherCase", "a;Fire;space;false"},
                      DamagedLineCase{"MouseButtonNoDigits", "a;Shoot;x;true", "mouse button"},
                      DamagedLineCase{"MouseButtonEmpty", "a;Shoot;;true", "mouse button"},
                      DamagedLineCase{"MouseButtonSignOnly", "a;Shoot;-;true", "mouse button"},
                      DamagedLineCase{"MouseButtonDigitsThenText", "a;Shoot;12abc;true", "mouse button"},
                      DamagedLineCase{"MouseButtonPastTheMouse", "a;Shoot;4;true", "mouse button"},
                      DamagedLineCase{"MouseButtonPastAByte", "a;Shoot;256;true", "mouse button"},
                      DamagedLineCase{"MouseButtonThreeHundred", "a;Shoot;300;true", "mouse button"},
                      DamagedLineCase{"MouseButtonNegative", "a;Shoot;-1;true", "mouse button"},
                      DamagedLineCase{"MouseButtonHugeNumber", "a;Shoot;99999999999;true", "mouse button"},
                      DamagedLineCase{"MouseButtonFraction", "a;Shoot;1.5;true", "mouse button"},
                      DamagedLineCase{"MouseFlagInOtherCase", "a;Fire;1;TRUE", "device"},
                      DamagedLineCase{"MouseFlagANumber", "a;Fire;Q;1", "device"}),
    [](const ::testing::TestParamInfo<DamagedLineCase>& info) { return std::string(info.param.label); });

TEST(ActionBindingsTest, CommentsAndBlankLinesAreSkipped) {
    const CNActionBindings bindings = Bindings("// the keys\r\n\r\na;Fire;Q;false\r\n/* old\r\nb;X;W;false\r\n*/\r\n");
    EXPECT_EQ(bindings.GetActionNames(), std::vector<std::string>{"a"});
}

TEST(ActionBindingsTest, EmptyTextHasNoBindings) {
    const CNActionBindings bindings = Bindings("");
    EXPECT_TRUE(bindings.GetActionNames().empty());
    // Looking up the empty name finds nothing, even with nothing read.
    EXPECT_EQ(bindings.FindAction(""), nullptr);
    EXPECT_EQ(bindings.Write(), "");
}

TEST(ActionBindingsTest, LaterLinesWinTheNameAndTheKey) {
    LogCapture log;
    const CNActionBindings bindings = Bindings(
        "a;First;Q;false\r\n"
        "b;Other;W;false\r\n"
        "a;Second;E;false\r\n"
        "c;Third;W;false\r\n");
    // A repeated name keeps the place of its first line in the order, but takes the later line's
    // fields.
    EXPECT_EQ(bindings.GetActionNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(bindings.FindAction("a")->value, "Second");
    // Only a's last key sends it; W sends the later line's name, while b
    // keeps its own binding.
    EXPECT_FALSE(bindings.GetKeySlot(0x10).active);
    // 0x12 is E, the key of a's later line.
    EXPECT_EQ(bindings.GetKeySlot(0x12).value, "a");
    // W (0x11) now sends "c", the later line, even though b still names W in its own binding.
    EXPECT_EQ(bindings.GetKeySlot(0x11).value, "c");
    EXPECT_EQ(bindings.FindAction("b")->keyName, "W");
    EXPECT_TRUE(log.Contains("gives \"a\" on more than one line"));
}

TEST(ActionBindingsTest, ReadingAgainStartsAfresh) {
    CNActionBindings bindings = Bindings("a;Fire;Q;false\r\n");
    const std::string next = "b;Jump;W;false\r\n";
    bindings.Read(next.data(), static_cast<int32_t>(next.size()));
    // A second Read drops a's binding and Q's slot, instead of adding to them.
    EXPECT_EQ(bindings.FindAction("a"), nullptr);
    EXPECT_FALSE(bindings.GetKeySlot(0x10).active);
    EXPECT_TRUE(bindings.GetKeySlot(0x11).active);
}

TEST(ActionBindingsTest, WritesOneLinePerNameInReadOrder) {
    const CNActionBindings bindings = Bindings(
        "fire;Fire;Space;false\r\n"
        "shoot;Shoot;3;true\r\n"
        "a;First;Q;false\r\n"
        "a;Second;E;false\r\n");
    // The repeated "a" is written once, at its first place, with its last line's fields. The mouse
    // line keeps its button number and "true".
    EXPECT_EQ(bindings.Write(),
              "fire;Fire;Space;false\r\n"
              "shoot;Shoot;3;true\r\n"
              "a;Second;E;false\r\n");
}

TEST(ActionBindingsTest, WrittenFieldsReadBackUnchanged) {
    CNActionBindings bindings = Bindings(
        "semi;Semi;\";\";false\r\n"
        "\"odd;name\";\"a \"\"quoted\"\" value\";Q;false\r\n"
        "\" \";\" \";W;false\r\n"
        "a/\"/\"b;\"*\"/;Q;false\r\n"
        "mouse;Shoot;1;true\r\n");
    // Moving the key ";" from semi to the mouse action Shoot makes the written text hold a quoted
    // key field and an "undefined key".
    bindings.SetAction("Shoot", ";");
    const std::string text = bindings.Write();
    const CNActionBindings again = Bindings(text);
    EXPECT_EQ(again.Write(), text);
    EXPECT_EQ(again.GetActionNames(), (std::vector<std::string>{"semi", "odd;name", " ", "a//b", "mouse"}));
    EXPECT_EQ(again.FindAction("a//b")->value, "*/");
    EXPECT_EQ(again.FindAction("odd;name")->value, "a \"quoted\" value");
    EXPECT_EQ(again.FindAction(" ")->value, " ");
    EXPECT_EQ(again.FindAction("mouse")->keyName, ";");
    // The re-read builds a fresh slot for ";" (0x27) sending "mouse". The first bindings' slots
    // never changed.
    EXPECT_EQ(again.GetKeySlot(0x27).value, "mouse");
    EXPECT_EQ(again.FindAction("semi")->keyName, "undefined key");
}

// The first line's byte order mark is no part of it, so a name that begins
// with one is written quoted and keeps it.
TEST(ActionBindingsTest, ANameBeginningWithAByteOrderMarkKeepsIt) {
    // The first line has no key field and is dropped. That makes the name starting with the mark
    // the first line Write emits, at the very start of the text.
    const CNActionBindings bindings = Bindings("no key\r\n\xEF\xBB\xBF" "a;A;Q;false\r\n");
    const CNActionBindings again = Bindings(bindings.Write());
    EXPECT_EQ(again.GetActionNames(), std::vector<std::string>{"\xEF\xBB\xBF" "a"});
}

struct SetActionCase {
    const char* label;
    const char* value;
    // Key name to bind the action to, as SetAction takes it.
    const char* key;
    const char* fireKey;   // key name of "fire" (value "Fire", bound to Space) afterwards
    const char* jumpKey;   // key name of "jump" (value "Jump", bound to Q) afterwards
    const char* shootKey;  // key name of "shoot" (mouse button 1) afterwards
};

void PrintTo(const SetActionCase& c, std::ostream* out) { *out << c.label; }

class SetActionTest : public ::testing::TestWithParam<SetActionCase> {};

TEST_P(SetActionTest, RebindsByValue) {
    const SetActionCase& c = GetParam();
    CNActionBindings bindings = Bindings(
        "fire;Fire;Space;false\r\n"
        "jump;Jump;Q;false\r\n"
        "shoot;Shoot;1;true\r\n");
    // SetAction matches on the value (second field), not on the action name.
    bindings.SetAction(c.value, c.key);
    EXPECT_EQ(bindings.FindAction("fire")->keyName, c.fireKey);
    EXPECT_EQ(bindings.FindAction("jump")->keyName, c.jumpKey);
    EXPECT_EQ(bindings.FindAction("shoot")->keyName, c.shootKey);
    // The key slots stay as read until the file is read again.
    EXPECT_EQ(bindings.GetKeySlot(0x39).value, "fire");
    EXPECT_EQ(bindings.GetKeySlot(0x10).value, "jump");
}

// Giving a key that another action holds leaves that holder on "undefined key". An unknown value
// still frees the key, while an unknown key name changes nothing. Key "1" is the keyboard key, so
// shoot keeps mouse button 1 beside it. A mouse action given a key becomes a key binding.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetActionTest,
    ::testing::Values(SetActionCase{"FreeKey", "Fire", "W", "W", "Q", "1"},
                      SetActionCase{"TakenKeyIsTakenFromItsHolder", "Fire", "Q", "Q", "undefined key", "1"},
                      SetActionCase{"UnknownValueStillFreesTheKey", "Nothing", "Q", "Space", "undefined key", "1"},
                      SetActionCase{"UnknownKeyChangesNothing", "Fire", "Nope", "Space", "Q", "1"},
                      SetActionCase{"ByValueNotByName", "fire", "W", "Space", "Q", "1"},
                      SetActionCase{"KeyOneLeavesMouseButtonOne", "Jump", "1", "Space", "1", "1"},
                      SetActionCase{"MouseActionToAKey", "Shoot", "W", "Space", "Q", "W"}),
    [](const ::testing::TestParamInfo<SetActionCase>& info) { return std::string(info.param.label); });

TEST(ActionBindingsTest, SetActionMakesAKeyBindingWithTheKeysCode) {
    CNActionBindings bindings = Bindings("fire;Fire;Space;false\r\njump;Jump;Q;false\r\nshoot;Shoot;1;true\r\n");
    bindings.SetAction("Shoot", "Left");
    bindings.SetAction("Fire", "Q");
    const CNInputBinding& shoot = *bindings.FindAction("shoot");
    // 0xCB is the code the Left key gets, and Shoot is now a key binding, not a mouse one.
    EXPECT_EQ(shoot.code, 0xCB);
    EXPECT_FALSE(shoot.mouse);
    const CNInputBinding& jump = *bindings.FindAction("jump");
    // Jump lost Q to fire. It falls to code 0 with "undefined key", but it stays active and keeps
    // its value, so it is still written.
    EXPECT_EQ(jump.code, 0);
    EXPECT_EQ(jump.value, "Jump");
    EXPECT_TRUE(jump.active);
    EXPECT_EQ(bindings.Write(),
              "fire;Fire;Q;false\r\n"
              "jump;Jump;undefined key;false\r\n"
              "shoot;Shoot;Left;false\r\n");
}

}  // namespace
