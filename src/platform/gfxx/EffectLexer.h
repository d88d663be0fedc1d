#pragma once

#include <string>
#include <string_view>

namespace plat::gfxx {

enum class EffectTokenKind { Identifier, Number, Symbol, End, Invalid };

struct EffectToken {
    EffectTokenKind kind = EffectTokenKind::End;
    std::string text;
    int line = 1;
};

// Splits effect text into names, numbers and one-character symbols, skipping
// blanks and comments; also reads a program block as raw text.
class EffectLexer {
public:
    explicit EffectLexer(std::string_view text) : text_(text) {}

    EffectToken Next();
    EffectToken Peek();
    // Reads "{ ... }" with nested braces; `text` gets what lies between
    // them and `firstLine` the line the inner text starts on. False when the
    // block does not open or is not closed.
    bool ReadBlock(std::string* text, int* firstLine);
    int Line() const { return line_; }

private:
    void SkipBlanks();
    bool SkipComment();
    char At(size_t offset) const { return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0'; }
    void Advance();
    EffectToken ReadNumber();
    EffectToken ReadIdentifier();

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace plat::gfxx
