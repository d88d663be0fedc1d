// Writes the default texture: a 16 x 16 magenta and black checker of 4-pixel
// squares as an uncompressed 32-bit TGA. Usage: errortexture <file>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: errortexture <file.tga>\n");
        return 2;
    }
    constexpr int kSize = 16;
    constexpr int kSquare = 4;
    // No id, no palette, type 2 (true colour), origin 0, size, 32 bits, 8 alpha bits, top row first.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 32, 0x28};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool loud = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            const uint8_t level = loud ? 255 : 0;
            // Blue, green, red, alpha.
            bytes.insert(bytes.end(), {level, 0, level, 255});
        }
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
