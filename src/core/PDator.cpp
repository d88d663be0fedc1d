#include "core/PDator.h"

#include <locale>
#include <sstream>

namespace {

template <typename T>
std::optional<T> ParseLeading(const std::string& text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value{};
    if (!(stream >> std::noskipws >> value)) {
        return std::nullopt;
    }
    return value;
}

template <typename T>
std::string Print(T value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

}  // namespace

std::string IntToText(int32_t value) { return Print(value); }

std::string FloatToText(float value) { return Print(static_cast<double>(value)); }

template <>
std::optional<int32_t> CPDatorValue<int32_t>::Parse(const std::string& text) {
    return ParseLeading<int32_t>(text);
}

template <>
std::optional<float> CPDatorValue<float>::Parse(const std::string& text) {
    return ParseLeading<float>(text);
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
