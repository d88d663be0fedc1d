/*
 * Finds a shortest solution by breadth-first search over captured board states. Nodes sit in one
 * vector in the order they are found, and each keeps its parent's index and the move that reached
 * it. The map from state to index keeps any state from being queued twice. Because nodes are
 * expanded in order of depth, the first winning roll found ends a shortest path.
 */
#include "game/puzzle/LevelSolver.h"

#include <algorithm>
#include <unordered_map>

#include "game/puzzle/SolverBoard.h"

namespace {

struct SearchNode {
    BoardState state;
    size_t parent;
    LevelMove move;
};

std::vector<LevelMove> MovesTo(const std::vector<SearchNode>& nodes, size_t last, LevelMove final) {
    std::vector<LevelMove> moves{final};
    // The walk stops at index 0, so node 0's move is never added. Final Up from node 4, whose
    // parent is 1, gives Up, m4, m1, which is reversed to m1, m4, Up.
    for (size_t i = last; i != 0; i = nodes[i].parent) {
        moves.push_back(nodes[i].move);
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
}

}  // namespace

LevelSolution LevelSolver::Solve(const LevelFileData& data) const {
    LevelSolution solution;
    SolverBoard board(data);
    const RollOutcome landing = board.Land();
    solution.Solved = landing == RollOutcome::Wins;
    if (landing != RollOutcome::Rests) {
        return solution;
    }
    std::vector<SearchNode> nodes{{board.Capture(), 0, LevelMove::Left}};
    std::unordered_map<BoardState, size_t> seen{{nodes[0].state, 0}};
    for (size_t next = 0; next < nodes.size() && !solution.Solved; ++next) {
        for (const LevelMove move : kLevelMoves) {
            const RollOutcome outcome = board.Roll(nodes[next].state, move);
            if (outcome == RollOutcome::Wins) {
                solution.Solved = true;
                solution.Moves = MovesTo(nodes, next, move);
                break;
            }
            // A falling roll is dropped. emplace records a new state under the index it is about
            // to get and fails for a state already seen.
            if (outcome == RollOutcome::Falls || !seen.emplace(board.Capture(), nodes.size()).second) {
                continue;
            }
            // Setting next past the end also stops the outer loop, so the result is GaveUp with
            // Solved false.
            if (nodes.size() >= stateLimit_) {
                solution.GaveUp = true;
                next = nodes.size();
                break;
            }
            nodes.push_back({board.Capture(), next, move});
        }
    }
    solution.StatesSeen = nodes.size();
    return solution;
}
