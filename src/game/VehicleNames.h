#pragma once

#include <string>

// The fixed pairs between the names scripts give vehicles and the names of
// the vehicles' models. Comparisons are exact; a name not in the table
// passes through unchanged.
namespace vehicle_names {

std::string ModelToScript(const std::string& model);

}  // namespace vehicle_names
