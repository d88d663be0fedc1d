#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildWait.h"

// How a run of a body in a traced child process ended.
enum class StepEnd { kKilled, kFinished, kLost };

// What a tracer does with a child stopped as it enters a system call.
enum class AtSystemCall { kGoOn, kKill };

// Runs the body in a child process this one traces, calling
// atEntry(child, call) while the child is stopped as it enters each system
// call (call counts them, 1 the first the body makes). kKill ends the child
// with SIGKILL there: what the calls before it did stays, that one and the
// rest never happen. kFinished, with the child's status, when the body
// ended of itself.
template <typename Body, typename AtEntry>
StepEnd TraceSystemCalls(Body body, AtEntry atEntry, int& status) {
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
        if (entering && atEntry(child, ++calls) == AtSystemCall::kKill) {
            ::kill(child, SIGKILL);
            watch.Await(status);
            return StepEnd::kKilled;
        }
    }
    return StepEnd::kLost;
}

// The number of the system call a traced child is stopped entering; -1
// when it is stopped elsewhere.
inline long SystemCallEntered(pid_t child) {
    __ptrace_syscall_info info{};
    const long size = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof(info), &info);
    return size > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY ? static_cast<long>(info.entry.nr) : -1;
}

// Runs the body in a traced child and ends it with SIGKILL as it enters its
// system call number `step`. kFinished when the body ended before that call.
template <typename Body>
StepEnd RunKilledAtSystemCall(Body body, int step) {
    int status = 0;
    return TraceSystemCalls(
        body, [step](pid_t, int call) { return call == step ? AtSystemCall::kKill : AtSystemCall::kGoOn; }, status);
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
