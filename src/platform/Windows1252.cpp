#include "platform/Windows1252.h"

#include <cstdint>
#include <optional>

namespace plat::win {
namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char32_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<char> ByteOf(char32_t codePoint) {
    if ((codePoint >= 0x20 && codePoint < 0x7F) || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRange[i] != 0 && kHighControlRange[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

int SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one character at text[pos]; advances pos past it (or past one bad
// byte, returning nothing).
std::optional<char32_t> Decode(std::string_view text, size_t& pos) {
    const auto lead = static_cast<uint8_t>(text[pos]);
    const int length = SequenceLength(lead);
    if (length == 0 || pos + static_cast<size_t>(length) > text.size()) {
        ++pos;
        return std::nullopt;
    }
    if (length == 1) {
        ++pos;
        return lead;
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[pos + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    pos += static_cast<size_t>(length);
    constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return codePoint;
}

// The letters among the bytes 0x80..0xBF: f with hook, S and Z with caron,
// the ligature OE, their small forms, Y with diaeresis, the two ordinal
// indicators and micro. Above 0xBF every byte but the two signs of multiplication and
// division is a letter.
bool IsHighLetter(uint8_t byte) {
    switch (byte) {
        case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
        case 0xAA: case 0xB5: case 0xBA:
            return true;
        default:
            return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
}

}  // namespace

bool IsCharAlphaNumericA(char ch) {
    const auto byte = static_cast<uint8_t>(ch);
    if (byte < 0x80) {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    }
    return IsHighLetter(byte);
}

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> codePoint = Decode(utf8, pos);
        const std::optional<char> byte = codePoint ? ByteOf(*codePoint) : std::nullopt;
        if (byte) {
            out.push_back(*byte);
        }
    }
    return out;
}

}  // namespace plat::win
