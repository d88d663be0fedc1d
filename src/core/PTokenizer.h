#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits a text at a delimiter sequence. With quotes on, text between double
// quotes is kept whole and two double quotes inside stand for one. The text
// is trimmed first, and so is each token, except a token of one space.
class CPTokenizer {
public:
    CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes);
    virtual ~CPTokenizer() = default;
    CPTokenizer(const CPTokenizer&) = delete;
    CPTokenizer& operator=(const CPTokenizer&) = delete;

    bool NextToken(std::string& token) { return cursor_.Next(token); }
    // Every token of the text, each written once, straight into its place.
    static std::vector<std::string> Split(std::string_view text, std::string_view delimiter, bool quotes);

private:
    // The splitting itself, over text that outlives it.
    class Cursor {
    public:
        Cursor(std::string_view text, std::string_view delimiter, bool quotes);
        bool Next(std::string& token);

    private:
        // Appends the plain characters from the position up to the next
        // quote or delimiter start (or, inside quotes, the next quote).
        void AppendRun(std::string& token, bool quoted);

        std::string_view text_;
        std::string_view delimiter_;
        size_t position_ = 0;
        bool quotes_;
    };

    std::string text_;
    std::string delimiter_;
    Cursor cursor_;
};
