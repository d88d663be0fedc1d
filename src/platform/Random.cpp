/*
 * Steps a 32-bit linear congruential generator that wraps modulo 2^32, and returns bits 16 to 30.
 */
#include "platform/Random.h"

namespace plat {
namespace {

uint32_t g_Seed = 1;

}  // namespace

int Rand() {
    g_Seed = g_Seed * 214013u + 2531011u;
    return static_cast<int>((g_Seed >> 16) & 0x7FFFu);
}

void SeedRand(uint32_t seed) { g_Seed = seed; }

}  // namespace plat
