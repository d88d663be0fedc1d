/*
 * Reads, writes and appends 32-bit values least significant byte first, whatever the host's byte
 * order.
 */
#pragma once

#include <cstdint>
#include <vector>

// 32-bit little-endian values of the binary file formats.
inline uint32_t LoadLittleEndian32(const uint8_t* bytes) {
    // Bytes 01 02 03 04 give 0x04030201.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void StoreLittleEndian32(uint32_t value, uint8_t* bytes) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

inline void AppendLittleEndian32(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t word[4];
    StoreLittleEndian32(value, word);
    bytes.insert(bytes.end(), word, word + 4);
}
