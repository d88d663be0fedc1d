#pragma once

// Targa pictures of 2 x 2 pixels written byte for byte by the tests, of any
// kind: header fields, palette and pixels as the file stores them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace targafiles {

using ByteList = std::vector<uint8_t>;

struct Targa {
    uint8_t type = 2;
    uint8_t depth = 24;
    uint8_t descriptor = 0;  // 0x20: top row first; low bits: attribute bits
    uint16_t mapFirst = 0;
    uint8_t mapEntryBits = 0;
    ByteList palette;  // a colour map follows the header when not empty
    ByteList pixels;   // bottom row first unless the descriptor says otherwise
};

inline ByteList FileOf(const Targa& targa) {
    const size_t entryBytes = (targa.mapEntryBits + 7u) / 8u;
    const auto mapLength = static_cast<uint16_t>(entryBytes == 0 ? 0 : targa.palette.size() / entryBytes);
    ByteList file = {0,
                     static_cast<uint8_t>(targa.palette.empty() ? 0 : 1),
                     targa.type,
                     static_cast<uint8_t>(targa.mapFirst),
                     static_cast<uint8_t>(targa.mapFirst >> 8),
                     static_cast<uint8_t>(mapLength),
                     static_cast<uint8_t>(mapLength >> 8),
                     targa.mapEntryBits,
                     0,
                     0,
                     0,
                     0,
                     2,
                     0,
                     2,
                     0,
                     targa.depth,
                     targa.descriptor};
    file.insert(file.end(), targa.palette.begin(), targa.palette.end());
    file.insert(file.end(), targa.pixels.begin(), targa.pixels.end());
    return file;
}

// Colours as stored: blue, green, red, then alpha for 32 bits.
inline ByteList Bgr(uint32_t argb) {
    return {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16)};
}

inline ByteList Bgra(uint32_t argb) {
    ByteList bytes = Bgr(argb);
    bytes.push_back(static_cast<uint8_t>(argb >> 24));
    return bytes;
}

// A 15 or 16-bit colour, ARRRRRGG GGGBBBBB, low byte first.
inline ByteList Packed(bool attribute, uint32_t red, uint32_t green, uint32_t blue) {
    const uint32_t value = (attribute ? 0x8000u : 0u) | (red << 10) | (green << 5) | blue;
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

inline ByteList Joined(const std::vector<ByteList>& parts) {
    ByteList all;
    for (const ByteList& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace targafiles
