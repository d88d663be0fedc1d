/*
 * Checks that the platform's pseudo-random generator replays one fixed sequence for each seed and
 * that its values reach both ends of the range from zero to kRandMax.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Random.h"

namespace {

TEST(RandomTest, SeedFixesTheSequence) {
    // Seed 1: state 1 * 214013 + 2531011 = 2745024, >> 16 = 41; the next state
    // 2745024 * 214013 + 2531011 mod 2^32 = 3357800067, >> 16 & 0x7FFF = 18467.
    plat::SeedRand(1);
    EXPECT_EQ(plat::Rand(), 41);
    EXPECT_EQ(plat::Rand(), 18467);

    // Reseeding with the same value must restart the sequence, so the 100 values drawn after the
    // first seeding are expected again in the same order.
    plat::SeedRand(12345);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(plat::Rand());
    }
    plat::SeedRand(12345);
    for (const int value : first) {
        EXPECT_EQ(plat::Rand(), value);
    }
}

TEST(RandomTest, ValuesCoverFifteenBits) {
    plat::SeedRand(7);
    int lowest = plat::kRandMax;
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int value = plat::Rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, plat::kRandMax);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Across 100000 draws from seed 7, the smallest value must be under 100 and the largest within
    // 100 of kRandMax, so neither end of the fifteen bits is stuck.
    EXPECT_LT(lowest, 100);
    EXPECT_GT(highest, plat::kRandMax - 100);
}

}  // namespace
