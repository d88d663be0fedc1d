/*
 * Turns effect source text into tokens one at a time. Next skips whitespace and both comment
 * styles, then reads a number, a name or a single character, and Peek runs Next and then rewinds.
 * ReadBlock bypasses tokenizing and returns a brace-delimited program body as raw text.
 */
#include "platform/gfxx/EffectLexer.h"

#include <cctype>

namespace plat::gfxx {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void EffectLexer::Advance() {
    // Every move goes through here, so line_ counts each newline passed and each token reports the
    // line it begins on.
    if (text_[pos_] == '\n') {
        ++line_;
    }
    ++pos_;
}

bool EffectLexer::SkipComment() {
    if (At(0) != '/') {
        return false;
    }
    if (At(1) == '/') {
        // The newline is left for SkipBlanks, which counts it through Advance.
        while (pos_ < text_.size() && At(0) != '\n') {
            Advance();
        }
        return true;
    }
    if (At(1) == '*') {
        Advance();
        Advance();
        // An unclosed block comment runs to the end of the text and still counts as skipped.
        while (pos_ < text_.size() && !(At(0) == '*' && At(1) == '/')) {
            Advance();
        }
        if (pos_ < text_.size()) {
            Advance();
            Advance();
        }
        return true;
    }
    return false;
}

void EffectLexer::SkipBlanks() {
    while (pos_ < text_.size()) {
        // Whitespace and comments may alternate any number of times; the loop stops at the first
        // other character or at the end.
        if (std::isspace(static_cast<unsigned char>(At(0))) != 0) {
            Advance();
        } else if (!SkipComment()) {
            return;
        }
    }
}

EffectToken EffectLexer::ReadNumber() {
    EffectToken token{EffectTokenKind::Number, {}, line_};
    const size_t start = pos_;
    if (At(0) == '-' || At(0) == '+') {
        Advance();
    }
    if (At(0) == '0' && (At(1) == 'x' || At(1) == 'X')) {
        Advance();
        Advance();
        while (std::isxdigit(static_cast<unsigned char>(At(0))) != 0) {
            Advance();
        }
    } else {
        // Digits and dots are taken together, so 1.2.3 is one token; the parser's conversion
        // decides whether it is a number.
        while (IsDigit(At(0)) || At(0) == '.') {
            Advance();
        }
        // The exponent is taken only when digits follow: 2e5 and 2e-5 are numbers, but in 2e the e
        // is left for the next token.
        if ((At(0) == 'e' || At(0) == 'E') && (IsDigit(At(1)) || ((At(1) == '-' || At(1) == '+') && IsDigit(At(2))))) {
            Advance();
            Advance();
            while (IsDigit(At(0))) {
                Advance();
            }
        }
        if (At(0) == 'f' || At(0) == 'F') {
            Advance();
        }
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    return token;
}

EffectToken EffectLexer::ReadIdentifier() {
    EffectToken token{EffectTokenKind::Identifier, {}, line_};
    const size_t start = pos_;
    while (IsNameChar(At(0))) {
        Advance();
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    return token;
}

EffectToken EffectLexer::Next() {
    SkipBlanks();
    if (pos_ >= text_.size()) {
        return EffectToken{EffectTokenKind::End, {}, line_};
    }
    const char c = At(0);
    // -3, +2 and -.5 start numbers; a sign before anything else, as in -x, falls through to a
    // one-character token.
    const bool signedNumber = (c == '-' || c == '+') && (IsDigit(At(1)) || (At(1) == '.' && IsDigit(At(2))));
    if (IsDigit(c) || (c == '.' && IsDigit(At(1))) || signedNumber) {
        return ReadNumber();
    }
    if (IsNameStart(c)) {
        return ReadIdentifier();
    }
    // Characters outside this set become Invalid tokens, still consumed so the caller can report
    // them.
    EffectToken token{std::string("{}[].=;,").find(c) != std::string::npos ? EffectTokenKind::Symbol
                                                                           : EffectTokenKind::Invalid,
                      std::string(1, c), line_};
    Advance();
    return token;
}

EffectToken EffectLexer::Peek() {
    const size_t pos = pos_;
    const int line = line_;
    EffectToken token = Next();
    pos_ = pos;
    line_ = line;
    return token;
}

bool EffectLexer::ReadBlock(std::string* text, int* firstLine) {
    SkipBlanks();
    if (At(0) != '{') {
        return false;
    }
    Advance();
    *firstLine = line_;
    const size_t start = pos_;
    int depth = 1;
    while (pos_ < text_.size()) {
        // Comments are skipped so braces inside them leave the depth alone; they still stay in the
        // returned text.
        if (SkipComment()) {
            continue;
        }
        if (At(0) == '{') {
            ++depth;
        } else if (At(0) == '}' && --depth == 0) {
            *text = std::string(text_.substr(start, pos_ - start));
            Advance();
            return true;
        }
        Advance();
    }
    return false;
}

}  // namespace plat::gfxx
