/*
 * Helpers for a parsed effect file: one finds a parameter declaration by name, and two describe a
 * value type, whether it is a texture and how many floats it holds.
 */
#include "platform/gfxx/EffectFile.h"

namespace plat::gfxx {

// A linear search: with duplicate names the first declaration wins, and null comes back when none
// matches.
const EffectParameterDecl* EffectFile::FindParameter(const std::string& name) const {
    for (const EffectParameterDecl& parameter : parameters) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

bool IsTextureType(EffectValueType type) {
    return type == EffectValueType::Texture || type == EffectValueType::TextureCube;
}

uint32_t ComponentCount(EffectValueType type) {
    switch (type) {
        case EffectValueType::Float2:
            return 2;
        case EffectValueType::Float3:
            return 3;
        case EffectValueType::Float4:
            return 4;
        case EffectValueType::Float4x4:
            return 16;
        case EffectValueType::Texture:
        case EffectValueType::TextureCube:
            return 0;
        default:
            // Bool, Int and Float each hold one value.
            return 1;
    }
}

}  // namespace plat::gfxx
