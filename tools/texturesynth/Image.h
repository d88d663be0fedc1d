// An RGBA picture in floats with the few painting operations the game's
// procedural textures need, written out as an uncompressed 32-bit TGA.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Colour = std::array<float, 4>;  // red, green, blue, alpha in 0..1

class Image {
public:
    Image(int width, int height, const Colour& fill);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Colour& At(int x, int y) { return m_pixels[static_cast<size_t>(y * m_width + x)]; }

    // Blends `colour` over every pixel with the weight the function gives for
    // its centre in 0..1 texture coordinates.
    template <typename Weight>
    void Paint(const Colour& colour, Weight weight) {
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(m_width);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(m_height);
                Blend(At(x, y), colour, weight(u, v));
            }
        }
    }

    // Copies `source` over this picture with its top-left corner at (x, y).
    void Place(const Image& source, int x, int y);

    bool WriteTga(const std::string& path) const;
    // An uncompressed 32-bit DDS picture, one level.
    bool WriteDds(const std::string& path) const;

private:
    static void Blend(Colour& pixel, const Colour& colour, float weight);

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};
