#pragma once

#include <time.h>

#include <cstdint>

// The processor time this process has used, in seconds.
inline double OwnProcessorSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Works on the processor until the process has used this much of it.
inline void Spin(double seconds) {
    volatile uint64_t turns = 0;
    while (OwnProcessorSeconds() < seconds) {
        turns = turns + 1;
    }
}
