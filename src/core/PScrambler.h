#pragma once

#include <cstddef>
#include <cstdint>

// The byte scrambler of archives and scrambled files: a cyclic additive mix
// with a fixed table. Position 0 is always the first byte handed in.
constexpr size_t kScrambleCycle = 1933;

extern const char ScrambleTable[kScrambleCycle];

void ScrambleBuffer(uint8_t* data, size_t size);
void UnscrambleBuffer(uint8_t* data, size_t size);
