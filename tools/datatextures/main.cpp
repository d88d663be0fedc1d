// Writes the engine's generated pictures into a data folder's "textures":
//   blurmask_2.tga  white, alpha growing from nothing in the middle to full
//                   at the edges: where the motion blur may smear;
//   noise.png       a grey grain of low alpha laid over every frame;
//   sun.tga         a white disc with a soft rim;
//   sky.tga         plain white: the dome takes its colours from its vertices;
//   cloud.tga       a soft white puff.
// Usage: datatextures <data folder>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Random.h"

namespace {

// Alpha of a square picture by distance from its middle (0 there, 0.5 at an
// edge's middle).
using AlphaByDistance = std::function<float(float)>;

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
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

// A white 32-bit TGA, top row first, whose alpha follows the distance.
bool WriteRadialTga(const std::string& path, int size, const AlphaByDistance& alphaAt) {
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(size), 0,
                                  static_cast<uint8_t>(size), 0, 32, 0x28};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float alpha = alphaAt(std::sqrt(dx * dx + dy * dy));
            bytes.insert(bytes.end(), {255, 255, 255, static_cast<uint8_t>(alpha * 255.0f + 0.5f)});
        }
    }
    return WriteFile(path, bytes);
}

bool WriteNoise(const std::string& path) {
    constexpr int kSize = 128;
    constexpr uint8_t kAlpha = 10;
    std::vector<uint8_t> pixels;
    plat::SeedRand(36);
    for (int i = 0; i < kSize * kSize; ++i) {
        const auto grey = static_cast<uint8_t>(plat::Rand() % 256);
        pixels.insert(pixels.end(), {grey, grey, grey, kAlpha});
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kSize;
    image.height = kSize;
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datatextures <data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/textures/";
    const bool written =
        WriteRadialTga(folder + "blurmask_2.tga", 64, [](float d) { return SmoothStep((d - 0.1f) / 0.4f); }) &&
        WriteNoise(folder + "noise.png") &&
        WriteRadialTga(folder + "sun.tga", 64, [](float d) { return 1.0f - SmoothStep((d - 0.3f) / 0.2f); }) &&
        WriteRadialTga(folder + "sky.tga", 8, [](float) { return 1.0f; }) &&
        WriteRadialTga(folder + "cloud.tga", 64, [](float d) { return 0.8f * (1.0f - SmoothStep(d / 0.5f)); });
    return written ? 0 : 1;
}
