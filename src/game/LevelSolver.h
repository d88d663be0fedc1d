#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/LevelFile.h"

// A roll as the player asks for it: the Left key rolls towards +x, Right
// towards -x, Up towards +y, Down towards -y.
enum class LevelMove : uint8_t { Left, Right, Up, Down };

// "Left", "Right", "Up" or "Down".
const char* LevelMoveKey(LevelMove move);

struct LevelSolution {
    bool Solved = false;
    // The search stopped at its limit of states before it was done.
    bool GaveUp = false;
    // The shortest winning rolls, when solved.
    std::vector<LevelMove> Moves;
    size_t StatesSeen = 0;
};

// Finds the shortest way to win a level by a breadth-first search over the
// block's cell, which block object rolls (after a teleport the second one)
// and every tile's type, wear and door state. Each roll is played by a
// level of its own with no game around it, through the same rolls, rules
// and links as in play; the player is taken to wait for moving doors.
// While it runs it is the current level, so it runs before a game level
// is made or after it is gone.
class LevelSolver {
public:
    static constexpr size_t kDefaultStateLimit = 500000;

    explicit LevelSolver(size_t stateLimit = kDefaultStateLimit) : stateLimit_(stateLimit) {}

    LevelSolution Solve(const LevelFileData& data) const;

private:
    size_t stateLimit_;
};
