/*
 * Checks the system clock against the real time sources, and checks that the test clock moves only
 * when the test advances it. The installed clock returned by GetClock is replaced through
 * SetClock, and passing null restores the system clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/Clock.h"

using namespace plat::win;

TEST(SystemClockTest, CountersRunForwardAtTheirFrequency) {
    const SystemClock clock;
    int64_t frequency = 0;
    ASSERT_TRUE(clock.QueryPerformanceFrequency(frequency));
    EXPECT_GT(frequency, 0);
    int64_t first = 0;
    int64_t second = 0;
    ASSERT_TRUE(clock.QueryPerformanceCounter(first));
    const uint32_t firstMs = clock.TimeGetTime();
    ASSERT_TRUE(clock.QueryPerformanceCounter(second));
    EXPECT_GE(second, first);
    // Compared as the wrapping clock it is.
    EXPECT_GE(static_cast<int32_t>(clock.TimeGetTime() - firstMs), 0);
}

TEST(SystemClockTest, SleepLastsAtLeastItsMilliseconds) {
    const SystemClock clock;
    int64_t frequency = 0;
    ASSERT_TRUE(clock.QueryPerformanceFrequency(frequency));
    for (const uint32_t ms : {0u, 10u, 1001u}) {
        int64_t before = 0;
        int64_t after = 0;
        clock.QueryPerformanceCounter(before);
        Sleep(ms);
        clock.QueryPerformanceCounter(after);
        // The counter must advance at least ms times ticks per second divided by 1000, which is
        // zero ticks for the 0 ms case.
        EXPECT_GE(after - before, static_cast<int64_t>(ms) * frequency / 1000) << ms;
    }
}

TEST(SystemClockTest, LocalTimeFieldsMatchTheCalendar) {
    const SystemClock clock;
    // The precise clock: time() reads a coarse one that can lag a second
    // boundary by a few milliseconds.
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_REALTIME, &start);
    const SYSTEMTIME now = clock.GetLocalTime();
    clock_gettime(CLOCK_REALTIME, &end);
    const time_t before = start.tv_sec;
    const time_t after = end.tv_sec;
    tm local{};
    localtime_r(&before, &local);
    // The calendar fields are computed from the start second, so they can only be compared when
    // the call finished within that same second.
    if (before != after) {
        GTEST_SKIP() << "the second changed while reading";
    }
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
    EXPECT_EQ(now.wMonth, local.tm_mon + 1);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
    EXPECT_EQ(now.wDay, local.tm_mday);
    EXPECT_EQ(now.wHour, local.tm_hour);
    EXPECT_EQ(now.wMinute, local.tm_min);
    EXPECT_EQ(now.wSecond, local.tm_sec);
    EXPECT_LT(now.wMilliseconds, 1000);
}

TEST(TestClockTest, MovesOnlyWhenAdvanced) {
    TestClock clock;
    int64_t frequency = 0;
    int64_t counter = 0;
    ASSERT_TRUE(clock.QueryPerformanceFrequency(frequency));
    // A quarter second plus 750 ms makes exactly one second, so the counter equals one frequency's
    // worth of ticks and the millisecond clock reads 1000.
    clock.AdvanceSeconds(0.25);
    clock.AdvanceMilliseconds(750);
    ASSERT_TRUE(clock.QueryPerformanceCounter(counter));
    EXPECT_EQ(counter, frequency);
    EXPECT_EQ(clock.TimeGetTime(), 1000u);

    // With high resolution turned off, both performance queries report failure.
    clock.SetHighResolution(false);
    EXPECT_FALSE(clock.QueryPerformanceFrequency(frequency));
    EXPECT_FALSE(clock.QueryPerformanceCounter(counter));
}

TEST(TestClockTest, InstalledClockIsTheOneRead) {
    TestClock clock;
    clock.SetMilliseconds(0xFFFFFFF0u);
    SYSTEMTIME time;
    time.wYear = 2004;
    time.wDayOfWeek = 0;
    clock.SetLocalTime(time);
    SetClock(&clock);
    EXPECT_EQ(GetClock().TimeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetClock().GetLocalTime().wYear, 2004);
    // The test clock lives on this function's stack, so it must be uninstalled before the test
    // returns; null puts a SystemClock back.
    SetClock(nullptr);
    EXPECT_NE(dynamic_cast<const SystemClock*>(&GetClock()), nullptr);
}
