/*
 * Holds a float RGBA picture in row-major order, with each pixel's four channels usually in 0 to
 * 1. Paint and Blend lay colours over it, and Place copies another Image in. WriteTga and WriteDds
 * convert each channel to a byte and write the pixels top row first, in blue, green, red, alpha
 * order, as the headers declare.
 */
#include "Image.h"

#include <algorithm>
#include <cstdio>

Image::Image(int width, int height, const Colour& fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height), fill) {}

// Weights are clamped to 0 to 1 before blending. A weight function may return any value, and 1
// replaces the pixel, alpha included.
void Image::Blend(Colour& pixel, const Colour& colour, float weight) {
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (size_t c = 0; c < 4; ++c) {
        pixel[c] += (colour[c] - pixel[c]) * w;
    }
}

void Image::Place(const Image& source, int x, int y) {
    for (int row = 0; row < source.m_height; ++row) {
        for (int column = 0; column < source.m_width; ++column) {
            // Row-major indexing on both sides. There is no bounds check, so the source must fit
            // inside this picture at (x, y).
            m_pixels[static_cast<size_t>((y + row) * m_width + x + column)] =
                source.m_pixels[static_cast<size_t>(row * source.m_width + column)];
        }
    }
}

namespace {

// Clamps, then rounds to the nearest byte level: 0.5 becomes 128.
uint8_t Level(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Little-endian, lowest byte first.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool Image::WriteDds(const std::string& path) const {
    // Caps, height, width, pitch and pixel format given; RGB with alpha in
    // the usual masks; a plain texture.
    std::vector<uint8_t> bytes = {'D', 'D', 'S', ' '};
    // The header size, 124 bytes: 31 words after the magic.
    PutWord(bytes, 124);
    PutWord(bytes, 0x100F);
    PutWord(bytes, static_cast<uint32_t>(m_height));
    PutWord(bytes, static_cast<uint32_t>(m_width));
    PutWord(bytes, static_cast<uint32_t>(m_width * 4));
    // Depth, mip count and eleven reserved words.
    for (int i = 0; i < 13; ++i) {
        PutWord(bytes, 0);
    }
    // Pixel format block: its size, then 32 bits per pixel with the four channel masks, then the
    // caps word.
    for (const uint32_t word : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u}) {
        PutWord(bytes, word);
    }
    // The remaining caps words and a reserved word close the header.
    for (int i = 0; i < 4; ++i) {
        PutWord(bytes, 0);
    }
    for (const Colour& p : m_pixels) {
        bytes.insert(bytes.end(), {Level(p[2]), Level(p[1]), Level(p[0]), Level(p[3])});
    }
    return WriteFile(path, bytes);
}

bool Image::WriteTga(const std::string& path) const {
    // No id, no palette, true colour, 32 bits with 8 alpha bits, top row first.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  static_cast<uint8_t>(m_width & 0xFF), static_cast<uint8_t>(m_width >> 8),
                                  static_cast<uint8_t>(m_height & 0xFF), static_cast<uint8_t>(m_height >> 8),
                                  32, 0x28};
    for (const Colour& p : m_pixels) {
        bytes.insert(bytes.end(), {Level(p[2]), Level(p[1]), Level(p[0]), Level(p[3])});
    }
    return WriteFile(path, bytes);
}
