/*
 * Reads numbers from text by first finding the end of a plain decimal number by hand and then
 * passing only that prefix to the C conversions. Also trims blanks, lowers ASCII letters, and cuts
 * text for log lines at the start of a UTF-8 character.
 */
#include "core/TextUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(const std::string& text, size_t at) {
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at;
}

// Leading blanks and an optional sign.
size_t SkipBlanksAndSign(const std::string& text) {
    size_t at = 0;
    // \v and \f are skipped too, as the C conversions treat them as space.
    while (at < text.size() && (IsBlankChar(text[at]) || text[at] == '\v' || text[at] == '\f')) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    return at;
}

// Where the number at the text's start ends (after its blanks, sign,
// digits, fraction and exponent); digits tells whether there is one.
size_t NumberEnd(const std::string& text, bool& digits) {
    const size_t start = SkipBlanksAndSign(text);
    const size_t digitsEnd = SkipDigits(text, start);
    size_t end = digitsEnd;
    // Digits before or after the point both count: ".5" and "5." are numbers, but "." alone is
    // not.
    digits = digitsEnd > start;
    if (end < text.size() && text[end] == '.') {
        end = SkipDigits(text, end + 1);
        digits = digits || end > digitsEnd + 1;
    }
    // An exponent is taken only with digits after it: in "2e" or "2e+x" the number ends after the
    // "2".
    if (digits && end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const size_t exponentEnd = SkipDigits(text, exponent);
        end = exponentEnd > exponent ? exponentEnd : end;
    }
    return end;
}

// A byte that goes on a UTF-8 character begun before it.
bool IsFollowingByte(std::string_view text, size_t at) {
    // Continuation bytes have 10 as their top two bits.
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

// In place: the text never moves to new memory.
std::string& TrimString(std::string& text) {
    // In an all-blank text, last lands at begin, so the first erase empties it.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankChar).base();
    text.erase(last, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), IsBlankChar));
    return text;
}

std::string& ToLowerText(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool IsIntegerText(const std::string& text) {
    // An empty text passes, since it has no character outside the set.
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '-'; });
}

bool IsNumberText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '-' || c == '.'; });
}

// Only the decimal prefix reaches the C conversions, which would also take
// "inf", "nan" and hexadecimal numbers.
float TextToFloat(const std::string& text, bool* isNumber) {
    bool digits = false;
    const size_t end = NumberEnd(text, digits);
    if (isNumber != nullptr) {
        *isNumber = digits;
    }
    // For example, " -1.5e3x" passes " -1.5e3" to strtof, giving -1500.
    return digits ? std::strtof(text.substr(0, end).c_str(), nullptr) : 0.0f;
}

double TextToDouble(const std::string& text) {
    bool digits = false;
    const size_t end = NumberEnd(text, digits);
    return digits ? std::strtod(text.substr(0, end).c_str(), nullptr) : 0.0;
}

bool IsNumberAlone(const std::string& text) {
    bool digits = false;
    // Requiring a digit, sign or point first refuses leading blanks, which NumberEnd would skip;
    // "1." is alone, but "1 " is not.
    const bool startsWell = !text.empty() && (IsDigit(text[0]) || text[0] == '+' || text[0] == '-' || text[0] == '.');
    return startsWell && NumberEnd(text, digits) == text.size() && digits;
}

int32_t TextToInt(const std::string& text, bool* isNumber) {
    const size_t start = SkipBlanksAndSign(text);
    const size_t end = SkipDigits(text, start);
    if (isNumber != nullptr) {
        *isNumber = end > start;
    }
    // strtoll saturates beyond 64 bits and the clamp brings the value into 32 bits: "99999999999"
    // gives 2147483647. No fraction is read, so "2.7" gives 2.
    const long long value = std::strtoll(text.substr(0, end).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
}

size_t CharacterStart(std::string_view text, size_t at) {
    // A character is its first byte and up to three following ones.
    constexpr size_t kFollowingBytes = 3;
    size_t start = at;
    // Walks back over at most three continuation bytes, and the cut moves there only when it lands
    // on a lead byte (0xC0 or above).
    while (start > 0 && at - start < kFollowingBytes && IsFollowingByte(text, start)) {
        --start;
    }
    // For example, with a two-byte character at bytes 79 and 80, a cut at 80 moves to 79; at an
    // ASCII byte the cut stays where it is.
    return start < text.size() && static_cast<unsigned char>(text[start]) >= 0xC0 ? start : at;
}

std::string ClipForLog(std::string_view text) {
    std::string clipped;
    AppendClippedForLog(clipped, text);
    return clipped;
}

void AppendClippedForLog(std::string& to, std::string_view text) {
    constexpr size_t kShown = 80;
    if (text.size() <= kShown) {
        to.append(text);
        return;
    }
    // Keeps up to 80 bytes before the "...", and fewer when the 80th would split a character.
    to.append(text.substr(0, CharacterStart(text, kShown)));
    to += "...";
}
