#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelMove.h"

class CPLevel;
class HeadlessLevelServices;
struct TileCell;

// The state of a board between rolls: every tile's type, wear and door,
// the block's cell, which block object rolls and the count of tiles left.
using BoardState = std::string;

enum class RollOutcome { Rests, Falls, Wins };

// A level of its own with no game around it, played through the same
// rolls, rules and links as in play. A roll is played either whole at
// once from a given state, the player taken to wait for moving doors, or
// pass by pass on the game's clock from the board as it stands, as a
// player rolls who never waits. While it exists it is the current level,
// so it lives before a game level is made or after it is gone.
class SolverBoard {
public:
    explicit SolverBoard(const LevelFileData& data);
    ~SolverBoard();
    SolverBoard(const SolverBoard&) = delete;
    SolverBoard& operator=(const SolverBoard&) = delete;

    // The block lands on its start as after the drop-in.
    RollOutcome Land();
    RollOutcome Roll(const BoardState& state, LevelMove move);
    BoardState Capture() const;

    // Waits out a drop-in, then rolls pass by pass until the block rests.
    RollOutcome RollInPasses(LevelMove move);
    // Passes until no tile and no block moves.
    void Settle();

private:
    RollOutcome Result() const;
    void Restore(const BoardState& state);
    void StartRoll(LevelMove move);
    void Pass();

    HeadlessLevelServices* services_ = nullptr;
    std::unique_ptr<CPLevel> level_;
    std::vector<TileCell*> cells_;
    float deltaTime_ = 0.0f;
};

// Plays the rolls from the start, each whole; true when they win.
bool SolutionWins(const LevelFileData& data, const std::vector<LevelMove>& moves);
