#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelMove.h"

// How a level plays beyond its shortest solution, as the level tool tells
// its author.

// A careful random player rolls, at each rest, one of the moves that do
// not make the block fall, each as likely as the others, until it wins or
// every move would fall. Returns how many of the tries win; the same seed
// gives the same count.
size_t CarefulRandomWins(const LevelFileData& data, size_t tries, uint32_t seed);

// A ring, ringdouble or ringoff record that the solution does not need:
// with a plate in its place the same rolls still win.
struct IdleSwitch {
    std::string Text;
    float X = 0.0f;
    float Y = 0.0f;
};
std::vector<IdleSwitch> FindIdleSwitches(const LevelFileData& data, const std::vector<LevelMove>& solution);

// The rolls of a solution (counted from 1) before which the player must
// let the doors settle: rolled at once after the roll before, they land on
// a switch while a door it turns is still moving, so the door stays as it
// is and the solution no longer plays as found.
std::vector<size_t> RollsThatWaitForDoors(const LevelFileData& data, const std::vector<LevelMove>& solution);
