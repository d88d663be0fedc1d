#include "support/ChildWait.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Reading the processor time costs more than asking waitpid, so it is read
// only this often.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
// Waits start with short naps, so that a traced child's many quick stops
// cost little, and grow to this.
constexpr auto kLongestNap = std::chrono::milliseconds(20);

// The processor time a /proc stat file tells: the process's or thread's
// own, and that of the children the process waited for.
double ProcessorSecondsIn(const std::string& statFile) {
    std::ifstream in(statFile);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name in parentheses may hold spaces; the fields after it count
    // from the state, field 3.
    std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 1)));
    std::string skipped;
    for (int field = 3; field < 14; ++field) {
        fields >> skipped;
    }
    uint64_t ticks[4] = {};  // user and system time, then the waited children's
    for (uint64_t& tick : ticks) {
        fields >> tick;
    }
    static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(ticks[0] + ticks[1] + ticks[2] + ticks[3]) / ticksPerSecond;
}

// The process's main thread is the one whose id is the process's.
ProcessorTime ReadProcessorTime(const std::string& process, pid_t pid) {
    return {ProcessorSecondsIn(process + "/task/" + std::to_string(pid) + "/stat"),
            ProcessorSecondsIn(process + "/stat")};
}

}  // namespace

ProgressJudge::ProgressJudge(const ProcessorTime& time, const HangLimits& limits)
    : limits_(limits), first_(time), lastMainThread_(time.mainThread), lastMoved_(Clock::now()) {}

std::string ProgressJudge::Look(const ProcessorTime& time) {
    const Clock::time_point now = Clock::now();
    if (time.mainThread != lastMainThread_) {
        lastMainThread_ = time.mainThread;
        lastMoved_ = now;
    }
    std::ostringstream why;
    if (now - lastMoved_ > limits_.still) {
        why << "no processor time in its main thread for " << std::chrono::duration<double>(limits_.still).count()
            << " s";
    } else if (time.all - first_.all > limits_.mostProcessorSeconds) {
        why << "more than " << limits_.mostProcessorSeconds << " s of processor time without an end";
    }
    return why.str();
}

ChildWatch::ChildWatch(pid_t pid, const HangLimits& limits)
    : pid_(pid), judge_(Read(), limits), lastLook_(Clock::now()) {}

ProcessorTime ChildWatch::Read() const { return ReadProcessorTime("/proc/" + std::to_string(pid_), pid_); }

bool ChildWatch::JudgedHung() {
    const Clock::time_point now = Clock::now();
    if (now - lastLook_ < kLookEvery) {
        return false;
    }
    lastLook_ = now;
    const std::string why = judge_.Look(Read());
    if (!why.empty()) {
        ADD_FAILURE() << "process " << pid_ << " is hung: " << why;
    }
    return !why.empty();
}

bool ChildWatch::Changed(int& status, rusage* usage) {
    const pid_t got = ::wait4(pid_, &status, WNOHANG, usage);
    if (got < 0) {
        ADD_FAILURE() << "process " << pid_ << " is no child of this one to wait for";
        lost_ = true;
    }
    if (got != 0) {
        return true;
    }
    if (!JudgedHung()) {
        return false;
    }
    hung_ = true;
    ::kill(pid_, SIGKILL);
    while (::wait4(pid_, &status, 0, usage) == pid_ && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    }
    return true;
}

void ChildWatch::Await(int& status) {
    auto nap = std::chrono::microseconds(50);
    while (!Changed(status)) {
        std::this_thread::sleep_for(nap);
        nap = std::min<std::chrono::microseconds>(nap * 2, kLongestNap);
    }
}

int WaitForChild(pid_t pid, const HangLimits& limits) {
    if (pid <= 0) {
        return -1;
    }
    ChildWatch watch(pid, limits);
    int status = 0;
    watch.Await(status);
    if (watch.Hung() || watch.Lost()) {
        return watch.Hung() ? -2 : -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void EndThisProcessWhenHung(const HangLimits& limits) {
    std::thread([limits] {
        const pid_t self = ::getpid();
        ProgressJudge judge(ReadProcessorTime("/proc/self", self), limits);
        for (;;) {
            std::this_thread::sleep_for(kLookEvery);
            const std::string why = judge.Look(ReadProcessorTime("/proc/self", self));
            if (!why.empty()) {
                std::fprintf(stderr, "this process is hung: %s\n", why.c_str());
                ::_exit(kHungStatus);
            }
        }
    }).detach();
}
