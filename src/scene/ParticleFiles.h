#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/PQuadList.h"
#include "scene/ParticleEmitterDef.h"

// The readers of the four particle text files. Each takes the whole file,
// hands every line to the callback in file order and never fails: a token
// a line lacks reads as empty, or as 0 for a number.

// A line of the particle or spot definitions: nine tokens cut at single
// spaces, quotes allowed.
struct QuadDefinitionLine {
    std::string name;
    std::string texture;
    std::string effect;
    int32_t atlasColumns = 0;
    int32_t atlasRows = 0;
    // Added to the base render layer of particles or spots.
    int32_t layerOffset = 0;
    std::vector<QuadKey> keys;
};
using QuadDefinitionSink = std::function<void(const QuadDefinitionLine&)>;
void ReadQuadDefinitions(const void* data, int32_t size, const QuadDefinitionSink& add);

// A line of the particle-system definitions: a name and seventeen fields
// cut at single spaces.
using EmitterDefinitionSink = std::function<void(const std::string& name, const ParticleEmitterDef&)>;
void ReadEmitterDefinitions(const void* data, int32_t size, const EmitterDefinitionSink& add);

// A line of the flames: emitter names separated by ",", then the emission
// interval, the lifetime and the damage, the four separated by ";".
struct FlameDefinitionLine {
    std::vector<std::string> emitters;
    float interval = 0.0f;
    float lifetime = 0.0f;
    float damage = 0.0f;
};
using FlameDefinitionSink = std::function<void(const FlameDefinitionLine&)>;
void ReadFlameDefinitions(const void* data, int32_t size, const FlameDefinitionSink& add);
