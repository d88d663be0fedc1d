/*
 * Reviews how a level plays beyond its shortest solution, using solver boards. CarefulRandomWins
 * lands the block once and then replays many random tries from the captured start, each picking
 * evenly among the rolls that do not fall. FindIdleSwitches copies the level once for each
 * ring-type tile, turns that tile into a plate and reruns the solution through SolutionWins.
 * RollsThatWaitForDoors grows a set of waits one roll at a time. It replays the solution on a
 * board that rolls whole and on one that rolls in passes, and each first disagreement becomes a
 * new wait until none remains.
 */
#include "game/puzzle/LevelReview.h"

#include <random>
#include <set>

#include "game/puzzle/SolverBoard.h"

namespace {

bool IsSwitchText(const std::string& text) {
    // The kind is the text up to the first comma. With no comma, find gives npos and substr keeps
    // the whole text, so "ring" and "ring,3" both match.
    const std::string kind = text.substr(0, text.find(','));
    return kind == "ring" || kind == "ringdouble" || kind == "ringoff";
}

struct SafeRoll {
    BoardState state;
    RollOutcome outcome;
};

// One try: true when it wins.
bool CarefulTry(SolverBoard& board, BoardState state, std::mt19937& random) {
    for (;;) {
        std::vector<SafeRoll> safe;
        for (const LevelMove move : kLevelMoves) {
            // Every roll starts from the same state and Capture is read right after it, so each
            // safe entry holds the board after that one roll only.
            const RollOutcome outcome = board.Roll(state, move);
            if (outcome != RollOutcome::Falls) {
                safe.push_back({board.Capture(), outcome});
            }
        }
        if (safe.empty()) {
            return false;
        }
        // With 3 safe rolls, a draw of 7 gives 7 % 3 = 1 and picks the second.
        const SafeRoll& chosen = safe[random() % safe.size()];
        if (chosen.outcome == RollOutcome::Wins) {
            return true;
        }
        state = chosen.state;
    }
}

// The first roll where a player who never waits leaves the solution's
// road, given the rolls before which that player does wait; 0 for none.
size_t FirstHurriedDeparture(const LevelFileData& data, const std::vector<LevelMove>& solution,
                             const std::set<size_t>& waits) {
    SolverBoard patient(data);
    SolverBoard hurried(data);
    // Both boards must come to rest on landing; a level that falls or wins on landing has no rolls
    // to compare.
    if (patient.Land() != RollOutcome::Rests || hurried.Land() != RollOutcome::Rests) {
        return 0;
    }
    for (size_t roll = 1; roll <= solution.size(); ++roll) {
        const LevelMove move = solution[roll - 1];
        // Waits hold 1-based roll numbers: a wait before roll 3 settles the hurried board after
        // roll 2 has been played.
        if (waits.count(roll) != 0) {
            hurried.Settle();
        }
        // The patient board plays each roll whole from its own captured state, while the hurried
        // one plays the same roll in passes.
        const RollOutcome found = patient.Roll(patient.Capture(), move);
        const RollOutcome played = hurried.RollInPasses(move);
        // A departure is any difference in outcome or in the captured board after the roll.
        if (found != played || patient.Capture() != hurried.Capture()) {
            return roll;
        }
    }
    return 0;
}

}  // namespace

size_t CarefulRandomWins(const LevelFileData& data, size_t tries, uint32_t seed) {
    SolverBoard board(data);
    const RollOutcome landing = board.Land();
    if (landing != RollOutcome::Rests) {
        // A level that wins on landing counts every try as a win; one that falls counts none.
        return landing == RollOutcome::Wins ? tries : 0;
    }
    // The start is captured once and every try begins from it on the shared board, so tries differ
    // only through the shared random stream.
    const BoardState start = board.Capture();
    std::mt19937 random(seed);
    size_t wins = 0;
    for (size_t i = 0; i < tries; ++i) {
        wins += CarefulTry(board, start, random) ? 1 : 0;
    }
    return wins;
}

std::vector<IdleSwitch> FindIdleSwitches(const LevelFileData& data, const std::vector<LevelMove>& solution) {
    std::vector<IdleSwitch> idle;
    for (size_t i = 0; i < data.Objects.size(); ++i) {
        const LevelObjectRecord& record = data.Objects[i];
        if (ClassifyLevelRecord(record.Name) != LevelRecordKind::Tile || !IsSwitchText(TileTextOfRecord(record.Name))) {
            continue;
        }
        // Each switch is tested on a full copy of the level with only that record renamed, so the
        // other switches stay in place.
        LevelFileData plated = data;
        plated.Objects[i].Name = "plate";
        // When the same rolls still win without this switch, it is reported at its world position
        // with its own tile text.
        if (SolutionWins(plated, solution)) {
            const plat::gfxx::D3DXVECTOR3 world = WorldPositionOf(record);
            idle.push_back({TileTextOfRecord(record.Name), world.x, world.y});
        }
    }
    return idle;
}

std::vector<size_t> RollsThatWaitForDoors(const LevelFileData& data, const std::vector<LevelMove>& solution) {
    std::set<size_t> waits;
    size_t roll = FirstHurriedDeparture(data, solution, waits);
    // Each round replays from scratch with every wait found so far. The loop ends when no
    // departure is left, or when the departure is at a roll already waited before, since insert
    // then fails.
    while (roll != 0 && waits.insert(roll).second) {
        roll = FirstHurriedDeparture(data, solution, waits);
    }
    // The set keeps the rolls unique and in ascending order.
    return {waits.begin(), waits.end()};
}
