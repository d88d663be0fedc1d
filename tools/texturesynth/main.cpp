// Writes the game's procedural textures into a folder, as 32-bit TGA files
// and each level's ground as DDS files in a folder of the level's name:
// texturesynth <textures folder>.
#include <cstdio>
#include <filesystem>

#include "Textures.h"

namespace {

// The levels of data/levels.
constexpr int kLevelCount = 12;

}  // namespace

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
    for (const auto& [name, image] : MakeTerrainTextures(kLevelCount)) {
        std::filesystem::create_directories((folder / name).parent_path());
        ok &= image.WriteDds((folder / name).string());
    }
    return ok ? 0 : 1;
}
