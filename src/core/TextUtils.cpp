#include "core/TextUtils.h"

#include <algorithm>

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

std::string ClipForLog(const std::string& text) {
    constexpr size_t kShown = 80;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}
