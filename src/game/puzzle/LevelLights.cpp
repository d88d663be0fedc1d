#include "game/puzzle/LevelLights.h"

#include <cstddef>

using plat::gfxx::D3DXVECTOR3;

namespace level_lights {

namespace {

struct Pair {
    const char* show;
    const char* hide;
};

struct Row {
    float distance;
    D3DXVECTOR3 orbit;
    std::vector<Pair> pairs;
};

const D3DXVECTOR3 kNone(LevelLightStep::kNoOrbit, LevelLightStep::kNoOrbit, LevelLightStep::kNoOrbit);

const std::array<Row, kStepCount>& Rows() {
    static const std::array<Row, kStepCount> rows = {{
        {0.0f, kNone, {}},
        {7.5f, kNone, {}},
        {11.5f, kNone, {}},
        {18.0f, kNone, {}},
        {24.0f, kNone, {}},
        {27.5f, kNone, {}},
        {33.5f, kNone, {}},
        {37.0f, kNone, {{"light1", "light_off1"}}},
        {38.5f, kNone, {{"light2", "light_off2"}}},
        {41.0f, kNone, {{"light3", "light_off3"}}},
        {43.0f, kNone, {{"light4", "light_off4"}}},
        {45.5f, kNone, {{"light5", "light_off5"}}},
        {47.5f, kNone, {{"light6", "light_off6"}}},
        {49.0f, kNone, {}},
        {53.0f, kNone, {}},
        {62.5f, kNone, {{"light7", "light_off7"}}},
        {67.0f, kNone, {}},
        {78.5f, kNone, {}},
        {86.5f, kNone, {{"light8", "light_off8"}, {"window9", "window_off9"}}},
        {92.0f, kNone, {{"light10", "light_off10"}}},
        {102.0f, kNone, {{"forta11", "forta_off11"}}},
        {105.5f, kNone, {}},
        {112.5f, D3DXVECTOR3(-7.562f, -126.815f, 53.23f), {}},
        {124.0f, kNone, {{"forta12", "forta_off12"}, {"window12", "window_off12"}}},
        {128.5f, kNone, {}},
        {131.0f, kNone, {}},
        {132.5f, kNone, {}},
        {133.5f, D3DXVECTOR3(-7.562f, -126.815f, 88.314f), {{"top13", "top_off13"}}},
        {134.5f, kNone, {}},
        {135.0f, kNone, {}},
        {135.0f, kNone, {}},
    }};
    return rows;
}

}  // namespace

StepTable BuildSteps() {
    StepTable steps;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Row& row = Rows()[i];
        for (const Pair& pair : row.pairs) {
            shown.emplace_back(pair.show);
            hidden.emplace_back(pair.hide);
        }
        steps[i] = LevelLightStep{row.distance, row.orbit, shown, hidden};
    }
    return steps;
}

const LevelLightStep* StepOf(const StepTable& steps, int32_t levelNumber) {
    if (levelNumber < 1 || levelNumber > kStepCount) {
        return nullptr;
    }
    return &steps[static_cast<size_t>(levelNumber - 1)];
}

}  // namespace level_lights
