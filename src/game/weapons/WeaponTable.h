#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One line of the weapon table "Data\weapons.dat": the weapon's name, the
// shot type that makes it, and its parameters as one text with the spaces
// outside quotes gone.
struct WeaponLine {
    std::string name;
    std::string type;
    std::string parameters;
};

// Where the weapons system reads the table, and what its log lines name.
inline constexpr const char* kWeaponTableFile = "Data\\weapons.dat";

using WeaponLineSink = std::function<void(const WeaponLine&)>;

// Every line of the table in order. Lines holding "//" and "/*" ... "*/"
// blocks are dropped; a line in square brackets counts as a plain line;
// fields are split at single spaces (two in a row give an empty field) with
// quoted runs kept whole.
void ReadWeaponTable(const void* data, int32_t size, const WeaponLineSink& add);

// The ";"-separated items of a parameter text, each trimmed; quoted runs
// keep their ";" and a ";" at the very end adds no item.
std::vector<std::string> SplitShotParameters(const std::string& parameters);
