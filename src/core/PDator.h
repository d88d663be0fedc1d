#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/PRefObject.h"

// Text forms of the settings' values, in the C locale.
std::string IntToText(int32_t value);
std::string FloatToText(float value);

// One setting bound to one program variable.
class CPDator : public CPRefObject {
public:
    const char* GetTypeName() const override { return "CPDator"; }

    // A text that is not one number of the bound kind, and nothing more,
    // leaves the variable as it was.
    virtual CPDator* Set(const std::string& text) = 0;
    virtual CPDator* Add(const std::string& text) = 0;
    virtual CPDator* Subtract(const std::string& text) = 0;
    virtual bool Equals(const std::string& text) const { return ToText() == text; }
    virtual bool NotEquals(const std::string& text) const { return !Equals(text); }
    virtual bool IsMultiValue() const { return false; }
    virtual std::string ToText() const = 0;
    // The value Set would keep for the text; none when it keeps nothing.
    virtual std::optional<double> ValueOf(const std::string& text) const = 0;
};

// The shared body of the integer and float items.
template <typename T>
class CPDatorValue : public CPDator {
public:
    explicit CPDatorValue(T* variable) : variable_(variable) {}

    CPDator* Set(const std::string& text) override {
        if (const std::optional<T> value = Parse(text)) {
            *variable_ = *value;
        }
        return this;
    }
    CPDator* Add(const std::string& text) override {
        if (const std::optional<T> value = Parse(text)) {
            *variable_ = Sum(*variable_, *value, 1);
        }
        return this;
    }
    CPDator* Subtract(const std::string& text) override {
        if (const std::optional<T> value = Parse(text)) {
            *variable_ = Sum(*variable_, *value, -1);
        }
        return this;
    }
    std::string ToText() const override { return Format(*variable_); }
    std::optional<double> ValueOf(const std::string& text) const override {
        const std::optional<T> value = Parse(text);
        return value ? std::optional<double>(*value) : std::nullopt;
    }

private:
    static std::optional<T> Parse(const std::string& text);
    static std::string Format(T value);
    static T Sum(T a, T b, int sign);

    T* variable_;
};

template <>
std::optional<int32_t> CPDatorValue<int32_t>::Parse(const std::string& text);
template <>
std::optional<float> CPDatorValue<float>::Parse(const std::string& text);
template <>
std::string CPDatorValue<int32_t>::Format(int32_t value);
template <>
std::string CPDatorValue<float>::Format(float value);
template <>
int32_t CPDatorValue<int32_t>::Sum(int32_t a, int32_t b, int sign);
template <>
float CPDatorValue<float>::Sum(float a, float b, int sign);

extern template class CPDatorValue<int32_t>;
extern template class CPDatorValue<float>;
