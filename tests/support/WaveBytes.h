#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Bytes of RIFF WAVE files built by the tests.
namespace wavebytes {

inline void PutWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

inline void PutHalf(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// One chunk; an odd-sized one gets its pad byte unless told otherwise.
inline std::string Chunk(const char* id, const std::string& data, bool pad = true) {
    std::string out(id, 4);
    PutWord(out, static_cast<uint32_t>(data.size()));
    out += data;
    if (pad && data.size() % 2 != 0) {
        out.push_back('\0');
    }
    return out;
}

inline std::string Riff(const std::string& body, const char* form = "WAVE") {
    return Chunk("RIFF", std::string(form, 4) + body);
}

// The 16 bytes of a format chunk, with extra bytes behind them when given.
inline std::string Fmt(uint16_t channels, uint16_t bits, uint32_t rate, uint16_t tag = 1,
                       const std::string& extra = "") {
    std::string out;
    const auto align = static_cast<uint16_t>(channels * bits / 8);
    PutHalf(out, tag);
    PutHalf(out, channels);
    PutWord(out, rate);
    PutWord(out, rate * align);
    PutHalf(out, align);
    PutHalf(out, bits);
    out += extra;
    return Chunk("fmt ", out);
}

// The chunk size written at a byte offset replaced by another claim.
inline std::string ClaimedSize(std::string bytes, size_t at, uint32_t size) {
    std::string word;
    PutWord(word, size);
    return bytes.replace(at, 4, word);
}

// Writes a wave of bytes of 16-bit mono silence; the samples are a hole in
// the file, so a large one costs the disk nothing.
inline void WriteSilentWave(const std::filesystem::path& path, uint32_t bytes) {
    std::string head = Riff(Fmt(1, 16, 22050) + Chunk("data", ""));
    head = ClaimedSize(head, 4, static_cast<uint32_t>(head.size()) - 8 + bytes);
    head = ClaimedSize(head, head.size() - 4, bytes);
    std::ofstream(path, std::ios::binary) << head;
    std::filesystem::resize_file(path, head.size() + bytes);
}

}  // namespace wavebytes
