/*
 * Reads back render target 0 at whatever size it has, then compares it as a square picture against
 * a PNG under tests/data, found through the BF_SOURCE_DIR build definition. The read-back copies
 * through a system-memory surface, and the PNG helpers use libpng's simplified API with BGRA byte
 * order and packed rows, matching the surface's 32-bit ARGB words on a little-endian machine. A
 * pixel counts as different when its largest blue, green or red difference passes 24; alpha is not
 * compared.
 */
#pragma once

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

// The device's render target 0, top row first, as ARGB.
inline std::vector<uint32_t> ReadTarget(plat::gfx::Device& device) {
    using namespace plat::gfx;
    Surface* target = nullptr;
    EXPECT_EQ(device.GetRenderTarget(0, &target), plat::S_OK);
    Owned<Surface> held(target);
    // Width and height come from the target's own description, so callers pass no size; the later
    // comparison still treats the picture as square.
    const UINT width = target->Desc().Width;
    const UINT height = target->Desc().Height;
    Surface* memory = nullptr;
    EXPECT_EQ(device.CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
              plat::S_OK);
    Owned<Surface> copy(memory);
    EXPECT_EQ(device.GetRenderTargetData(target, memory), plat::S_OK);
    D3DLOCKED_RECT locked{};
    memory->LockRect(&locked, nullptr, 0);
    std::vector<uint32_t> pixels(width * height);
    for (UINT y = 0; y < height; ++y) {
        // Each row is copied separately since the locked pitch can exceed width × 4 bytes.
        std::memcpy(&pixels[y * width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, width * 4);
    }
    memory->UnlockRect();
    return pixels;
}

inline bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    // A zero row stride tells libpng the rows are packed, so the buffer needs exactly width ×
    // height words; a failed begin returns false before pixels is touched.
    pixels.assign(image.width * image.height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

inline void WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int size) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
}

inline int ChannelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        largest = std::max(largest,
                           std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return largest;
}

// A square picture against the one kept in tests/data under `name`: at most
// one pixel in fifty may differ by more than 24 in a channel. With
// BF_WRITE_REFERENCE set the picture is kept first.
inline void ExpectLikeReference(const std::vector<uint32_t>& pixels, int size, const std::string& name) {
    const std::string path = std::string(BF_SOURCE_DIR) + "/tests/data/" + name;
    // With the variable set the fresh picture is written first and then read back, so the check
    // runs against itself; a 64-pixel square allows 4096 / 50 = 81 differing pixels.
    if (std::getenv("BF_WRITE_REFERENCE") != nullptr) {
        WritePng(path, pixels, size);
    }
    std::vector<uint32_t> reference;
    ASSERT_TRUE(ReadPng(path, reference)) << path;
    ASSERT_EQ(reference.size(), pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        differing += ChannelDistance(pixels[i], reference[i]) > 24 ? 1 : 0;
    }
    EXPECT_LE(differing, pixels.size() / 50) << name;
}

}  // namespace rendertest
