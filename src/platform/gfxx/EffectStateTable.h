#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfxx/EffectFile.h"

namespace plat::gfxx {

struct EffectValueName {
    const char* name;
    uint32_t value;
};

enum class EffectStateValue { Bool, Number, Float, Named };

// One state a pass may assign, with the values it takes.
struct EffectStateInfo {
    EffectStateKind kind;
    const char* name;
    uint32_t state;
    EffectStateValue valueKind;
    // For Named states: the accepted names, ended by a null name.
    const EffectValueName* values;
};

// The names of the render, sampler and stage states effect files use.
class EffectStateTable {
public:
    // Case-insensitive; null when no state of that kind has the name.
    static const EffectStateInfo* Find(EffectStateKind kind, std::string_view name);
    // The value of a named constant for the state; false when it has none.
    static bool FindValue(const EffectStateInfo& info, std::string_view name, uint32_t* value);
};

bool SameName(std::string_view a, std::string_view b);

}  // namespace plat::gfxx
