/*
 * Turns a fixed table of path distances, orbit centres and show/hide name pairs into one step per
 * level. Each step carries the pairs of every earlier row as well as its own.
 */
#include "game/puzzle/LevelLights.h"

#include <cstddef>

using plat::gfxx::D3DXVECTOR3;

namespace level_lights {

namespace {

// One part to show, with the part it replaces.
struct Pair {
    const char* show;
    const char* hide;
};

struct Row {
    float distance;
    D3DXVECTOR3 orbit;
    std::vector<Pair> pairs;
};

// Marks rows whose camera circles nothing.
const D3DXVECTOR3 kNone(LevelLightStep::kNoOrbit, LevelLightStep::kNoOrbit, LevelLightStep::kNoOrbit);

// Built once on the first call and kept for the rest of the program.
const std::array<Row, kStepCount>& Rows() {
    // The game's twelve ways light the house: the way after each of the
    // first eight levels a room above and one below, then the left wing,
    // the right wing, the gables, and the tower as the way after the last
    // level arrives, so that every window is lit at the end.
    static const std::array<Row, kStepCount> rows = {{
        {0.0f, kNone, {}},
        {7.5f, kNone, {{"light1", "light_off1"}, {"hall1", "hall_off1"}}},
        {11.5f, kNone, {{"light2", "light_off2"}, {"hall2", "hall_off2"}}},
        {18.0f, kNone, {{"light3", "light_off3"}, {"hall3", "hall_off3"}}},
        {24.0f, kNone, {{"light4", "light_off4"}, {"hall4", "hall_off4"}}},
        {27.5f, kNone, {{"light5", "light_off5"}, {"hall5", "hall_off5"}}},
        {33.5f, kNone, {{"light6", "light_off6"}, {"hall6", "hall_off6"}}},
        {37.0f, kNone, {{"light7", "light_off7"}, {"hall7", "hall_off7"}}},
        {38.5f, kNone, {{"light8", "light_off8"}, {"hall8", "hall_off8"}}},
        {41.0f,
         kNone,
         {{"light9", "light_off9"}, {"window9", "window_off9"}, {"wing1", "wing_off1"}, {"wing2", "wing_off2"}}},
        {43.0f,
         kNone,
         {{"light10", "light_off10"}, {"window12", "window_off12"}, {"wing3", "wing_off3"}, {"wing4", "wing_off4"}}},
        {45.5f, kNone, {{"forta11", "forta_off11"}, {"forta12", "forta_off12"}}},
        {47.5f, kNone, {{"top13", "top_off13"}}},
        {49.0f, kNone, {}},
        {53.0f, kNone, {}},
        {62.5f, kNone, {}},
        {67.0f, kNone, {}},
        {78.5f, kNone, {}},
        {86.5f, kNone, {}},
        {92.0f, kNone, {}},
        {102.0f, kNone, {}},
        {105.5f, kNone, {}},
        {112.5f, D3DXVECTOR3(-7.562f, -126.815f, 53.23f), {}},
        {124.0f, kNone, {}},
        {128.5f, kNone, {}},
        {131.0f, kNone, {}},
        {132.5f, kNone, {}},
        {133.5f, D3DXVECTOR3(-7.562f, -126.815f, 88.314f), {}},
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
    // Rows() and the table both hold kStepCount entries, so the index stays in range.
    for (size_t i = 0; i < steps.size(); ++i) {
        const Row& row = Rows()[i];
        // shown and hidden are never cleared, so they grow row by row: step 1 holds light1 and
        // hall1, step 2 adds light2 and hall2, and from step 12 on every step holds all 27 pairs.
        for (const Pair& pair : row.pairs) {
            shown.emplace_back(pair.show);
            hidden.emplace_back(pair.hide);
        }
        // Copies the lists as they stand, so later rows do not change this step.
        steps[i] = LevelLightStep{row.distance, row.orbit, shown, hidden};
    }
    return steps;
}

const LevelLightStep* StepOf(const StepTable& steps, int32_t levelNumber) {
    // Level 1 reads step 0 and level 31 reads step 30; zero, negative numbers and 32 or more give
    // null.
    if (levelNumber < 1 || levelNumber > kStepCount) {
        return nullptr;
    }
    // The pointer points into the caller's table and is valid only as long as that table lives.
    return &steps[static_cast<size_t>(levelNumber - 1)];
}

}  // namespace level_lights
