/*
 * Tests the tokenizer. Text is split at each occurrence of the whole delimiter string, and blanks
 * around each token are trimmed. An empty token is kept between two delimiters or before a leading
 * one, but none is made after a trailing one. With quotes on, quoted text is one token even if it
 * holds the delimiter, and a doubled quote inside quotes gives one quote character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PTokenizer.h"

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& delimiter, bool quotes) {
    CPTokenizer tokenizer(text, delimiter, quotes);
    std::vector<std::string> tokens;
    std::string token;
    while (tokenizer.NextToken(token)) {
        tokens.push_back(token);
    }
    // Once the tokens run out, NextToken returns false and leaves the token empty.
    EXPECT_EQ(token, "");
    return tokens;
}

}  // namespace

TEST(Tokenizer, SplitsAtDelimiterSequences) {
    const struct {
        std::string text;
        std::string delimiter;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", ",", {}},
        {"   \t", ",", {}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {",a", ",", {"", "a"}},
        {" a , b ", ",", {"a", "b"}},
        {"a  b", " ", {"a", "", "b"}},
        {"xayaz", "ab", {"xayaz"}},
        {"1ab2", "ab", {"1", "2"}},
        {"1a", "ab", {"1a"}},
        {"aab", "ab", {"aab"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.text, c.delimiter, true), c.tokens) << c.text << " / " << c.delimiter;
    }
}

TEST(Tokenizer, QuotesGroupTextWhenOn) {
    const struct {
        std::string text;
        bool quotes;
        std::vector<std::string> tokens;
    } cases[] = {
        {"x,\"a, b\", y", true, {"x", "a, b", "y"}},
        {"x,\"a, b\", y", false, {"x", "\"a", "b\"", "y"}},
        {"\"\"", true, {""}},
        {"\"a\"\"b\"", true, {"a\"b"}},
        {"\" \"", true, {" "}},
        {"\"  q  \"", true, {"q"}},
        {"name;\"semi;colon\";3", true, {"name", "semi;colon", "3"}},
    };
    for (const auto& c : cases) {
        // The delimiter is ";" for a case that holds a semicolon and "," for every other case.
        const std::string delimiter = c.text.find(';') != std::string::npos ? ";" : ",";
        EXPECT_EQ(Split(c.text, delimiter, c.quotes), c.tokens) << c.text;
    }
    // A quote between the characters of a longer delimiter breaks the match.
    EXPECT_EQ(Split("a\"x\"c", "ab", true), std::vector<std::string>{"axc"});
    EXPECT_EQ(Split("a\"x\"b", "ab", true), std::vector<std::string>{"axb"});
}
