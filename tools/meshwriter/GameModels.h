#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace meshwriter {

struct ModelFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The game's own models: mesh files and their model descriptions for
// "data/meshes".
std::vector<ModelFile> GameModels();

}  // namespace meshwriter
