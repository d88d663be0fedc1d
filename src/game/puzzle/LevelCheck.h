#pragma once

#include <string>
#include <vector>

#include "game/puzzle/LevelFile.h"

// One finding about a level; errors make it unplayable or unwinnable,
// warnings point at parts that will not work as they read.
struct LevelIssue {
    bool IsError = true;
    std::string Text;
};

// The checks a puzzle level must pass before it ships: one start, on a
// tile; one finish; one tile to a cell, all on the board and of known
// types; every teleport entry with a destination; every door group
// switched by a ring, and by a ring or ringdouble when it starts open; no
// race records. Warnings: door groups of three or more (the middle doors
// never switch), rings whose first group has no door, exits no entry leads
// to. Tiles are read as the engine builds them.
std::vector<LevelIssue> CheckLevelRecords(const LevelFileData& data);

inline bool HasErrors(const std::vector<LevelIssue>& issues) {
    for (const LevelIssue& issue : issues) {
        if (issue.IsError) {
            return true;
        }
    }
    return false;
}
