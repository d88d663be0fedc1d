/*
 * Tests the section reader. It gives text back line by line, trimmed, and marks each line as data
 * or a section header. Blank lines and comments are skipped. ReadAll gathers every line, putting
 * "#" in front of headers, and the table of cases compares the result for line ends, line and
 * block comments, brackets, zero bytes and empty input. A second test covers what ReadLine leaves
 * once the text is used up, and a null text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/PSectionReader.h"

namespace {

// Each line as read, with "#" in front of section headers.
std::vector<std::string> ReadAll(const std::string& text) {
    // The reader takes a pointer and a length, so zero bytes inside the text are read as part of
    // it. This is why those cases build their strings with an explicit size.
    CPSectionReader reader(text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) {
        // IsDataLine describes the line just read; a header comes back without its brackets.
        lines.push_back(reader.IsDataLine() ? line : "#" + line);
    }
    return lines;
}

}  // namespace

// As the cases show, a line that holds any comment text or any part of a block comment is dropped
// whole. A "[]" line stops reading, and the lines after it are never returned.
TEST(SectionReader, CommentBlankAndBracketRules) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf like lf", "a = 1\r\n\r\n  b\t\r\nc", {"a = 1", "b", "c"}},
        {"comments", "key = 1 // note\n/* a\nb\nc */\nd\n", {"d"}},
        {"block on one line opens nothing", "x /* y */ z\nw\n", {"w"}},
        {"slash line opens no block", "a // b /* c\nd\n", {"d"}},
        {"text beside block ends dropped", "a\nb /*\nc\n*/ e\nf", {"a", "f"}},
        {"header", "[Section]\nv\n", {"#Section", "v"}},
        {"header keeps inner blanks", "[ My Sec ]\n", {"# My Sec "}},
        {"half bracket is data", "[abc\nabc]\n", {"[abc", "abc]"}},
        {"empty header ends the text", "a\n[]\nb\n", {"a"}},
        {"zero byte ends a line", std::string("a\0b\n", 4), {"a", "b"}},
        {"zeros and line ends in turn", std::string("a\0\0b\nc\0d\n\0e", 11), {"a", "b", "c", "d", "e"}},
        {"last line after a zero", std::string("a\nb\0c", 5), {"a", "b", "c"}},
        {"empty text", "", {}},
        {"only blanks and comments", "  \n// x\n\t\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll(c.text), c.lines) << c.name;
    }
}

TEST(SectionReader, ReportsEndWithEmptyLineAndNullTextIsEmpty) {
    const std::string text = "only\n";
    CPSectionReader reader(text.data(), static_cast<int32_t>(text.size()));
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_FALSE(reader.ReadLine(line));
    // At the end of the text, ReadLine returns false and empties the line it was given.
    EXPECT_EQ(line, "");
    EXPECT_FALSE(reader.ReadLine(line));

    // A null text reads as empty even with a nonzero length, so the first NextLine already fails.
    CPSectionReader none(nullptr, 100);
    EXPECT_FALSE(none.NextLine());
}
