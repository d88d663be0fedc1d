#pragma once

#include <cstdint>
#include <string>

// The names scripts give the vehicles and the names of their models, with
// the faction the level gives each model. A name not in the table passes
// through either way unchanged; comparisons are exact.
namespace vehicle_names {

// Faction bits of a vehicle.
constexpr int32_t kSunvane = 1;
constexpr int32_t kDuskvane = 2;
// Counted by the extended search for the nearest Sunvane vehicle.
constexpr int32_t kExtended = 4;

std::string ModelNameOf(const std::string& scriptName);
std::string ScriptNameOf(const std::string& modelName);
// kSunvane or kDuskvane for the table's models, 0 for any other.
int32_t FactionOfModel(const std::string& modelName);

}  // namespace vehicle_names
