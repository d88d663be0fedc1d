#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/RefusalSweep.h"

// Sweeps a load that is made with room (see refusal::Sweep) over every
// point of its build, of which it has more than fewestPoints (or over
// mostPoints spread over it): refused at each, made again after, and
// nothing left behind by any run.
inline void ExpectRefusedAtEveryPointLeavingNothing(const std::function<bool()>& load, uint64_t fewestPoints,
                                                    uint64_t mostPoints = UINT64_MAX) {
    ASSERT_TRUE(load()) << "the load with room";
    const refusal::Outcome outcome = refusal::Sweep(load, mostPoints);
    EXPECT_GT(outcome.points, fewestPoints);
    EXPECT_EQ(outcome.refused, refusal::PointsToTry(outcome.points, mostPoints).size());
    EXPECT_TRUE(outcome.madeWithRoom);
    EXPECT_EQ(outcome.faults, std::vector<std::string>());
}
