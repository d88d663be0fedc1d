/*
 * Splits a time in seconds into truncated minutes, seconds and hundredths, and pushes the three
 * onto a Lua stack in that order.
 */
#include "scriptapi/TimeSplit.h"

#include "scriptapi/ScriptArgs.h"

TimeSplit TimeSplit::Of(float time) {
    constexpr float kMinutesPerSecond = 1.0f / 60.0f;
    TimeSplit split;
    split.seconds = TruncateToInt32(time);
    // The hundredths come from the fractional part alone. For 75.5, seconds is 75 and hundredths
    // is 50.
    split.hundredths = TruncateToInt32((time - static_cast<float>(split.seconds)) * 100.0f);
    if (split.seconds >= 60) {
        // For 75 seconds, 75 × 1/60 is 1.25, which truncates to 1 minute and leaves 15 seconds.
        split.minutes = TruncateToInt32(static_cast<float>(split.seconds) * kMinutesPerSecond);
        // In 64 bits: the float product may round a saturated time up.
        split.seconds = static_cast<int32_t>(int64_t{split.seconds} - int64_t{60} * split.minutes);
    }
    return split;
}

int PushTimeSplit(lua_State* state, const TimeSplit& split) {
    lua_pushnumber(state, split.minutes);
    lua_pushnumber(state, split.seconds);
    lua_pushnumber(state, split.hundredths);
    return 3;
}
