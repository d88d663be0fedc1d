#include "core/CheckedNumber.h"

#include <cmath>
#include <cstdio>

#include "core/NumberCast.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

// Beyond this a whole number no longer fits 32 bits, which the integer
// reading would hide by clamping.
constexpr double kWholeLimit = 2147483648.0;

bool Within(double number, const NumberRange& range) {
    return std::isfinite(number) && number >= range.least && number <= range.most;
}

// A float is held to the bounds as a float writes them, so "0.01" is at
// least 0.01.
bool WithinAsFloat(float number, const NumberRange& range) {
    return std::isfinite(number) && number >= static_cast<float>(range.least) &&
           number <= static_cast<float>(range.most);
}

std::string Bound(double bound) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.10g", bound);
    return text;
}

// Open ends read as such: a field of any negative count is "at most" its
// largest.
std::string RangeText(const NumberRange& range) {
    if (range.least <= kLeastWhole) {
        return "at most " + Bound(range.most);
    }
    if (range.most >= kMostWhole) {
        return "at least " + Bound(range.least);
    }
    return "from " + Bound(range.least) + " to " + Bound(range.most);
}

void LogRefusal(const std::string& written, const NumberRange& range, const NumberSource& source) {
    std::string line(source.file);
    if (!source.entry.empty()) {
        line += ", entry \"" + std::string(source.entry) + "\"";
    }
    line += ", field \"" + std::string(source.field) + "\": " + written + " is not a number " + RangeText(range);
    if (!source.outcome.empty()) {
        line += "; " + std::string(source.outcome);
    }
    LogMessage(GetLogStream(), 0, "%s\n", line.c_str());
}

// Whether the number at the start of the text goes on past its whole
// digits with a decimal point or an exponent, which only the float reading
// takes.
bool WritesFraction(const std::string& text) {
    size_t at = text.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) {
        return false;
    }
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    at = text.find_first_not_of("0123456789", at);
    return at != std::string::npos && (text[at] == '.' || text[at] == 'e' || text[at] == 'E');
}

}  // namespace

NumberRange IntervalRange(double number) {
    return number > 0.0 ? NumberRange{kShortestInterval, kLongestTime} : NumberRange{-kLongestTime, kLongestTime};
}

bool CheckNumber(float number, const NumberRange& range, const NumberSource& source) {
    if (WithinAsFloat(number, range)) {
        return true;
    }
    char written[32];
    std::snprintf(written, sizeof(written), "%g", static_cast<double>(number));
    LogRefusal(std::isnan(number) ? "nan" : written, range, source);
    return false;
}

std::optional<float> ReadCheckedFloat(const std::string& text, const NumberRange& range, const NumberSource& source) {
    const float number = TextToFloat(text);
    if (WithinAsFloat(number, range)) {
        return number;
    }
    LogRefusal("\"" + ClipForLog(text) + "\"", range, source);
    return std::nullopt;
}

std::optional<int32_t> ReadCheckedInt(const std::string& text, const NumberRange& range, const NumberSource& source) {
    const double written = TextToFloat(text);
    const double number =
        WritesFraction(text) || !(std::fabs(written) < kWholeLimit) ? std::trunc(written) : TextToInt(text);
    if (Within(number, range)) {
        return TruncateToInt32(number);
    }
    LogRefusal("\"" + ClipForLog(text) + "\"", range, source);
    return std::nullopt;
}
