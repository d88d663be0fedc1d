#include "core/PDator.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/TextUtils.h"

std::string IntToText(int32_t value) { return std::to_string(value); }

// The shortest text that reads back as the very value, in the C locale.
std::string FloatToText(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

// The whole text is the number: "480x" or "0.5.5" is no setting. An
// integer may be written with an exponent ("5e2" is 500), but must be whole
// and fit.
template <>
std::optional<int32_t> CPDatorValue<int32_t>::Parse(const std::string& text) {
    if (!IsNumberAlone(text)) {
        return std::nullopt;
    }
    const double value = TextToDouble(text);
    const bool fits = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    return fits && std::trunc(value) == value ? std::optional<int32_t>(static_cast<int32_t>(value)) : std::nullopt;
}

template <>
std::optional<float> CPDatorValue<float>::Parse(const std::string& text) {
    if (!IsNumberAlone(text)) {
        return std::nullopt;
    }
    const float value = TextToFloat(text);
    return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}

template <>
std::string CPDatorValue<int32_t>::Format(int32_t value) {
    return IntToText(value);
}

template <>
std::string CPDatorValue<float>::Format(float value) {
    return FloatToText(value);
}

// Integers wrap instead of overflowing.
template <>
int32_t CPDatorValue<int32_t>::Sum(int32_t a, int32_t b, int sign) {
    const uint32_t step = sign < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    return static_cast<int32_t>(static_cast<uint32_t>(a) + step);
}

template <>
float CPDatorValue<float>::Sum(float a, float b, int sign) {
    return sign < 0 ? a - b : a + b;
}

template class CPDatorValue<int32_t>;
template class CPDatorValue<float>;
