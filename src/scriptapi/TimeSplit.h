#pragma once

#include <cstdint>

#include <lua.hpp>

// A time in seconds as minutes, seconds and hundredths, all truncated; the
// minutes come from the whole seconds times 1/60 in 32-bit floats.
struct TimeSplit {
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t hundredths = 0;

    static TimeSplit Of(float time);
};

// Pushes the three numbers in order; returns 3.
int PushTimeSplit(lua_State* state, const TimeSplit& split);
