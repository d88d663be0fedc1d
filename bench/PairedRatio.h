#pragma once

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// A claim that one way of doing a piece of work costs at most so many times
// another (the floor). Both sides are timed in turns, floor and measured in
// each round and their order swapped from round to round, so a machine whose
// speed changes between runs (a frequency step, a cache that warms) slows
// both alike, and each is timed by its thread's processor time, which other
// processes do not add to; the claim holds on the median of the rounds'
// ratios, which one slow round cannot move.
struct PairedRatio {
    const char* name;  // "archive read / loose read"
    double most;
    int rounds;
    // Runs of each side in one round, so that a round lasts long enough for
    // the clock.
    int runsPerRound;
};

// A side that times itself (a process it starts and asks for its own
// processor time): the seconds one run took, or nothing when it failed.
using SelfTimed = std::function<std::optional<double>()>;

namespace pairedratio {

// The thread's own processor time: on a busy machine the time other
// processes take the processor from this one is not the work's.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline std::optional<double> Seconds(const std::function<void()>& work, int runs) {
    const double start = ThreadSeconds();
    for (int i = 0; i < runs; ++i) {
        work();
    }
    return ThreadSeconds() - start;
}

inline std::optional<double> Seconds(const SelfTimed& side, int runs) {
    double seconds = 0.0;
    for (int i = 0; i < runs; ++i) {
        const std::optional<double> run = side();
        if (!run) {
            return std::nullopt;
        }
        seconds += *run;
    }
    return seconds;
}

// The median ratio measured / floor over the claim's rounds; nothing when
// a run of either side failed.
template <class Side>
std::optional<double> MedianRatio(const PairedRatio& claim, const Side& floor, const Side& measured) {
    std::vector<double> ratios;
    for (int round = 0; round < claim.rounds; ++round) {
        std::optional<double> floorTime;
        std::optional<double> measuredTime;
        if (round % 2 == 0) {
            floorTime = Seconds(floor, claim.runsPerRound);
            measuredTime = Seconds(measured, claim.runsPerRound);
        } else {
            measuredTime = Seconds(measured, claim.runsPerRound);
            floorTime = Seconds(floor, claim.runsPerRound);
        }
        if (!floorTime || !measuredTime) {
            return std::nullopt;
        }
        ratios.push_back(*measuredTime / std::max(*floorTime, 1e-12));
    }
    if (ratios.empty()) {
        return std::nullopt;
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Prints the claim's ratio; false, with a FAILED line on standard error,
// when it does not hold or could not be measured.
inline bool Judge(const PairedRatio& claim, const std::optional<double>& ratio) {
    if (!ratio) {
        std::printf("%s: not measured (at most %.2f)\n", claim.name, claim.most);
        std::fprintf(stderr, "FAILED: %s was not measured: a run failed\n", claim.name);
        return false;
    }
    std::printf("%s: %.2f, median of %d rounds (at most %.2f)\n", claim.name, *ratio, claim.rounds, claim.most);
    if (*ratio > claim.most) {
        std::fprintf(stderr, "FAILED: %s is %.2f, more than %.2f\n", claim.name, *ratio, claim.most);
        return false;
    }
    return true;
}

}  // namespace pairedratio

// Measures the claim on work timed by this thread's processor time.
inline bool CheckPairedRatio(const PairedRatio& claim, const std::function<void()>& floor,
                             const std::function<void()>& measured) {
    return pairedratio::Judge(claim, pairedratio::MedianRatio(claim, floor, measured));
}

// Measures the claim on sides that time themselves.
inline bool CheckSelfTimedRatio(const PairedRatio& claim, const SelfTimed& floor, const SelfTimed& measured) {
    return pairedratio::Judge(claim, pairedratio::MedianRatio(claim, floor, measured));
}
