#pragma once

#include <cstdint>

// Texels of the textures alive in the process, every level and face of
// each, against one ceiling. A picture (a texture made to be filled from a
// file or a stream) that would take them past it is refused; the targets
// the engine draws into, sized by the screen, are counted without refusal,
// so a full ceiling never keeps a frame from being drawn.
class LiveTexels {
public:
    // Whether texels more would fit.
    static bool Fits(uint64_t texels);
    // Counts texels; false, counting nothing, when they would not fit.
    static bool Take(uint64_t texels);
    // Counts texels whether they fit or not.
    static void Count(uint64_t texels);
    static void Give(uint64_t texels);
    static uint64_t Texels();
    // The most Texels has been since the process started.
    static uint64_t Peak();
    static uint64_t Ceiling();
};
