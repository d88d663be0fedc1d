/*
 * Provides the program's time sources on POSIX. SystemClock turns CLOCK_MONOTONIC into a
 * nanosecond performance counter and a millisecond clock, and turns CLOCK_REALTIME into local
 * calendar time. TestClock keeps counters that move only when a test advances them. GetClock
 * returns the installed clock, or a function-local SystemClock when none is installed. SetClock
 * keeps only the pointer, so the caller must keep that clock alive while it is installed.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace plat::win {
namespace {

// Not owned; null means the system clock.
const Clock* g_InstalledClock = nullptr;

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds are scaled to nanoseconds to match the frequency of one billion.
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool SystemClock::QueryPerformanceFrequency(int64_t& frequency) const {
    // The monotonic clock is always there, so this never reports failure.
    frequency = 1'000'000'000;
    return true;
}

bool SystemClock::QueryPerformanceCounter(int64_t& counter) const {
    counter = MonotonicNanoseconds();
    return true;
}

uint32_t SystemClock::TimeGetTime() const {
    // Wraps every 49.7 days, as the millisecond clock it stands for.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

SYSTEMTIME SystemClock::GetLocalTime() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // tm_year counts from 1900 and tm_mon from 0, which is why the offsets below are needed.
    localtime_r(&now.tv_sec, &local);
    SYSTEMTIME time;
    time.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.wDay = static_cast<uint16_t>(local.tm_mday);
    time.wHour = static_cast<uint16_t>(local.tm_hour);
    time.wMinute = static_cast<uint16_t>(local.tm_min);
    time.wSecond = static_cast<uint16_t>(local.tm_sec);
    // Taken from the same reading as the seconds, so the fields describe one instant.
    time.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1'000'000);
    return time;
}

void TestClock::AdvanceSeconds(double seconds) {
    // Both values are truncated separately: 0.0015 s gives 1500 ticks but only 1 millisecond.
    ticks_ += static_cast<int64_t>(seconds * static_cast<double>(kFrequency));
    milliseconds_ += static_cast<uint32_t>(seconds * 1000.0);
}

void TestClock::AdvanceMilliseconds(uint32_t ms) {
    // kFrequency / 1000 is 1000 ticks for each millisecond.
    ticks_ += static_cast<int64_t>(ms) * (kFrequency / 1000);
    milliseconds_ += ms;
}

bool TestClock::QueryPerformanceFrequency(int64_t& frequency) const {
    // With high resolution off, this reports frequency 0 and false, like a machine without the
    // counter.
    frequency = highResolution_ ? kFrequency : 0;
    return highResolution_;
}

bool TestClock::QueryPerformanceCounter(int64_t& counter) const {
    counter = ticks_;
    // The counter is written even when this reports false.
    return highResolution_;
}

void Sleep(uint32_t milliseconds) {
    // Split into seconds and nanoseconds: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
    // A signal cuts the wait short: sleep on for what is left.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

const Clock& GetClock() {
    static const SystemClock systemClock;
    // Created on first use, and used whenever no clock is installed.
    return g_InstalledClock != nullptr ? *g_InstalledClock : systemClock;
}

void SetClock(const Clock* clock) { g_InstalledClock = clock; }

}  // namespace plat::win
