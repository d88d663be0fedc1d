#pragma once

#include <cstdint>
#include <string>

// The fixed pairs between the names scripts give vehicles and the names of
// the vehicles' models, with the faction the level gives each model.
// Comparisons are exact; a name not in the table passes through unchanged.
namespace vehicle_names {

// Faction bits of a vehicle.
constexpr int32_t kSunvane = 1;
constexpr int32_t kDuskvane = 2;
// Counted by the extended search for the nearest Sunvane vehicle.
constexpr int32_t kExtended = 4;

std::string ModelToScript(const std::string& model);
std::string ScriptToModel(const std::string& script);
// kSunvane or kDuskvane for the table's models, 0 for any other.
int32_t FactionOfModel(const std::string& model);

}  // namespace vehicle_names
