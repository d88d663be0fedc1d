/*
 * Tests the text helpers. Trimming, lower-casing and the character-set tests for numbers are
 * covered first. Leading numbers are read as integers and reals, with clamping and an optional
 * flag that tells whether digits were seen. Long text is clipped for the log at 80 bytes, backing
 * up so no UTF-8 letter is split. A ReadDoor test checks that a refused path with a long name of
 * multibyte letters gives a log line of whole characters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/ReadDoor.h"
#include "core/TextUtils.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

TEST(TextUtils, TrimRemovesOnlyBlanksAtBothEnds) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"  a b \r\n", "a b"}, {"\ta", "a"}, {"x\v", "x\v"}, {"a", "a"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(TrimString(text), c.out) << '"' << c.in << '"';
    }
}

TEST(TextUtils, LowerCaseChangesAsciiCapitalsOnly) {
    // Only A to Z change; '@', '[', ']', the backslash and the bytes 0xC4 and 0xD6 pass through
    // unchanged.
    std::string text = "Data\\TEX@[Z]\xC4\xD6.Tga";
    EXPECT_EQ(ToLowerText(text), "data\\tex@[z]\xC4\xD6.tga");
}

TEST(TextUtils, NumberTestsCheckTheCharacterSetOnly) {
    const struct {
        std::string text;
        bool integer;
        bool number;
    } cases[] = {
        {"", true, true},      {"-12", true, true},    {"1-2", true, true},  {"1.5", false, true},
        {"1-2.3.", false, true}, {"+1", false, false}, {"1e5", false, false}, {" 1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIntegerText(c.text), c.integer) << c.text;
        EXPECT_EQ(IsNumberText(c.text), c.number) << c.text;
    }
}

TEST(TextUtils, LeadingNumbersAreReadUpToTheFirstOtherCharacter) {
    const struct {
        std::string text;
        int32_t integer;
        float real;
        bool number;
    } cases[] = {
        {"42", 42, 42.0f, true},          {"  -7x", -7, -7.0f, true},
        {"+3", 3, 3.0f, true},            {"1.5e2z", 1, 150.0f, true},
        {"abc", 0, 0.0f, false},          {"", 0, 0.0f, false},
        {"99999999999", INT32_MAX, 99999999999.0f, true},
        {"-99999999999", INT32_MIN, -99999999999.0f, true},
    };
    for (const auto& c : cases) {
        bool integerSeen = false;
        bool realSeen = false;
        EXPECT_EQ(TextToInt(c.text, &integerSeen), c.integer) << c.text;
        EXPECT_EQ(TextToFloat(c.text, &realSeen), c.real) << c.text;
        // The flag is set only when digits were read; "abc" and "" leave it false.
        EXPECT_EQ(integerSeen, c.number) << c.text;
        EXPECT_EQ(realSeen, c.number) << c.text;
    }
}

TEST(TextUtils, OnlyTheDecimalPrefixIsRead) {
    const struct {
        std::string text;
        float number;
        int32_t integer;
    } cases[] = {
        {"", 0, 0},           {"12", 12, 12},          {" \t-3.5x", -3.5f, -3},  {"+2e2", 200, 2},
        {".5", 0.5f, 0},      {"1e", 1, 1},            {"abc", 0, 0},            {"0x10", 0, 0},
        {"inf", 0, 0},        {"nan", 0, 0},           {"99999999999", 1e11f, 2147483647},
        {"-99999999999", -1e11f, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(TextToFloat(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(TextToInt(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(TextUtils, LongTextIsClippedForTheLog) {
    EXPECT_EQ(ClipForLog("short"), "short");
    EXPECT_EQ(ClipForLog(std::string(80, 'a')), std::string(80, 'a'));
    // Text over 80 bytes keeps its first 80 bytes and gets "..." after them; exactly 80 bytes stay
    // whole.
    EXPECT_EQ(ClipForLog(std::string(5000, 'a')), std::string(80, 'a') + "...");
}

namespace {

// A name in a log line and what the clip leaves of it.
struct ClipCase {
    const char* name;
    std::string text;
    std::string clipped;
};

std::ostream& operator<<(std::ostream& out, const ClipCase& c) { return out << c.name; }

// The letter starts at byte `ascii`. Letters(79, kTwoBytes) puts a two-byte letter on bytes 79 and
// 80, across the 80-byte cut, so the clip backs up to 79 bytes.
std::string Letters(size_t ascii, const char* letter) { return std::string(ascii, 'a') + letter + "tail"; }

std::string Repeated(const char* letter, int times) {
    std::string text;
    for (int copy = 0; copy < times; ++copy) {
        text += letter;
    }
    return text;
}

// One letter each, encoded in two, three and four bytes of UTF-8.
constexpr const char* kTwoBytes = "\xC3\xA9";
constexpr const char* kThreeBytes = "\xE2\x82\xAC";
constexpr const char* kFourBytes = "\xF0\x9D\x84\x9E";

class ClipForLogTest : public ::testing::TestWithParam<ClipCase> {};

// A letter the 80-byte cut would split goes whole; one that ends at the cut
// stays whole.
TEST_P(ClipForLogTest, CutsAtTheStartOfACharacter) {
    EXPECT_EQ(ClipForLog(GetParam().text), GetParam().clipped);
    std::string appended = "Name ";
    // The append form must add exactly what ClipForLog returns after the text already there.
    AppendClippedForLog(appended, GetParam().text);
    EXPECT_EQ(appended, "Name " + GetParam().clipped);
}

INSTANTIATE_TEST_SUITE_P(
    TextUtils, ClipForLogTest,
    ::testing::Values(
        ClipCase{"TwoByteLetterAcrossTheCut", Letters(79, kTwoBytes), std::string(79, 'a') + "..."},
        ClipCase{"TwoByteLetterEndingAtTheCut", Letters(78, kTwoBytes), Letters(78, kTwoBytes).substr(0, 80) + "..."},
        ClipCase{"ThreeByteLetterOneByteIn", Letters(79, kThreeBytes), std::string(79, 'a') + "..."},
        ClipCase{"ThreeByteLetterTwoBytesIn", Letters(78, kThreeBytes), std::string(78, 'a') + "..."},
        ClipCase{"ThreeByteLetterEndingAtTheCut", Letters(77, kThreeBytes),
                 Letters(77, kThreeBytes).substr(0, 80) + "..."},
        ClipCase{"FourByteLetterOneByteIn", Letters(79, kFourBytes), std::string(79, 'a') + "..."},
        ClipCase{"FourByteLetterTwoBytesIn", Letters(78, kFourBytes), std::string(78, 'a') + "..."},
        ClipCase{"FourByteLetterThreeBytesIn", Letters(77, kFourBytes), std::string(77, 'a') + "..."},
        ClipCase{"FourByteLetterEndingAtTheCut", Letters(76, kFourBytes),
                 Letters(76, kFourBytes).substr(0, 80) + "..."},
        ClipCase{"EightyBytesOfLettersWhole", Repeated(kTwoBytes, 40), Repeated(kTwoBytes, 40)},
        ClipCase{"LettersCutBetweenTwo", Repeated(kTwoBytes, 41), Repeated(kTwoBytes, 40) + "..."},
        ClipCase{"BytesOfNoCharacterCutWhereTheyStand", std::string(79, 'a') + std::string(5, '\x80'),
                 std::string(79, 'a') + "\x80..."}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// Whether the text is whole UTF-8 characters: each lead byte followed by
// as many following bytes as it announces.
bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length: below 0x80 one byte, from 0xC0 two, from 0xE0 three,
        // from 0xF0 four. A lead of 0x80 to 0xBF is a stray following byte, which gives 0.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A zero length or a letter running past the end means the text is not whole characters.
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        for (size_t next = at + 1; next < at + length; ++next) {
            // Each following byte must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// A file a reader refuses, named with letters of every length, gives a
// line of whole characters.
TEST(TextUtils, ALogLineNamingALongFileOfLettersIsUtf8) {
    const ScratchFolder folder;
    // The name is "d" plus 12 groups of a 2-, 3- and 4-byte letter, which is 1 + 12 × 9 = 109
    // bytes. That is over the 80-byte clip, and the cut lands among multibyte letters.
    const std::string name = "d" + Repeated("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", 12);
    std::filesystem::create_directory(name);
    LogCapture log;

    // The path is a directory, so the reader refuses it and logs one line that names it.
    const ReadDoor door(name, name);

    ASSERT_EQ(log.Lines().size(), 1u);
    // The "..." before the reason shows the name in the line was clipped.
    EXPECT_NE(log.Lines()[0].find("...: it is not a plain file"), std::string::npos) << log.Lines()[0];
    EXPECT_TRUE(IsUtf8(log.Lines()[0])) << log.Lines()[0];
}

}  // namespace
