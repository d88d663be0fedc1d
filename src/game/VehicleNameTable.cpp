/*
 * Maps vehicle names both ways between the form scripts use and the model form, and gives each
 * model its faction bit. Each lookup scans one fixed six-entry table in order. A lookup that finds
 * nothing hands back its input, or 0 for the faction.
 */
#include "game/VehicleNameTable.h"

namespace vehicle_names {
namespace {

struct VehicleName {
    const char* script;
    const char* model;
    int32_t faction;
};

// Each script name and each model name appears once in the table, so the first match in either
// direction is the only one.
constexpr VehicleName kNames[] = {
    {"dorvik_40", "dorvik_40_", kSunvane},     {"palen_52", "palen", kSunvane},
    {"sivra_k70", "sivra_2270_main", kSunvane}, {"quell_rs", "quell_rs", kDuskvane},
    {"tolmar_s9", "tolmar", kDuskvane},         {"merrin_v", "merrin_grand", kDuskvane},
};

}  // namespace

std::string ModelNameOf(const std::string& scriptName) {
    for (const VehicleName& entry : kNames) {
        if (scriptName == entry.script) {
            return entry.model;
        }
    }
    return scriptName;
}

std::string ScriptNameOf(const std::string& modelName) {
    for (const VehicleName& entry : kNames) {
        if (modelName == entry.model) {
            return entry.script;
        }
    }
    return modelName;
}

int32_t FactionOfModel(const std::string& modelName) {
    for (const VehicleName& entry : kNames) {
        if (modelName == entry.model) {
            return entry.faction;
        }
    }
    return 0;
}

}  // namespace vehicle_names
