/*
 * Builds seeded value noise that tiles, for the texture recipes. Lattice hashes a wrapped grid
 * point to a value in 0..1. Smooth eases between the four corner values of a cell. Fractal sums
 * octaves of Smooth at doubling cell counts, each at half the weight of the one before.
 */
#include "Noise.h"

#include <cmath>

Noise::Noise(uint32_t seed) : m_seed(seed) {}

float Noise::Lattice(int x, int y, int period) const {
    // The double modulo also wraps negative indices: with period 4, -1 maps to 3, so the lattice
    // repeats and the texture tiles.
    const auto wrap = [period](int i) { return static_cast<uint32_t>(((i % period) + period) % period); };
    uint32_t h = wrap(x) * 374761393u + wrap(y) * 668265263u + m_seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits of the mixed hash and scales them, so the value runs from 0 to 1 inclusive.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float Noise::Smooth(float u, float v, int cells) const {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const auto ease = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float fx = ease(x - static_cast<float>(x0));
    const float fy = ease(y - static_cast<float>(y0));
    const float top = Lattice(x0, y0, cells) + (Lattice(x0 + 1, y0, cells) - Lattice(x0, y0, cells)) * fx;
    const float bottom =
        Lattice(x0, y0 + 1, cells) + (Lattice(x0 + 1, y0 + 1, cells) - Lattice(x0, y0 + 1, cells)) * fx;
    return top + (bottom - top) * fy;
}

float Noise::Fractal(float u, float v, int baseCells, int octaves) const {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += Smooth(u, v, baseCells << o) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1. For example, 3 octaves with
    // baseCells 4 sample 4, 8 and 16 cells at weights 0.5, 0.25 and 0.125, giving a total of
    // 0.875.
    return sum / total;
}
