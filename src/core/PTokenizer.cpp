#include "core/PTokenizer.h"

#include <algorithm>

#include "core/TextUtils.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    const size_t first = std::find_if_not(text.begin(), text.end(), IsBlankChar) - text.begin();
    const size_t last = text.rend() - std::find_if_not(text.rbegin(), text.rend(), IsBlankChar);
    return first >= last ? std::string_view() : text.substr(first, last - first);
}

}  // namespace

CPTokenizer::CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes)
    : text_(text), delimiter_(delimiter), cursor_(text_, delimiter_, quotes) {}

CPTokenizer::Cursor::Cursor(std::string_view text, std::string_view delimiter, bool quotes)
    : text_(Trimmed(text)), delimiter_(delimiter), quotes_(quotes) {}

void CPTokenizer::Cursor::AppendRun(std::string& token, bool quoted) {
    size_t stop = position_;
    while (stop < text_.size()) {
        const char c = text_[stop];
        if ((quotes_ && c == '"') || (!quoted && !delimiter_.empty() && c == delimiter_[0])) {
            break;
        }
        ++stop;
    }
    token.append(text_, position_, stop - position_);
    position_ = stop;
}

bool CPTokenizer::Cursor::Next(std::string& token) {
    token.clear();
    if (position_ >= text_.size()) {
        return false;
    }
    bool quoted = false;
    size_t matched = 0;
    std::string held;
    bool complete = false;
    while (!complete && position_ < text_.size()) {
        if (matched == 0) {
            AppendRun(token, quoted);
            if (position_ >= text_.size()) {
                break;
            }
        }
        const char c = text_[position_++];
        if (quotes_ && c == '"') {
            if (!quoted) {
                // A quote breaks a partial delimiter match, so no character is
                // moved behind the quoted text and no delimiter spans it.
                token += held;
                held.clear();
                matched = 0;
                quoted = true;
            } else if (position_ < text_.size() && text_[position_] == '"') {
                token += '"';
                ++position_;
            } else {
                quoted = false;
            }
        } else if (quoted) {
            token += c;
        } else if (matched < delimiter_.size() && c == delimiter_[matched]) {
            held += c;
            complete = ++matched == delimiter_.size();
        } else {
            // The breaking character is not tried as the start of a new delimiter.
            token += held;
            held.clear();
            matched = 0;
            token += c;
        }
    }
    if (!complete) {
        token += held;
    }
    if (token.size() != 1 || token[0] != ' ') {
        TrimString(token);
    }
    return true;
}

std::vector<std::string> CPTokenizer::Split(std::string_view text, std::string_view delimiter, bool quotes) {
    Cursor cursor(text, delimiter, quotes);
    std::vector<std::string> tokens;
    // Every delimiter holds its first character, so this bounds the count,
    // with room for the last, empty read.
    if (!delimiter.empty()) {
        tokens.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), delimiter[0])) + 2);
    }
    while (cursor.Next(tokens.emplace_back())) {
    }
    tokens.pop_back();
    return tokens;
}
