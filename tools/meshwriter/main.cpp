// Writes the game's own models (mesh files and model descriptions) into a
// folder. Usage: meshwriter <data/meshes folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "meshwriter/GameModels.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshwriter <data/meshes folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const meshwriter::ModelFile& file : meshwriter::GameModels()) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
