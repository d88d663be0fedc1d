/*
 * Plays a puzzle level with no game around it so a solver can test rolls. The constructor builds a
 * CPLevel on headless services, places the file's records, links the cells, and lists each
 * distinct tile cell once in first-seen order. Capture packs those cells, the block's cell, which
 * model rolls and the plates left into a byte string. Restore unpacks it, so Roll can replay any
 * move from any saved state in one whole-length pass. RollInPasses, Settle and Pass instead step
 * the board as it stands at the game's rate. Every path writes the global DeltaTime, which the
 * destructor puts back.
 */
#include "game/puzzle/SolverBoard.h"

#include <algorithm>

#include "core/FrameValues.h"
#include "game/puzzle/HeadlessLevelServices.h"
#include "game/puzzle/PLevel.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// A pass this long ends a roll at once.
constexpr float kWholeRoll = 1.0f;
// The game's pass at sixty frames a second.
constexpr float kGamePass = 1.0f / 60.0f;

}  // namespace

// The global DeltaTime is saved here because Roll and Pass overwrite it.
SolverBoard::SolverBoard(const LevelFileData& data) : deltaTime_(DeltaTime) {
    auto services = std::make_unique<HeadlessLevelServices>();
    // The level owns the services; this raw pointer is kept only to read and clear the win.
    services_ = services.get();
    level_ = std::make_unique<CPLevel>(std::move(services));
    level_->BlockModel = new CPGameObject("block");
    level_->CubeModel = new CPGameObject("cube");
    level_->PlaceRecords(data);
    level_->LinkCells();
    // The tiles are staged before the drop-in lands.
    level_->AnimatingCells.clear();
    for (const TileRecord& record : level_->TileRecords) {
        TileCell* const cell = level_->CellAt(record.Position);
        // The list is deduplicated in record order, and Capture and Restore rely on that same
        // order.
        if (std::find(cells_.begin(), cells_.end(), cell) == cells_.end()) {
            cells_.push_back(cell);
        }
    }
    level_->PlatesLeft = static_cast<int32_t>(level_->TileRecords.size()) - 1;
}

// Restores the frame time this board overwrote.
SolverBoard::~SolverBoard() { DeltaTime = deltaTime_; }

RollOutcome SolverBoard::Land() {
    level_->Block = level_->BlockModel;
    level_->Block->SetPosition(D3DXVECTOR3(level_->StartX, level_->StartY, CPLevel::kRestHeight));
    level_->Block->UpdateTransform();
    // The drop-in is begun and completed at once, with the block already resting on its start.
    level_->BeginDropIn();
    level_->CompleteDropIn();
    return Result();
}

RollOutcome SolverBoard::Roll(const BoardState& state, LevelMove move) {
    Restore(state);
    StartRoll(move);
    // A pass of 1.0 lets one MoveBlock carry the roll to its end.
    DeltaTime = kWholeRoll;
    level_->MoveBlock();
    level_->CompleteDropIn();
    return Result();
}

BoardState SolverBoard::Capture() const {
    BoardState state;
    for (const TileCell* cell : cells_) {
        // Each cell packs into one byte as type*8 + wear*2 + door. Type 2, wear 3 and an open door
        // give 16 + 6 + 1 = 23.
        state += static_cast<char>(cell->Type * 8 + std::clamp(cell->Durability, 0, 3) * 2 + (cell->DoorOpen != 0));
    }
    int32_t row = 0;
    int32_t column = 0;
    CPLevel::CellIndex(level_->BlockPosition, row, column);
    state += static_cast<char>(row);
    state += static_cast<char>(column);
    state += static_cast<char>(level_->Block == level_->CubeModel);
    // PlatesLeft is stored low byte first, so 300 becomes 44 then 1.
    state += static_cast<char>(level_->PlatesLeft & 0xFF);
    state += static_cast<char>(level_->PlatesLeft >> 8 & 0xFF);
    return state;
}

RollOutcome SolverBoard::RollInPasses(LevelMove move) {
    // Waits out any drop-in before the roll starts.
    while (level_->DroppingIn) {
        Pass();
    }
    StartRoll(move);
    while (!level_->BlockAtRest) {
        Pass();
    }
    return Result();
}

void SolverBoard::Settle() {
    while (level_->DroppingIn || !level_->AnimatingCells.empty()) {
        Pass();
    }
}

RollOutcome SolverBoard::Result() const {
    // A win outranks a fall, and a fall outranks resting.
    if (services_->HasWon()) {
        return RollOutcome::Wins;
    }
    return level_->Falling ? RollOutcome::Falls : RollOutcome::Rests;
}

void SolverBoard::Restore(const BoardState& state) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        const auto packed = static_cast<uint8_t>(state[i]);
        cells_[i]->Type = packed / 8;
        // Unpacking 23 gives 23/8 = 2, then 11 % 4 = 3, then 23 % 2 = 1.
        cells_[i]->Durability = packed / 2 % 4;
        cells_[i]->DoorOpen = packed % 2;
    }
    const size_t at = cells_.size();
    // The row byte gives x and the column byte gives y, each counted in cells from the grid
    // centre.
    const float x = level_geometry::kCellSize * static_cast<float>(state[at] - level_geometry::kGridCentre);
    const float y = level_geometry::kCellSize * static_cast<float>(state[at + 1] - level_geometry::kGridCentre);
    level_->Block = state[at + 2] != 0 ? level_->CubeModel : level_->BlockModel;
    level_->BlockPosition = D3DXVECTOR3(x, y, CPLevel::kRestHeight);
    plat::gfxx::D3DXMatrixTranslation(&level_->BlockMatrix, x, y, CPLevel::kRestHeight);
    level_->BlockAtRest = true;
    // All motion is cleared, so the board starts the roll with the block at rest.
    level_->Falling = level_->Tumbling = level_->DroppingIn = false;
    level_->MotionClock = level_->MotionAmount = 0.0f;
    level_->PlatesLeft =
        static_cast<int16_t>(static_cast<uint8_t>(state[at + 3]) | static_cast<uint8_t>(state[at + 4]) << 8);
    level_->AnimatingCells.clear();
    // The win is cleared so Result reports only the roll that follows.
    services_->ClearWon();
}

void SolverBoard::StartRoll(LevelMove move) {
    switch (move) {
        case LevelMove::Left:
            // Left rolls toward +x and Right toward -x; Up rolls +y and Down -y.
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
}

// The block moves before the tiles, as in the level's own pass.
void SolverBoard::Pass() {
    DeltaTime = kGamePass;
    level_->MoveBlock();
    level_->AnimateCells();
}

// Stops at the first roll that does not leave the block resting. With no moves, the landing's own
// outcome decides.
bool SolutionWins(const LevelFileData& data, const std::vector<LevelMove>& moves) {
    SolverBoard board(data);
    RollOutcome outcome = board.Land();
    for (const LevelMove move : moves) {
        if (outcome != RollOutcome::Rests) {
            break;
        }
        outcome = board.Roll(board.Capture(), move);
    }
    return outcome == RollOutcome::Wins;
}
