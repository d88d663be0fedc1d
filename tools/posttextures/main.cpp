// Writes the two pictures of the post effects into a data folder:
// "textures/blurmask_2.tga", a white 64 x 64 picture whose alpha grows from
// nothing in the middle to full at the edges (where the motion blur may
// smear), and "textures/noise.png", a 128 x 128 grey grain of low alpha laid
// over every frame. Usage: posttextures <data folder>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Random.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteBlurMask(const std::string& path) {
    constexpr int kSize = 64;
    // No id, no palette, true colour, 32 bits with 8 alpha bits, top row first.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 32, 0x28};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
            // Clear within a fifth of the width of the middle, full at the edges.
            const float reach = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.1f) / 0.4f, 0.0f, 1.0f);
            const auto alpha = static_cast<uint8_t>(reach * reach * (3.0f - 2.0f * reach) * 255.0f + 0.5f);
            bytes.insert(bytes.end(), {255, 255, 255, alpha});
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
        std::fprintf(stderr, "usage: posttextures <data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    return WriteBlurMask(folder + "/textures/blurmask_2.tga") && WriteNoise(folder + "/textures/noise.png") ? 0 : 1;
}
