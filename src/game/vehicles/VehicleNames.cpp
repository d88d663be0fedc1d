/*
 * Translates between the names scripts use for vehicles and their model names, and gives each
 * model's faction. All three answers come from one fixed six-entry table, searched in order with
 * exact compares. ModelToScript and FactionOfModel share the search by model name; ScriptToModel
 * searches by script name.
 */
#include "game/vehicles/VehicleNames.h"

#include <array>
#include <string_view>

namespace vehicle_names {

namespace {

struct NamePair {
    std::string_view script;
    std::string_view model;
    int32_t faction;
};

constexpr std::array<NamePair, 6> kNames = {{
    {"dorvik_40", "dorvik_40_", kSunvane},
    {"palen_52", "palen", kSunvane},
    {"sivra_k70", "sivra_2270_main", kSunvane},
    {"quell_rs", "quell_rs", kDuskvane},
    {"tolmar_s9", "tolmar", kDuskvane},
    {"merrin_v", "merrin_grand", kDuskvane},
}};

const NamePair* FindModel(const std::string& model) {
    for (const NamePair& pair : kNames) {
        if (pair.model == model) {
            return &pair;
        }
    }
    return nullptr;
}

}  // namespace

std::string ModelToScript(const std::string& model) {
    const NamePair* const pair = FindModel(model);
    // "palen" gives "palen_52", while a model not in the table, such as "palen_x", comes back as
    // given.
    return pair != nullptr ? std::string(pair->script) : model;
}

std::string ScriptToModel(const std::string& script) {
    for (const NamePair& pair : kNames) {
        if (pair.script == script) {
            return std::string(pair.model);
        }
    }
    return script;
}

int32_t FactionOfModel(const std::string& model) {
    const NamePair* const pair = FindModel(model);
    return pair != nullptr ? pair->faction : 0;
}

}  // namespace vehicle_names
