#include "core/CheckedNumber.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/NumberCast.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

// A float is held to the bounds as a float writes them, so "0.01" is at
// least 0.01; a number beyond the floats is out of every range.
bool WithinAsFloat(double number, const NumberRange& range) {
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return false;
    }
    const auto value = static_cast<float>(number);
    return value >= static_cast<float>(range.least) && value <= static_cast<float>(range.most);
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

}  // namespace

bool IsWithin(double number, const NumberRange& range) {
    return std::isfinite(number) && number >= range.least && number <= range.most;
}

NumberRange IntervalRange(double number) {
    return number > 0.0 ? NumberRange{kShortestInterval, kLongestTime} : NumberRange{-kLongestTime, kLongestTime};
}

bool CheckNumber(double number, const NumberRange& range, const NumberSource& source) {
    if (WithinAsFloat(number, range)) {
        return true;
    }
    char written[32];
    std::snprintf(written, sizeof(written), "%g", number);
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
    // A double holds every 32-bit whole number, where a float would round
    // the largest ones past their range.
    const double number = std::trunc(TextToDouble(text));
    if (IsWithin(number, range)) {
        return TruncateToInt32(number);
    }
    LogRefusal("\"" + ClipForLog(text) + "\"", range, source);
    return std::nullopt;
}
