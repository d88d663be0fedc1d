#include "Image.h"

#include <algorithm>
#include <cstdio>

Image::Image(int width, int height, const Colour& fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height), fill) {}

void Image::Blend(Colour& pixel, const Colour& colour, float weight) {
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (size_t c = 0; c < 4; ++c) {
        pixel[c] += (colour[c] - pixel[c]) * w;
    }
}

void Image::Place(const Image& source, int x, int y) {
    for (int row = 0; row < source.m_height; ++row) {
        for (int column = 0; column < source.m_width; ++column) {
            m_pixels[static_cast<size_t>((y + row) * m_width + x + column)] =
                source.m_pixels[static_cast<size_t>(row * source.m_width + column)];
        }
    }
}

bool Image::WriteTga(const std::string& path) const {
    // No id, no palette, true colour, 32 bits with 8 alpha bits, top row first.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  static_cast<uint8_t>(m_width & 0xFF), static_cast<uint8_t>(m_width >> 8),
                                  static_cast<uint8_t>(m_height & 0xFF), static_cast<uint8_t>(m_height >> 8),
                                  32, 0x28};
    const auto level = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (const Colour& p : m_pixels) {
        bytes.insert(bytes.end(), {level(p[2]), level(p[1]), level(p[0]), level(p[3])});
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
