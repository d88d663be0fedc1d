/*
 * Solves a puzzle level by breadth-first search. A SolverBoard owns a private CPLevel with
 * headless services and lands the block once. Then, for each queued state, it restores that state,
 * plays one whole roll and reports whether the block rests, falls or wins. Resting results are
 * packed into a BoardState string, and each unseen state joins the node list with its parent index
 * and move, so the winning path is rebuilt by walking parents back to node 0. The global DeltaTime
 * is overwritten for each roll and restored before Solve returns.
 */
#include "game/LevelSolver.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "core/FrameValues.h"
#include "game/HeadlessLevelServices.h"
#include "game/PLevel.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Tried in this order at every node, so among winning paths of equal length the first found in
// this order is returned.
constexpr LevelMove kMoves[] = {LevelMove::Left, LevelMove::Right, LevelMove::Up, LevelMove::Down};
// A pass this long ends a roll at once.
constexpr float kWholeRoll = 1.0f;

// The state of the board between rolls: one byte per tile cell (type, wear
// and door), then the block's cell, which block object rolls and the count
// of tiles left.
using BoardState = std::string;

enum class Outcome { Rests, Falls, Wins };

// A level of its own, set to a state, rolled once and read back.
class SolverBoard {
public:
    explicit SolverBoard(const LevelFileData& data) {
        // The raw pointer stays valid because the level keeps the services it is given for as long
        // as the board lives.
        auto services = std::make_unique<HeadlessLevelServices>();
        services_ = services.get();
        level_ = std::make_unique<CPLevel>(std::move(services));
        // Both block objects are bare game objects; Restore switches Block between them by the
        // captured flag.
        level_->BlockModel = new CPGameObject("block");
        level_->CubeModel = new CPGameObject("cube");
        level_->PlaceRecords(data);
        level_->LinkCells();
        // Tile movements queued while building are dropped, so the first roll starts with no tile
        // in motion.
        level_->AnimatingCells.clear();
        // cells_ holds each distinct tile cell once, in record order; Capture and Restore both
        // walk this fixed order, so a state's leading bytes line up with it.
        for (const TileRecord& record : level_->TileRecords) {
            TileCell* const cell = level_->CellAt(record.Position);
            if (std::find(cells_.begin(), cells_.end(), cell) == cells_.end()) {
                cells_.push_back(cell);
            }
        }
        level_->PlatesLeft = static_cast<int32_t>(level_->TileRecords.size()) - 1;
    }

    // The block lands on its start as after the drop-in.
    Outcome Land() {
        level_->Block = level_->BlockModel;
        level_->Block->SetPosition(D3DXVECTOR3(level_->StartX, level_->StartY, CPLevel::kRestHeight));
        level_->Block->UpdateTransform();
        // Beginning and at once completing the drop-in runs the start cell's rules without
        // stepping time.
        level_->BeginDropIn();
        level_->CompleteDropIn();
        return Result();
    }

    Outcome Roll(const BoardState& state, LevelMove move) {
        Restore(state);
        switch (move) {
            case LevelMove::Left:
                // Left rolls towards +x and Right towards -x, Up towards +y and Down towards -y,
                // as the header maps keys to axes.
                level_->StartRollX(1.0f);
                break;
            case LevelMove::Right:
                level_->StartRollX(-1.0f);
                break;
            case LevelMove::Up:
                level_->StartRollY(1.0f);
                break;
            case LevelMove::Down:
                level_->StartRollY(-1.0f);
                break;
        }
        // Setting the global DeltaTime to a whole roll lets the single MoveBlock pass finish the
        // roll; Solve puts the old value back.
        DeltaTime = kWholeRoll;
        level_->MoveBlock();
        // Any drop-in begun by the new cell's rules ends at once here, so Result reads a settled
        // board.
        level_->CompleteDropIn();
        return Result();
    }

    BoardState Capture() const {
        BoardState state;
        for (const TileCell* cell : cells_) {
            // Each cell packs as Type*8 + wear*2 + door, with wear clamped to 0..3; for example
            // type 2, durability 1, door open gives 16 + 2 + 1 = 19.
            state += static_cast<char>(cell->Type * 8 + std::clamp(cell->Durability, 0, 3) * 2 + (cell->DoorOpen != 0));
        }
        int32_t row = 0;
        int32_t column = 0;
        CPLevel::CellIndex(level_->BlockPosition, row, column);
        state += static_cast<char>(row);
        state += static_cast<char>(column);
        state += static_cast<char>(level_->Block == level_->CubeModel);
        // The count is stored as its low two bytes, low first; 300 gives 44 then 1.
        state += static_cast<char>(level_->PlatesLeft & 0xFF);
        state += static_cast<char>(level_->PlatesLeft >> 8 & 0xFF);
        return state;
    }

private:
    Outcome Result() const {
        // A win reported to the services takes precedence over the fall flag.
        if (services_->HasWon()) {
            return Outcome::Wins;
        }
        return level_->Falling ? Outcome::Falls : Outcome::Rests;
    }

