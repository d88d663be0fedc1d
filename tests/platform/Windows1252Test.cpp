#include <gtest/gtest.h>

#include <string>

#include "platform/Windows1252.h"

TEST(Windows1252Test, MapsWhatTheCodePageHoldsAndDropsTheRest) {
    struct Case {
        const char* utf8;
        std::string expected;
    };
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
