#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Toward zero, saturated to 32 bits; NaN gives 0. Numbers from files and
// scripts can be anything, and a plain cast of one out of range is undefined.
inline int32_t TruncateToInt32(double number) {
    const double value = std::trunc(number);
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}