    // Inverse of Capture: packed/8 is the type, packed/2%4 the wear and packed%2 the door, so 19
    // gives type 2, wear 1, door open.
    void Restore(const BoardState& state) {
        for (size_t i = 0; i < cells_.size(); ++i) {
            const auto packed = static_cast<uint8_t>(state[i]);
            cells_[i]->Type = packed / 8;
            cells_[i]->Durability = packed / 2 % 4;
            cells_[i]->DoorOpen = packed % 2;
        }
        const size_t at = cells_.size();
        // Row and column bytes become the cell centre, (index - kGridCentre) * kCellSize, with
        // rows on x and columns on y.
        const float x = level_geometry::kCellSize * static_cast<float>(state[at] - level_geometry::kGridCentre);
        const float y = level_geometry::kCellSize * static_cast<float>(state[at + 1] - level_geometry::kGridCentre);
        level_->Block = state[at + 2] != 0 ? level_->CubeModel : level_->BlockModel;
        level_->BlockPosition = D3DXVECTOR3(x, y, CPLevel::kRestHeight);
        plat::gfxx::D3DXMatrixTranslation(&level_->BlockMatrix, x, y, CPLevel::kRestHeight);
        level_->BlockAtRest = true;
        // Motion flags and clocks are cleared so every roll starts from a block at rest, whatever
        // the previous roll left behind.
        level_->Falling = level_->Tumbling = level_->DroppingIn = false;
        level_->MotionClock = level_->MotionAmount = 0.0f;
        // Rebuilt through int16_t, so any count from -32768 to 32767 round-trips, including -1 for
        // a level with no tiles.
        level_->PlatesLeft = static_cast<int16_t>(static_cast<uint8_t>(state[at + 3]) |
                                                  static_cast<uint8_t>(state[at + 4]) << 8);
        level_->AnimatingCells.clear();
        // Clearing the won flag keeps a win from an earlier roll out of this roll's Result.
        services_->ClearWon();
    }

    HeadlessLevelServices* services_ = nullptr;
    std::unique_ptr<CPLevel> level_;
    std::vector<TileCell*> cells_;
};

// One queued state, the index of the node it was reached from and the roll that reached it.
struct SearchNode {
    BoardState state;
    size_t parent;
    LevelMove move;
};

// Collects moves from the last node back towards node 0, which adds none, then reverses; with
// final Up and chain 3 -> 1 -> 0 it yields move1, move3, Up.
std::vector<LevelMove> MovesTo(const std::vector<SearchNode>& nodes, size_t last, LevelMove final) {
    std::vector<LevelMove> moves{final};
    for (size_t i = last; i != 0; i = nodes[i].parent) {
        moves.push_back(nodes[i].move);
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
}

}  // namespace

// The empty string is returned only for a value outside the enum.
const char* LevelMoveKey(LevelMove move) {
    switch (move) {
        case LevelMove::Left:
            return "Left";
        case LevelMove::Right:
            return "Right";
        case LevelMove::Up:
            return "Up";
        case LevelMove::Down:
            return "Down";
    }
    return "";
}

LevelSolution LevelSolver::Solve(const LevelFileData& data) const {
    // Saved because SolverBoard::Roll overwrites the global; it is written back on both return
    // paths.
    const float deltaTime = DeltaTime;
    LevelSolution solution;
    SolverBoard board(data);
    const Outcome landing = board.Land();
    solution.Solved = landing == Outcome::Wins;
    // A winning landing is solved with no moves and a falling one cannot be solved; either way no
    // search runs.
    if (landing != Outcome::Rests) {
        DeltaTime = deltaTime;
        return solution;
    }
    // Node 0 is the landed board; its parent and move are never read, since MovesTo stops at index
    // 0.
    std::vector<SearchNode> nodes{{board.Capture(), 0, LevelMove::Left}};
    std::unordered_map<BoardState, size_t> seen{{nodes[0].state, 0}};
    // The node list doubles as the queue; walking it in insertion order expands states by
    // increasing roll count, so the first win found is a shortest one.
    for (size_t next = 0; next < nodes.size() && !solution.Solved; ++next) {
        for (const LevelMove move : kMoves) {
            const Outcome outcome = board.Roll(nodes[next].state, move);
            if (outcome == Outcome::Wins) {
                solution.Solved = true;
                solution.Moves = MovesTo(nodes, next, move);
                break;
            }
            // emplace fails for a state already seen, so each state is queued at most once; boards
            // where the block falls are never recorded.
            if (outcome == Outcome::Falls || !seen.emplace(board.Capture(), nodes.size()).second) {
                continue;
            }
            // The limit is checked only for new states; moving next to the end makes the outer
            // loop stop after the break.
            if (nodes.size() >= stateLimit_) {
                solution.GaveUp = true;
                next = nodes.size();
                break;
            }
            nodes.push_back({board.Capture(), next, move});
        }
    }
    // Counts queued states including the root, not every roll tried.
    solution.StatesSeen = nodes.size();
    DeltaTime = deltaTime;
    return solution;
}
