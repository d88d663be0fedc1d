#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/PParticleSystem.h"
#include "scene/PQuadList.h"
#include "scene/ParticleEmitterDef.h"

// The readers of the four particle text files. Each takes the whole file
// and hands its lines to the callback in file order: a token a line lacks
// reads as empty, or as 0 for a number. A number that is not finite or
// lies beyond what the particles can carry out is logged with the file
// (named by file), the entry and the field: a definition or an emitter
// line holding one is left out, a flame keeps a system's own value for it.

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
void ReadQuadDefinitions(const char* file, const void* data, int32_t size, const QuadDefinitionSink& add);

// A line of the particle-system definitions: a name and seventeen fields
// cut at single spaces.
using EmitterDefinitionSink = std::function<void(const std::string& name, const ParticleEmitterDef&)>;
void ReadEmitterDefinitions(const char* file, const void* data, int32_t size, const EmitterDefinitionSink& add);

// A line of the flames: emitter names separated by ",", then the emission
// interval, the lifetime and the damage, the four separated by ";". The
// line's place is the flame type, so every line makes a flame.
struct FlameDefinitionLine {
    std::vector<std::string> emitters;
    float interval = CPParticleSystem::kDefaultInterval;
    float lifetime = CPParticleSystem::kEndless;
    float damage = 0.0f;
};
using FlameDefinitionSink = std::function<void(const FlameDefinitionLine&)>;
void ReadFlameDefinitions(const char* file, const void* data, int32_t size, const FlameDefinitionSink& add);
