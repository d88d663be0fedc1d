#pragma once

#include <cstdint>
#include <string>

// The fixed pairs between the names scripts give vehicles and the names of
// the vehicles' models, and the faction bits of a vehicle. Comparisons are
// exact; a name not in the table passes through unchanged.
namespace vehicle_names {

constexpr int32_t kSunvane = 1;
constexpr int32_t kDuskvane = 2;

std::string ModelToScript(const std::string& model);
std::string ScriptToModel(const std::string& script);

}  // namespace vehicle_names
