#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfxx/Math.h"

// Where each level lies on the path through the mansion, and which lamps of
// the mansion are lit once it is reached.
struct LevelLightStep {
    static constexpr float kNoOrbit = -1000.0f;

    // Sampled on the path at 200 times this distance.
    float PathDistance = 0.0f;
    // A point the path camera circles at this level; kNoOrbit for none.
    plat::gfxx::D3DXVECTOR3 OrbitCentre{kNoOrbit, kNoOrbit, kNoOrbit};
    // Parts to show and to hide, paired by position; a step holds its own
    // pairs after those of every earlier level.
    std::vector<std::string> ShowNames;
    std::vector<std::string> HideNames;

    bool HasOrbit() const { return OrbitCentre.x != kNoOrbit; }
};

namespace level_lights {

// Levels 1 to 31.
constexpr int32_t kStepCount = 31;

using StepTable = std::array<LevelLightStep, kStepCount>;

// The game's fixed table, step i for level i + 1.
StepTable BuildSteps();

// The step of a level number; null outside the table.
const LevelLightStep* StepOf(const StepTable& steps, int32_t levelNumber);

}  // namespace level_lights
