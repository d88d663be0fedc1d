#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte-string helpers shared by the text readers, the archive index and the
// settings parser. Only ASCII is known here, and where a UTF-8 character
// starts; other bytes pass unchanged.
inline bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The text without its leading and trailing blanks.
inline std::string_view TrimmedView(std::string_view text) {
    size_t last = text.size();
    while (last > 0 && IsBlankChar(text[last - 1])) {
        --last;
    }
    size_t first = 0;
    while (first < last && IsBlankChar(text[first])) {
        ++first;
    }
    return text.substr(first, last - first);
}
std::string& TrimString(std::string& text);
std::string& ToLowerText(std::string& text);
// Character-set tests only: the order of the characters is not checked.
bool IsIntegerText(const std::string& text);
bool IsNumberText(const std::string& text);
// The leading number of a text as the text data files write them: blanks, a
// sign, digits (and for floats a decimal point and an exponent) up to the
// first other character; no number gives 0, and "inf", "nan" or hexadecimal
// read as no number. Integers beyond 32 bits are clamped. isNumber, when
// given, tells whether the text began with a number.
int32_t TextToInt(const std::string& text, bool* isNumber = nullptr);
float TextToFloat(const std::string& text, bool* isNumber = nullptr);
// The same number as a double, so every 32-bit integer reads exactly.
double TextToDouble(const std::string& text);
// True when the text is one number in that form and nothing else: no
// blanks around it, no text after it.
bool IsNumberAlone(const std::string& text);
// Where a cut at byte at falls in UTF-8 text: the start of the character
// that byte belongs to, so no character is cut in two. A character takes at
// most four bytes; where no character begins within them, the text is no
// UTF-8 there and is cut where it stands.
size_t CharacterStart(std::string_view text, size_t at);
// The text cut to a length a log line can show, at a character's start,
// marked with "..." when cut.
std::string ClipForLog(std::string_view text);
// The same appended, without a text of its own on the way.
void AppendClippedForLog(std::string& to, std::string_view text);
