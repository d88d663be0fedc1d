#pragma once

#include <cstdint>

namespace plat::win {

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;  // Sunday 0
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The program's time sources: the high-resolution counter, the millisecond
// clock and local time. Tests install a TestClock in place of the system one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual bool QueryPerformanceFrequency(int64_t& frequency) const = 0;
    virtual bool QueryPerformanceCounter(int64_t& counter) const = 0;
    virtual uint32_t TimeGetTime() const = 0;
    virtual SYSTEMTIME GetLocalTime() const = 0;
};

// The monotonic system clock and the local calendar.
class SystemClock : public Clock {
public:
    bool QueryPerformanceFrequency(int64_t& frequency) const override;
    bool QueryPerformanceCounter(int64_t& counter) const override;
    uint32_t TimeGetTime() const override;
    SYSTEMTIME GetLocalTime() const override;
};

// A clock that moves only when a test advances it.
class TestClock : public Clock {
public:
    static constexpr int64_t kFrequency = 1'000'000;

    void AdvanceSeconds(double seconds);
    void AdvanceMilliseconds(uint32_t ms);
    void SetMilliseconds(uint32_t ms) { milliseconds_ = ms; }
    void SetHighResolution(bool available) { highResolution_ = available; }
    void SetLocalTime(const SYSTEMTIME& time) { localTime_ = time; }

    bool QueryPerformanceFrequency(int64_t& frequency) const override;
    bool QueryPerformanceCounter(int64_t& counter) const override;
    uint32_t TimeGetTime() const override { return milliseconds_; }
    SYSTEMTIME GetLocalTime() const override { return localTime_; }

private:
    int64_t ticks_ = 0;
    uint32_t milliseconds_ = 0;
    bool highResolution_ = true;
    SYSTEMTIME localTime_;
};

// Suspends the calling thread for at least the given milliseconds.
void Sleep(uint32_t milliseconds);

// The clock every part of the program reads: the system clock unless a test
// installed another (null restores the system clock).
const Clock& GetClock();
void SetClock(const Clock* clock);

}  // namespace plat::win
