/*
 * Checks the two code page helpers: ToWindows1252 turns UTF-8 text into single bytes of the code
 * page, and IsCharAlphaNumericA classifies those bytes as letters and digits or not.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Windows1252.h"

TEST(Windows1252Test, MapsWhatTheCodePageHoldsAndDropsTheRest) {
    struct Case {
        const char* utf8;
        std::string expected;
    };
    // In the last four cases the malformed part is dropped but the plain letter after it survives,
    // so the converter carries on at the next well-formed byte instead of giving up on the string.
    const Case cases[] = {
        {"Hello, 1!", "Hello, 1!"},
        {"\xC3\xA9\xC3\xBF\xC2\xA0", "\xE9\xFF\xA0"},
        {"\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8\xE2\x84\xA2", "\x80\x85\x9F\x99"},
        {"\xC2\x81", ""},                          // a C1 control the code page has no glyph for
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80x", "x"},    // CJK and emoji have no byte
        {"\t\r\n\x7F", ""},                        // control characters come from key presses
        {"\xC3", ""},                              // truncated sequence
        {"\xC0\xAF" "a", "a"},                     // overlong encoding
        {"\xED\xA0\x80" "b", "b"},                 // surrogate
        {"\xFF" "c", "c"},                         // stray byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::win::ToWindows1252(c.utf8), c.expected) << c.utf8;
    }
}

TEST(Windows1252Test, AlphaNumericTestTakesLettersAndDigitsOfTheCodePage) {
    const std::string alphaNumeric = "09AZaz\x83\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xAA\xB5\xBA\xC0\xD6\xD8\xDF\xE9\xF6\xF8\xFF";
    // kOther begins with a zero byte, so the string is built with an explicit length of sizeof
    // minus the terminator; building it from the char pointer alone would stop at that first byte
    // and leave nothing to test.
    constexpr char kOther[] = "\0\b\r\x1B /:@[`{~\x7F\x80\x81\x85\x99\xA0\xA3\xB2\xBF\xD7\xF7";
    const std::string other(kOther, sizeof(kOther) - 1);
    for (const char ch : alphaNumeric) {
        EXPECT_TRUE(plat::win::IsCharAlphaNumericA(ch)) << static_cast<int>(static_cast<unsigned char>(ch));
    }
    for (const char ch : other) {
        EXPECT_FALSE(plat::win::IsCharAlphaNumericA(ch)) << static_cast<int>(static_cast<unsigned char>(ch));
    }
}
