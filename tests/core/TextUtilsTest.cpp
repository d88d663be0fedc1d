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

TEST(TextUtils, LongTextIsClippedForTheLog) {
    EXPECT_EQ(ClipForLog("short"), "short");
    EXPECT_EQ(ClipForLog(std::string(80, 'a')), std::string(80, 'a'));
    EXPECT_EQ(ClipForLog(std::string(5000, 'a')), std::string(80, 'a') + "...");
}
