#pragma once

#include <cstdint>

// The program's one random sequence: 15-bit values, one process-wide seed.
// The C library's generator has a different range here, so it is never used.
namespace plat {

constexpr int kRandMax = 32767;

// The next value, 0..kRandMax.
int Rand();
// Restarts the sequence; the sequence before any call is that of seed 1.
void SeedRand(uint32_t seed);

}  // namespace plat
