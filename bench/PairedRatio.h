#pragma once

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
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

namespace pairedratio {

// The thread's own processor time: on a busy machine the time other
// processes take the processor from this one is not the work's.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double Seconds(const std::function<void()>& work, int runs) {
    const double start = ThreadSeconds();
    for (int i = 0; i < runs; ++i) {
        work();
    }
    return ThreadSeconds() - start;
}

}  // namespace pairedratio

// The median ratio measured / floor over the claim's rounds.
inline double MedianRatio(const PairedRatio& claim, const std::function<void()>& floor,
                          const std::function<void()>& measured) {
    std::vector<double> ratios;
    for (int round = 0; round < claim.rounds; ++round) {
        double floorTime = 0.0;
        double measuredTime = 0.0;
        if (round % 2 == 0) {
            floorTime = pairedratio::Seconds(floor, claim.runsPerRound);
            measuredTime = pairedratio::Seconds(measured, claim.runsPerRound);
        } else {
            measuredTime = pairedratio::Seconds(measured, claim.runsPerRound);
            floorTime = pairedratio::Seconds(floor, claim.runsPerRound);
        }
        ratios.push_back(measuredTime / std::max(floorTime, 1e-12));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Measures the claim and prints its ratio; false, with a FAILED line on
// standard error, when it does not hold.
inline bool CheckPairedRatio(const PairedRatio& claim, const std::function<void()>& floor,
                             const std::function<void()>& measured) {
    const double ratio = MedianRatio(claim, floor, measured);
    std::printf("%s: %.2f, median of %d rounds (at most %.2f)\n", claim.name, ratio, claim.rounds, claim.most);
    if (ratio > claim.most) {
        std::fprintf(stderr, "FAILED: %s is %.2f, more than %.2f\n", claim.name, ratio, claim.most);
        return false;
    }
    return true;
}
