/*
 * Translates vehicle names between the script form and the model form by scanning six fixed pairs
 * in order. The first exact match wins and an unknown name comes back unchanged; for example,
 * ScriptToModel turns "palen_52" into "palen", and ModelToScript turns it back.
 */
#include "game/VehicleNames.h"

#include <array>
#include <string_view>

namespace vehicle_names {

namespace {

struct NamePair {
    std::string_view script;
    std::string_view model;
};

constexpr std::array<NamePair, 6> kNames = {{
    {"dorvik_40", "dorvik_40_"},
    {"palen_52", "palen"},
    {"sivra_k70", "sivra_2270_main"},
    {"quell_rs", "quell_rs"},
    {"tolmar_s9", "tolmar"},
    {"merrin_v", "merrin_grand"},
}};

}  // namespace

std::string ModelToScript(const std::string& model) {
    for (const NamePair& pair : kNames) {
        if (pair.model == model) {
            return std::string(pair.script);
        }
    }
    return model;
}

std::string ScriptToModel(const std::string& script) {
    for (const NamePair& pair : kNames) {
        if (pair.script == script) {
            return std::string(pair.model);
        }
    }
    return script;
}

}  // namespace vehicle_names
