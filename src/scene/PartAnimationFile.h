#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/AssetLoad.h"
#include "scene/PPartAnimation.h"

// A part-animation file ("Data\Animations\<file>") as a load reads it once:
// the keys of each part by its lower-cased name, shared by every model part
// that plays them. A part whose keys cannot play is left out and logged.
struct PartAnimationFile {
    std::unordered_map<std::string, std::shared_ptr<const PartAnimationKeys>> parts;

    // The parts of the file read.
    static PartAnimationFile Read(const AssetLoad::File& file);
};
