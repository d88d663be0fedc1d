#include <gtest/gtest.h>

#include <string>

#include "core/TextUtils.h"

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
    EXPECT_EQ(ClipForLog(std::string(5000, 'a')), std::string(80, 'a') + "...");
}
