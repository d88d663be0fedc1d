#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfxx {

// What an effect file declares, as read from its text.

enum class EffectValueType { Bool, Int, Float, Float2, Float3, Float4, Float4x4, Texture, TextureCube };

struct EffectParameterDecl {
    std::string name;
    EffectValueType type = EffectValueType::Float;
    bool shared = false;
    // Numbers of the starting value, row by row; empty for zero.
    std::vector<float> value;
    int line = 0;
};

enum class EffectStateKind { Render, Sampler, Stage };

struct EffectStateAssignment {
    EffectStateKind kind = EffectStateKind::Render;
    // Sampler or stage number; 0 for render states.
    uint32_t index = 0;
    uint32_t state = 0;
    uint32_t value = 0;
};

struct EffectTextureBinding {
    uint32_t stage = 0;
    std::string parameter;
};

// GLSL text with the file line of its first line; empty when absent.
struct EffectProgramSource {
    std::string text;
    int line = 0;

    bool Empty() const { return text.empty(); }
};

struct EffectPassDecl {
    std::string name;
    std::vector<EffectStateAssignment> states;
    std::vector<EffectTextureBinding> textures;
    EffectProgramSource vertex;
    EffectProgramSource fragment;
    int line = 0;

    bool HasPrograms() const { return !vertex.Empty(); }
};

struct EffectTechniqueDecl {
    std::string name;
    std::vector<EffectPassDecl> passes;
    int line = 0;
};

struct EffectFile {
    std::vector<EffectParameterDecl> parameters;
    std::vector<EffectTechniqueDecl> techniques;

    const EffectParameterDecl* FindParameter(const std::string& name) const;
};

bool IsTextureType(EffectValueType type);
// Floats in a value of the type: 16 for a matrix, 0 for textures.
uint32_t ComponentCount(EffectValueType type);

}  // namespace plat::gfxx
