/*
 * Frames are copied from the device's render target into a system-memory surface, unpacked row by
 * row into 32-bit pixels, and judged against a PNG by counting pixels whose largest colour-channel
 * gap exceeds 24. The PNG helpers use libpng's simplified API in BGRA byte order, which on a
 * little-endian machine lays each pixel out as the same 0xAARRGGBB word the surface holds, so
 * nothing is converted between the two. The overloads taking one size serve square frames.
 */
#pragma once

// Reading a drawn frame back and comparing it with a picture kept in
// tests/data; BF_WRITE_REFERENCE set in the environment writes the picture
// afresh instead.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

namespace rendertest {

// The render target's pixels as A8R8G8B8, top row first.
inline std::vector<uint32_t> ReadBackPixels(plat::gfx::Device& device, int width, int height) {
    using namespace plat;
    using namespace plat::gfx;
    // The render target cannot be locked directly, so its contents go through GetRenderTargetData
    // into a lockable surface made in system memory at the size the caller gives.
    Surface* target = nullptr;
    EXPECT_EQ(device.GetRenderTarget(0, &target), S_OK);
    Owned<Surface> held(target);
    Surface* memory = nullptr;
    EXPECT_EQ(device.CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
              S_OK);
    Owned<Surface> copy(memory);
    EXPECT_EQ(device.GetRenderTargetData(target, memory), S_OK);
    D3DLOCKED_RECT locked{};
    memory->LockRect(&locked, nullptr, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // Rows are copied one at a time because the locked pitch may be wider than width × 4 bytes; a
    // 64-pixel row fills only the first 256 bytes of each pitch.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    static_cast<size_t>(width) * 4);
    }
    memory->UnlockRect();
    return pixels;
}

inline std::vector<uint32_t> ReadBackPixels(plat::gfx::Device& device, int size) {
    return ReadBackPixels(device, size, size);
}

inline bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    pixels.assign(image.width * image.height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

inline void WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
}

inline void WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int size) {
    WritePng(path, pixels, size, size);
}

// Only the three low bytes are compared (blue, green and red), so alpha never counts: 0xFF102030
// against 0x00102050 gives 0x50 − 0x30 = 32, from blue alone.
inline int ChannelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return largest;
}

// At most one pixel in 50 may differ by more than 24 in a colour channel.
inline void ExpectLikeReference(const std::vector<uint32_t>& pixels, const std::string& reference, int size) {
    // The picture is written before it is read, so with the variable set the check runs against
    // what was just written; a 64 × 64 frame may have 4096 / 50 = 81 differing pixels.
    if (std::getenv("BF_WRITE_REFERENCE") != nullptr) {
        WritePng(reference, pixels, size);
    }
    std::vector<uint32_t> expected;
    ASSERT_TRUE(ReadPng(reference, expected)) << reference;
    ASSERT_EQ(expected.size(), pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        differing += ChannelDistance(pixels[i], expected[i]) > 24 ? 1 : 0;
    }
    EXPECT_LE(differing, pixels.size() / 50);
}

}  // namespace rendertest
