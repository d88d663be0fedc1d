#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildWait.h"

// How a run of a body in a traced child process ended.
enum class StepEnd { kKilled, kFinished, kLost };

// Runs the body in a child process this one traces, and ends the child with
// SIGKILL as it enters its system call number `step` (1, the first the body
// makes): what the calls before it did stays, that one and the rest never
// happen. kFinished when the body ended before that call.
template <typename Body>
StepEnd RunKilledAtSystemCall(Body body, int step) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        body();
        ::_exit(0);
    }
    if (child < 0) {
        return StepEnd::kLost;
    }
    ChildWatch watch(child);
    int status = 0;
    watch.Await(status);
    if (watch.Hung() || watch.Lost() || !WIFSTOPPED(status)) {
        return StepEnd::kLost;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int calls = 0;
    bool entering = false;
    long passOn = 0;
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, passOn) == 0) {
        watch.Await(status);
        if (watch.Hung() || watch.Lost()) {
            return StepEnd::kLost;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            return StepEnd::kFinished;
        }
        passOn = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(status);
            continue;
        }
        entering = !entering;
        if (entering && ++calls == step) {
            ::kill(child, SIGKILL);
            watch.Await(status);
            return StepEnd::kKilled;
        }
    }
    return StepEnd::kLost;
}

// Runs the body killed at its first system call, then at its second, and
// so on, calling after(step) in this process when each killed run is over,
// until a run ends of itself. How many runs were killed.
template <typename Body, typename After>
int KillAtEverySystemCall(Body body, After after) {
    for (int step = 1;; ++step) {
        const StepEnd end = RunKilledAtSystemCall(body, step);
        if (end != StepEnd::kKilled) {
            EXPECT_EQ(end, StepEnd::kFinished) << "the traced child was lost at step " << step;
            return step - 1;
        }
        after(step);
    }
}
