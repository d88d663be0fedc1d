#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelMove.h"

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
// and every tile's type, wear and door state. Each roll is played whole on
// a solver board; the player is taken to wait for moving doors.
class LevelSolver {
public:
    explicit LevelSolver(size_t stateLimit = kMostSolverStates) : stateLimit_(stateLimit) {}

    LevelSolution Solve(const LevelFileData& data) const;

private:
    size_t stateLimit_;
};
