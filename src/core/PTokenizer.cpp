#include "core/PTokenizer.h"

#include "core/TextUtils.h"

CPTokenizer::CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes)
    : text_(text), delimiter_(delimiter), quotes_(quotes) {
    TrimString(text_);
}

bool CPTokenizer::NextToken(std::string& token) {
    token.clear();
    if (position_ >= text_.size()) {
        return false;
    }
    bool quoted = false;
    size_t matched = 0;
    std::string held;
    bool complete = false;
    while (!complete && position_ < text_.size()) {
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
    if (token != " ") {
        TrimString(token);
    }
    return true;
}

std::vector<std::string> CPTokenizer::Split(const std::string& text, const std::string& delimiter, bool quotes) {
    CPTokenizer tokenizer(text, delimiter, quotes);
    std::vector<std::string> tokens;
    std::string token;
    while (tokenizer.NextToken(token)) {
        tokens.push_back(token);
    }
    return tokens;
}
