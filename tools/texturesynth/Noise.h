// Seeded, tileable value noise in a few octaves, for stone, wood and metal grain.
#pragma once

#include <cstdint>

class Noise {
public:
    explicit Noise(uint32_t seed);

    // Sum of `octaves` layers of noise at (u, v) in 0..1, wrapping at the
    // edges so textures tile; the result lies in 0..1.
    float Fractal(float u, float v, int baseCells, int octaves) const;

private:
    float Lattice(int x, int y, int period) const;
    float Smooth(float u, float v, int cells) const;

    uint32_t m_seed;
};
