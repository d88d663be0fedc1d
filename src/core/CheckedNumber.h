#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Numbers from data files and script calls pass through here before they
// drive a loop, a count, a divisor or a time step: a number that is not
// finite, or lies beyond what the game can carry out, is refused with one
// log line naming where it came from.

// The file (or the script function), the entry (a weapon, a definition, a
// part) and the field of a number; what follows a refusal, when given,
// ends the log line.
struct NumberSource {
    std::string_view file;
    std::string_view entry;
    std::string_view field;
    std::string_view outcome;
};

// The numbers a field takes, both ends included.
struct NumberRange {
    double least;
    double most;
};

// Bounds the readers share.
// A float clock advanced by frames of a few milliseconds still moves at a
// day; far beyond that a frame no longer changes it.
inline constexpr double kLongestTime = 86400.0;
// The shortest interval of a repeating effect (trail puffs, emissions): a
// shorter one would spawn thousands in one frame.
inline constexpr double kShortestInterval = 0.001;
// World units, and units a second: a float position still resolves a
// hundredth of a unit out there.
inline constexpr double kFarthest = 100000.0;
// Damage, pushes, light values and other plain amounts: products of two
// stay far within a float.
inline constexpr double kMostAmount = 1000000.0;
// Render layers and offsets to them, which are added to base layers.
inline constexpr double kMostLayer = 1000000.0;
inline constexpr double kLeastWhole = std::numeric_limits<int32_t>::min();
inline constexpr double kMostWhole = std::numeric_limits<int32_t>::max();

inline constexpr NumberRange kAnyTime{-kLongestTime, kLongestTime};
inline constexpr NumberRange kAnyDistance{-kFarthest, kFarthest};
inline constexpr NumberRange kAnyAmount{-kMostAmount, kMostAmount};
inline constexpr NumberRange kAnyLayer{-kMostLayer, kMostLayer};
inline constexpr NumberRange kAnyWhole{kLeastWhole, kMostWhole};

// The range of an interval or a step time: 0 or less means none; a
// positive one runs from the shortest interval to a day.
NumberRange IntervalRange(double number);

// True when the number is finite and within the range; nothing is logged.
bool IsWithin(double number, const NumberRange& range);
// True when the number is finite and, as a float, within the range;
// otherwise a log line naming the source, and false.
bool CheckNumber(double number, const NumberRange& range, const NumberSource& source);
// The number the text writes, read as the text data files write numbers
// (text that is no number reads as 0), when it passes the range.
std::optional<float> ReadCheckedFloat(const std::string& text, const NumberRange& range, const NumberSource& source);
// The same for a whole-number field: a fraction or an exponent counts, so
// "1e6" is a million, and the number is truncated toward zero.
std::optional<int32_t> ReadCheckedInt(const std::string& text, const NumberRange& range, const NumberSource& source);
