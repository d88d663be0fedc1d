#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>

// A process is hung when its main thread's processor time stands still for
// a while (it waits on a pipe, a lock, a box or a signal that never comes;
// the mixer's and the driver's threads tick on meanwhile), or when the
// process spends too much processor time while watched (it spins). Both
// are judged by the process's own progress, so a machine too busy to run
// it often only makes the wait longer. The limits are far above what any
// game or tool of the tests takes, in the build that runs it.
struct HangLimits {
#ifdef __SANITIZE_ADDRESS__
    // A sanitized build does the same work some three times slower.
    static constexpr double kBuildSlowdown = 4.0;
#else
    static constexpr double kBuildSlowdown = 1.0;
#endif
    std::chrono::milliseconds still = std::chrono::seconds(60);
    double mostProcessorSeconds = 30.0 * kBuildSlowdown;
};

// A reading of a process's processor time, in seconds.
struct ProcessorTime {
    double mainThread = 0.0;
    double all = 0.0;
};

class ProgressJudge {
public:
    ProgressJudge(const ProcessorTime& time, const HangLimits& limits);
    // Why the process is hung at this reading, or nothing while it is not.
    std::string Look(const ProcessorTime& time);

private:
    HangLimits limits_;
    ProcessorTime first_;
    double lastMainThread_;
    std::chrono::steady_clock::time_point lastMoved_;
};

// Watches a child process this one started (the game, a tool, a forked
// body) while the test waits for it; a hung child is killed, and the test
// fails naming it.
class ChildWatch {
public:
    explicit ChildWatch(pid_t pid, const HangLimits& limits = {});

    // Whether the child's state changed as waitpid reports it (an end, or a
    // stop of a traced child), with the status and, when asked for, what
    // the child used; a hung child ends here.
    bool Changed(int& status, rusage* usage = nullptr);
    // Waits for the next change.
    void Await(int& status);
    bool Hung() const { return hung_; }
    // There was no such child to wait for (the test has failed then).
    bool Lost() const { return lost_; }

private:
    ProcessorTime Read() const;
    bool JudgedHung();

    pid_t pid_;
    ProgressJudge judge_;
    std::chrono::steady_clock::time_point lastLook_;
    bool hung_ = false;
    bool lost_ = false;
};

// The exit status of a child, 128 + the signal that ended it, or -2 when it
// was hung, -1 when there was no such child (the test has failed then).
int WaitForChild(pid_t pid, const HangLimits& limits = {});

// The status a process that judged itself hung ends with.
constexpr int kHungStatus = 125;

// For a body run in a process of its own, which the framework waits for
// with no deadline (a death test's child): from now on a thread watches
// the rest of this process, and ends it with kHungStatus, saying why on
// standard error, once it is hung.
void EndThisProcessWhenHung(const HangLimits& limits = {});
