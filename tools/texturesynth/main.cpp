// Writes the game's procedural textures as 32-bit TGA files into a folder:
// texturesynth <textures folder>.
#include <cstdio>
#include <filesystem>

#include "Textures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: texturesynth <textures folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const auto& [name, image] : MakeTextures()) {
        ok &= image.WriteTga((folder / name).string());
    }
    return ok ? 0 : 1;
}
