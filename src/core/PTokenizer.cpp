#include "core/PTokenizer.h"

#include <algorithm>

#include "core/TextUtils.h"

namespace {

// Trims the token that starts at start, the last thing in out, where it
// stands; a token of one space stays.
void TrimToken(std::string& out, size_t start) {
    const std::string_view token = std::string_view(out).substr(start);
    if (token == " ") {
        return;
    }
    const std::string_view kept = TrimmedView(token);
    out.resize(start + static_cast<size_t>(kept.data() - token.data()) + kept.size());
    out.erase(start, static_cast<size_t>(kept.data() - token.data()));
}

}  // namespace

CPTokenizer::CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes)
    : text_(text), delimiter_(delimiter), cursor_(text_, delimiter_, quotes) {}

CPTokenizer::Cursor::Cursor(std::string_view text, std::string_view delimiter, bool quotes)
    : text_(TrimmedView(text)), delimiter_(delimiter), quotes_(quotes && text_.find('"') != std::string_view::npos) {}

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

bool CPTokenizer::Cursor::Append(std::string& out) {
    if (position_ >= text_.size()) {
        return false;
    }
    if (std::string_view plain; PlainToken(plain)) {
        out.append(plain);
        return true;
    }
    const size_t start = out.size();
    bool quoted = false;
    size_t matched = 0;
    std::string held;
    bool complete = false;
    while (!complete && position_ < text_.size()) {
        if (matched == 0) {
            AppendRun(out, quoted);
            if (position_ >= text_.size()) {
                break;
            }
        }
        const char c = text_[position_++];
        if (quotes_ && c == '"') {
            if (!quoted) {
                // A quote breaks a partial delimiter match, so no character is
                // moved behind the quoted text and no delimiter spans it.
                out += held;
                held.clear();
                matched = 0;
                quoted = true;
            } else if (position_ < text_.size() && text_[position_] == '"') {
                out += '"';
                ++position_;
            } else {
                quoted = false;
            }
        } else if (quoted) {
            out += c;
        } else if (matched < delimiter_.size() && c == delimiter_[matched]) {
            held += c;
            complete = ++matched == delimiter_.size();
        } else {
            // The breaking character is not tried as the start of a new delimiter.
            out += held;
            held.clear();
            matched = 0;
            out += c;
        }
    }
    if (!complete) {
        out += held;
    }
    TrimToken(out, start);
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
    while (cursor.Append(tokens.emplace_back())) {
    }
    tokens.pop_back();
    return tokens;
}
