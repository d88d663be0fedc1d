// A test waiting for a process it started fails, rather than hangs, when
// the process is hung, and waits on for one that is only slow.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "support/ChildWait.h"
#include "support/OwnProcessorTime.h"

namespace {

// What the wait says of a child that stands still.
const char* const kStill = "is hung: no processor time in its main thread";

// Limits short enough for a test to meet.
const HangLimits kShortLimits{std::chrono::seconds(1), 3.0};

pid_t Fork(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(7);
    }
    return pid;
}

struct ChildCase {
    const char* name;
    std::function<void()> body;
    int status;
    // The failure the wait reports, or none.
    const char* failure;
};

void PrintTo(const ChildCase& c, std::ostream* out) { *out << c.name; }

class ChildWaitTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildWaitTest, EndsWithTheChildsStatusOrFailsAHungOne) {
    const ChildCase& c = GetParam();
    const pid_t child = Fork(c.body);
    int status = 0;
    if (c.failure == nullptr) {
        status = WaitForChild(child, kShortLimits);
    } else {
        EXPECT_NONFATAL_FAILURE(status = WaitForChild(child, kShortLimits), c.failure);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_NE(::kill(child, 0), 0) << "the child is still there";
}

INSTANTIATE_TEST_SUITE_P(
    Children, ChildWaitTest,
    ::testing::Values(ChildCase{"WaitingForeverIsKilled", [] { ::pause(); }, -2, kStill},
                      // As the game's mixer and driver threads do.
                      ChildCase{"WaitingForeverWhileAnotherThreadWorksIsKilled",
                                [] {
                                    std::thread([] {
                                        for (;;) {
                                            Spin(OwnProcessorSeconds() + 0.01);
                                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                        }
                                    }).detach();
                                    ::pause();
                                },
                                -2, kStill},
                      ChildCase{"SpinningForeverIsKilled", [] { Spin(1e9); }, -2, "s of processor time without an end"},
                      // Longer on the wall clock than the still limit, and
                      // far longer on a busy machine.
                      ChildCase{"WorkingLongerThanTheStillLimitIsWaitedFor", [] { Spin(1.5); }, 7, nullptr},
                      ChildCase{"EndedBySignalTellsTheSignal", [] { ::raise(SIGTERM); }, 128 + SIGTERM, nullptr}),
    [](const ::testing::TestParamInfo<ChildCase>& info) { return std::string(info.param.name); });

// A body in a process of its own, which the framework waits for without a
// deadline, ends itself once hung.
TEST(ChildWaitDeathTest, AHungProcessOfItsOwnEndsItselfSayingWhy) {
    EXPECT_EXIT(
        {
            EndThisProcessWhenHung(kShortLimits);
            ::pause();
        },
        ::testing::ExitedWithCode(kHungStatus), "this process is hung: no processor time in its main thread");
}

}  // namespace
