#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/RefusalSweep.h"

// Sweeps a load that is made with room (see refusal::Sweep) over every
// point of its build, of which it has more than fewestPoints: refused at
// each, made again after, and nothing left behind by any run.
inline void ExpectRefusedAtEveryPointLeavingNothing(const std::function<bool()>& load, uint64_t fewestPoints) {
    ASSERT_TRUE(load()) << "the load with room";
    const refusal::Outcome outcome = refusal::Sweep(load);
    EXPECT_GT(outcome.points, fewestPoints);
    EXPECT_EQ(outcome.refused, outcome.points);
    EXPECT_TRUE(outcome.madeWithRoom);
    EXPECT_EQ(outcome.faults, std::vector<std::string>());
}
