#include "core/TextUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string& TrimString(std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankChar);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankChar).base();
    if (first >= last) {
        text.clear();
    } else {
        text.assign(first, last);
    }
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
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '-'; });
}

bool IsNumberText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '-' || c == '.'; });
}

int32_t TextToInt(const std::string& text, bool* isNumber) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (isNumber != nullptr) {
        *isNumber = end != text.c_str();
    }
    constexpr long long low = std::numeric_limits<int32_t>::min();
    constexpr long long high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}

float TextToFloat(const std::string& text, bool* isNumber) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (isNumber != nullptr) {
        *isNumber = end != text.c_str();
    }
    return value;
}
