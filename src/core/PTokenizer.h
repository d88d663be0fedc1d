#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextUtils.h"

// Splits a text at a delimiter sequence. With quotes on, text between double
// quotes is kept whole and two double quotes inside stand for one. The text
// is trimmed first, and so is each token, except a token of one space.
class CPTokenizer {
public:
    CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes);
    virtual ~CPTokenizer() = default;
    CPTokenizer(const CPTokenizer&) = delete;
    CPTokenizer& operator=(const CPTokenizer&) = delete;

    bool NextToken(std::string& token) {
        token.clear();
        return cursor_.Append(token);
    }
    // Every token of the text, each written once, straight into its place.
    static std::vector<std::string> Split(std::string_view text, std::string_view delimiter, bool quotes);
    // Calls visit with every token in turn, as a std::string_view: a token
    // that stands in the text as it is read (trimmed) is a view into the
    // text; any other is built in a scratch text, valid until the next.
    template <typename Visit>
    static void ForEachToken(std::string_view text, std::string_view delimiter, bool quotes, Visit visit) {
        if (delimiter.size() == 1 && (!quotes || text.find('"') == std::string_view::npos)) {
            ForEachPlainToken(TrimmedView(text), delimiter[0], visit);
            return;
        }
        Cursor cursor(text, delimiter, quotes);
        std::string scratch;
        for (std::string_view token; cursor.NextView(token, scratch);) {
            visit(token);
        }
    }

private:
    // The common case, a one-character delimiter in a trimmed text without
    // quotes: every token is a view into the text, and the loop keeps its
    // place in registers across the visits.
    template <typename Visit>
    static void ForEachPlainToken(std::string_view text, char delimiter, Visit& visit) {
        const char* at = text.data();
        const char* const end = at + text.size();
        while (at != end) {
            const void* const found = std::memchr(at, delimiter, static_cast<size_t>(end - at));
            const char* const stop = found == nullptr ? end : static_cast<const char*>(found);
            const std::string_view token(at, static_cast<size_t>(stop - at));
            visit(token == " " ? token : TrimmedView(token));
            at = stop == end ? end : stop + 1;
        }
    }

    // The splitting itself, over text that outlives it.
    class Cursor {
    public:
        Cursor(std::string_view text, std::string_view delimiter, bool quotes);
        // Appends the next token, trimmed, to out; false at the end.
        bool Append(std::string& out);
        // The next token as a view into the text, or built in scratch when
        // it needs changes; false at the end.
        bool NextView(std::string_view& token, std::string& scratch) {
            if (position_ >= text_.size()) {
                return false;
            }
            if (!PlainToken(token)) {
                scratch.clear();
                Append(scratch);
                token = scratch;
            }
            return true;
        }

    private:
        // The common case, a token up to a one-character delimiter that the
        // text holds as it is: the view of it, trimmed. False, with nothing
        // read, for a longer delimiter or when a quote comes first.
        bool PlainToken(std::string_view& token) {
            if (delimiter_.size() != 1) {
                return false;
            }
            // Tokens are short: a plain loop beats a library search here.
            const char delimiter = delimiter_[0];
            size_t stop = position_;
            while (stop < text_.size() && text_[stop] != delimiter) {
                ++stop;
            }
            token = text_.substr(position_, stop - position_);
            if (quotes_ && token.find('"') != std::string_view::npos) {
                return false;
            }
            if (token != " ") {
                token = TrimmedView(token);
            }
            position_ = stop < text_.size() ? stop + 1 : stop;
            return true;
        }
        // Appends the plain characters from the position up to the next
        // quote or delimiter start (or, inside quotes, the next quote).
        void AppendRun(std::string& token, bool quoted);

        std::string_view text_;
        std::string_view delimiter_;
        size_t position_ = 0;
        // Off as well for a text without quotes, which then splits plainly.
        bool quotes_;
    };

    std::string text_;
    std::string delimiter_;
    Cursor cursor_;
};
