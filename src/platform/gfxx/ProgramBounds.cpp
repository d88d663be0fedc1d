/*
 * Checks a program's text against the bounds in a single forward scan. Check builds a BoundsScan,
 * whose Step classifies the character at the cursor and feeds names and operator characters to
 * counters for tokens per statement, statements and bracket depth. The first bound passed, or a
 * '#', leaves a reason that ends the scan, and the line counter then holds where that happened.
 */
#include "platform/gfxx/ProgramBounds.h"

#include <cctype>
#include <cstdint>

#include "core/Budgets.h"

namespace plat::gfxx {
namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// Walks the text token by token, counting as it goes; stops at the first
// bound passed.
class BoundsScan {
public:
    // line_ starts at firstLine and rises once for each newline crossed, in code or inside a
    // comment, so the reported line follows the caller's numbering.
    BoundsScan(std::string_view text, int firstLine) : text_(text), line_(firstLine) {}

    bool Run(std::string* why, int* line) {
        // The loop ends at the end of the text or as soon as any check sets why_; on success both
        // outputs are still written, why empty and line the last line reached.
        while (at_ < text_.size() && why_.empty()) {
            Step();
        }
        *line = line_;
        *why = why_;
        return why_.empty();
    }

private:
    void Step() {
        const char c = text_[at_];
        if (c == '\n') {
            ++line_;
            ++at_;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++at_;
        } else if (text_.substr(at_, 2) == "//" || text_.substr(at_, 2) == "/*") {
            // Two characters matched, so at_ + 1 is in range; substr clamps at the end, so a lone
            // '/' as the last character fails the test and is counted as an operator.
            SkipComment(text_[at_ + 1] == '*');
        } else if (c == '#') {
            // at_ stays on the '#', which the non-empty why_ makes harmless by ending Run's loop
            // with line_ on the directive's line.
            why_ = "a program may hold no preprocessor directive";
        } else if (IsWordChar(c)) {
            // '.' is a word character, so "0.5" or "a.b" counts as one token.
            while (at_ < text_.size() && IsWordChar(text_[at_])) {
                ++at_;
            }
            Token();
        } else {
            ++at_;
            Punctuation(c);
        }
    }

    // To the end of the line, or past the block's close, counting the lines
    // crossed; to the end of the text when it does not end.
    void SkipComment(bool block) {
        const std::string_view end = block ? "*/" : "\n";
        const size_t found = text_.find(end, at_ + 2);
        const size_t stop = found == std::string_view::npos ? text_.size() : found + (block ? end.size() : 0);
        for (; at_ < stop; ++at_) {
            line_ += text_[at_] == '\n' ? 1 : 0;
        }
    }

    void Punctuation(char c) {
        if (c == '(' || c == '[' || c == '{') {
            // Only openers raise the depth: "f(a[i])" reaches 2. An opener past the limit is not
            // also counted as a token.
            if (++depth_ > kMostNestingLevels) {
                why_ = "its brackets nest deeper than " + std::to_string(kMostNestingLevels) + " levels";
                return;
            }
        } else if ((c == ')' || c == ']' || c == '}') && depth_ > 0) {
            // A closer at depth zero is ignored, so stray closers cannot drive the depth negative
            // and allow deeper nesting later.
            --depth_;
        }
        // "{" and "}" end a statement without counting as tokens; "x = a + b;" is five tokens,
        // then one statement.
        if (c == ';' || c == '{' || c == '}') {
            EndStatement();
        } else {
            Token();
        }
    }

    void Token() {
        if (++tokens_ > kMostProgramStatementTokens) {
            why_ = "a statement holds more than " + std::to_string(kMostProgramStatementTokens) + " tokens";
        }
    }

    void EndStatement() {
        tokens_ = 0;
        if (++statements_ > kMostProgramStatements) {
            why_ = "it holds more than " + std::to_string(kMostProgramStatements) + " statements";
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    int line_;
    int32_t depth_ = 0;
    uint32_t tokens_ = 0;
    uint32_t statements_ = 0;
    std::string why_;
};

}  // namespace

// Run writes through both pointers on every path, so neither may be null.
bool ProgramBounds::Check(std::string_view text, int firstLine, std::string* why, int* line) {
    return BoundsScan(text, firstLine).Run(why, line);
}

}  // namespace plat::gfxx
