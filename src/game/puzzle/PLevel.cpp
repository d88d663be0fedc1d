/*
 * Runs the rolling-block puzzle of a level. It builds tile cells from level text, moves the block
 * through rolls, drop-ins and falls, applies the rule of the tile the block comes to rest on, and
 * animates tiles. The constructor makes this the global level and begins staging, and the
 * destructor undoes both. On each pass, MoveBlock advances one motion from the shared MotionClock
 * and MotionAmount. The end of a roll wears the tile left behind and then checks the tile landed
 * on. Rules queue cells in AnimatingCells, which AnimateCells steps and empties, and it also
 * raises dipped plates.
 */
#include "game/puzzle/PLevel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"
#include "game/puzzle/EngineLevelServices.h"
#include "platform/Random.h"
#include "scene/PPhysics.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Points at the most recently constructed level; GetLevel returns it.
CPLevel* g_Level = nullptr;

constexpr float kPi = 3.1415927f;

// Rates of the motions: (rate * seconds)^2 is the angle turned or the
// distance moved since the motion began.
constexpr float kRollRate = 4.712389f;
// A drop-in at rate 3 has moved (3t)^2: 0.09 units after 0.1 s and 0.36 after 0.2 s, so the second
// pass moves 0.27.
constexpr float kDropInRate = 3.0f;
constexpr float kFallRate = 5.0f;

// The height above the exit at which the second block object reappears before it drops in.
constexpr float kTeleportHeight = 21.0f;
constexpr float kPlateDip = 0.2f;
constexpr float kDipRiseRate = 0.5f;
// Seconds over which the tiles leave one after another after a fall.
constexpr float kCollapseSpread = 0.5f;
constexpr float kTileSpeed = 40.0f;
// The AnimClock value at which a tile stops; at kTileSpeed this means 40 units of travel in all.
constexpr float kMovementEnd = 1.0f;
constexpr int kBurstSize = 20;

// Burst accelerations: kSinking pulls sparks along -z, and kFloating gives them none.
const D3DXVECTOR3 kSinking(0.0f, 0.0f, -1.0f);
const D3DXVECTOR3 kFloating(0.0f, 0.0f, 0.0f);

// What a tile type name builds.
struct TileKind {
    const char* name;
    TileType type;
    int32_t durability;
    // A pointer to the CPLevel member that holds the model this kind copies; all four door kinds
    // share DoorModel.
    CPRefPtr<CPGameObject> CPLevel::*source;
    // Whether the built object is added to the world with kWorldOrderKey.
    bool entersWorld;
};

// FindTileKind searches this table in order with exact, case-sensitive name comparisons.
constexpr TileKind kTileKinds[] = {
    {"plate", TilePlate, 1, &CPLevel::PlateModel, false},
    {"teleexit", TileTeleExit, 1, &CPLevel::TeleExitModel, false},
    {"teleenter", TileTeleEnter, 1, &CPLevel::TeleEnterModel, true},
    {"weak", TileWeak, 1, &CPLevel::WeakModel, false},
    {"strong", TileStrong, 2, &CPLevel::StrongModel, false},
    {"finish", TileFinish, 1, &CPLevel::FinishModel, true},
    {"ring", TileRing, 1, &CPLevel::RingModel, false},
    {"ringdouble", TileRingDouble, 1, &CPLevel::RingDoubleModel, false},
    {"ringoff", TileRingOff, 1, &CPLevel::RingOffModel, false},
    {"doorxminus", TileDoorXMinus, 1, &CPLevel::DoorModel, false},
    {"doorxplus", TileDoorXPlus, 1, &CPLevel::DoorModel, false},
    {"dooryminus", TileDoorYMinus, 1, &CPLevel::DoorModel, false},
    {"dooryplus", TileDoorYPlus, 1, &CPLevel::DoorModel, false},
};

const TileKind* FindTileKind(const std::string& name) {
    for (const TileKind& kind : kTileKinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

// How a door stands on the board; the direction in its name is only for
// the eye.
float DoorTurn(int32_t type) {
    // TileDoorXMinus takes the default, no turn; the others turn by a half or a quarter turn about
    // z.
    switch (type) {
    case TileDoorXPlus:
        return kPi;
    case TileDoorYMinus:
        return kPi / 2.0f;
    case TileDoorYPlus:
        return -kPi / 2.0f;
    default:
        return 0.0f;
    }
}

D3DXQUATERNION TurnAboutZ(float angle) {
    const D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION turn;
    plat::gfxx::D3DXQuaternionRotationAxis(&turn, &axis, angle);
    return turn;
}

// "name[,param1[,param2]]"; missing parameters are 0.
struct TileText {
    std::string name;
    int32_t param1 = 0;
    int32_t param2 = 0;
};

TileText ParseTileText(const std::string& text) {
    CPTokenizer tokenizer(text, ",", true);
    TileText tile;
    std::string token;
    if (tokenizer.NextToken(token)) {
        tile.name = token;
    }
    if (tokenizer.NextToken(token)) {
        // "doorxplus,3,1" gives name doorxplus, param1 3 and param2 1.
        tile.param1 = TextToInt(token);
        if (tokenizer.NextToken(token)) {
            tile.param2 = TextToInt(token);
        }
    }
    return tile;
}

// The type the rules see: a closed door is no tile.
int32_t EffectiveType(const TileCell* cell) {
    // A null cell (off the grid) and a shut door both read as empty, so the block falls through
    // either.
    if (cell == nullptr || (IsDoorTile(cell->Type) && cell->DoorOpen == 0)) {
        return TileEmpty;
    }
    return cell->Type;
}

}  // namespace

CPLevel* GetLevel() { return g_Level; }

CPLevel::CPLevel() : CPLevel(std::make_unique<EngineLevelServices>()) {}

CPLevel::CPLevel(std::unique_ptr<LevelServices> services) : services_(std::move(services)) {
    g_Level = this;
    BeginStaging();
}

CPLevel::~CPLevel() {
    LeaveWeaponsWorld();
    StopVehicles();
    // What the level handed the physics service (its ground, the bodies of
    // its objects) goes with it, whether or not a simulator was ever made.
    if (CPPhysics* const physics = GetPhysics()) {
        physics->Teardown();
    }
    EndStaging();
    if (g_Level == this) {
        g_Level = nullptr;
    }
}

// x picks the row and y the column; the result is true only when both lie on the grid.
bool CPLevel::CellIndex(const D3DXVECTOR3& position, int32_t& row, int32_t& column) {
    return level_geometry::GridIndex(position.x, row) && level_geometry::GridIndex(position.y, column);
}

TileCell* CPLevel::CellAt(const D3DXVECTOR3& position) {
    int32_t row = 0;
    int32_t column = 0;
    // Null when the position is off the grid; EffectiveType treats that as empty.
    return CellIndex(position, row, column) ? &Cells[row][column] : nullptr;
}

TileCell* CPLevel::LinkedCell(const CellLink& link) {
    const auto inGrid = [](int32_t index) { return index >= 0 && index < level_geometry::kGridSize; };
    // A link with either index outside the grid gives null, and callers skip it.
    return inGrid(link.Row) && inGrid(link.Column) ? &Cells[link.Row][link.Column] : nullptr;
}

// Tiles

int32_t CPLevel::AddTile(const D3DXVECTOR3& position, const std::string& text) {
    int32_t row = 0;
    int32_t column = 0;
    // An off-board tile is logged and skipped, leaving the grid and bounds unchanged.
    if (!CellIndex(position, row, column)) {
        LogMessage(GetLogStream(), 0, "Tile \"%s\" at (%g, %g) lies outside the board and is left out", text.c_str(),
                   position.x, position.y);
        return TileEmpty;
    }
    WidenBounds(position);
    TileCell& cell = Cells[row][column];
    // The reset comes before the build, so a reused cell does not keep its old links, door state
    // or wear.
    ResetCell(cell, position);
    const TileText tile = ParseTileText(text);
    cell.Param1 = tile.param1;
    cell.Param2 = tile.param2;
    BuildModel(cell, tile.name);
    if (IsDoorTile(cell.Type)) {
        if (tile.param2 != 0 && tile.param2 != 1) {
            LogMessage(GetLogStream(), 0, "Door \"%s\": opening state %d is taken as open", text.c_str(), tile.param2);
        }
        // The turn is set before the position and UpdateTransform, so the placed transform
        // includes it.
        cell.Model->SetRotation(TurnAboutZ(DoorTurn(cell.Type)));
    }
    cell.Model->SetPosition(D3DXVECTOR3(position.x, position.y, 0.0f));
    cell.Model->UpdateTransform();
    if (IsDoorTile(cell.Type)) {
        // This runs after placement because ShowDoorState keeps the placed position, turn and
        // matrix.
        ShowDoorState(cell);
    }
    return cell.Type;
}

void CPLevel::WidenBounds(const D3DXVECTOR3& position) {
    const auto widen = [](float& bound, float value, const auto& pick) {
        // kNoBound marks a bound that is not yet set, so the first tile sets all four. Tiles at x
        // 2 and then -4 give TileMinX -4 and TileMaxX 2.
        bound = bound == kNoBound ? value : pick(bound, value);
    };
    const auto larger = [](float a, float b) { return std::max(a, b); };
    const auto smaller = [](float a, float b) { return std::min(a, b); };
    widen(TileMaxX, position.x, larger);
    widen(TileMaxY, position.y, larger);
    widen(TileMinX, position.x, smaller);
    widen(TileMinY, position.y, smaller);
}

void CPLevel::ResetCell(TileCell& cell, const D3DXVECTOR3& position) {
    cell.AnimClock = 0.0f;
    cell.DoorOpen = 0;
    cell.Position = position;
    cell.Param1 = 0;
    cell.Param2 = 0;
    cell.Links.fill(CellLink{});
    // This stays 1 until BuildModel sets the kind's value, and an unknown kind keeps it.
    cell.Durability = 1;
}

// A fresh object named after the type, shaped like the type's source model;
// an unknown name keeps the cell's type and a bare object.
void CPLevel::BuildModel(TileCell& cell, const std::string& typeName) {
    RemoveModel(cell);
    // The old model leaves the world first, and a new object is made even for an unknown name, so
    // every built cell has a Model.
    cell.Model = new CPGameObject(typeName);
    const TileKind* const kind = FindTileKind(typeName);
    if (kind == nullptr) {
        LogMessage(GetLogStream(), 0, "Tile type \"%s\" is unknown", typeName.c_str());
        return;
    }
    cell.Type = kind->type;
    cell.Durability = kind->durability;
    // When the source model is not loaded, the object stays bare but still takes the kind's type
    // and durability.
    if (const CPRefPtr<CPGameObject>& source = this->*(kind->source)) {
        cell.Model->CopyFrom(source);
    }
    if (kind->type == TileFinish) {
        // A later finish tile replaces an earlier one here, so WinRule removes only the last
        // finish built.
        FinishCell = &cell;
    }
    if (kind->entersWorld) {
        cell.Model->Add(kWorldOrderKey);
    }
}

// Block motion

void CPLevel::StartRollX(float direction) {
    // Rolling along x turns about the y axis, pivoting on the bottom edge at half the block's size
    // along x; the sign of direction picks the side.
    StartRoll(D3DXVECTOR3(0.0f, direction, 0.0f), D3DXVECTOR3(direction * BlockHalfSize.x, 0.0f, -BlockHalfSize.z));
}

void CPLevel::StartRollY(float direction) {
    StartRoll(D3DXVECTOR3(direction, 0.0f, 0.0f), D3DXVECTOR3(0.0f, direction * BlockHalfSize.y, -BlockHalfSize.z));
}

// Turns about the bottom edge on the side rolled towards.
void CPLevel::StartRoll(const D3DXVECTOR3& axis, const D3DXVECTOR3& pivotOffset) {
    // Ignored while falling, dropping in or mid-roll, so rolls never overlap.
    if (Falling || DroppingIn || !BlockAtRest) {
        return;
    }
    // These fix the roll's start: RollPass turns from them afresh on each pass, and the end of the
    // roll wears the tile at PreviousPosition.
    PreviousPosition = BlockPosition;
    RollStartMatrix = BlockMatrix;
    BlockAtRest = false;
    MotionAmount = 0.0f;
    MotionClock = 0.0f;
    RollAxis = axis;
    Pivot = BlockPosition + pivotOffset;
    ArrowClickUp = ArrowClickDown = ArrowClickLeft = ArrowClickRight = false;
    ArrowHoverUp = ArrowHoverDown = ArrowHoverLeft = ArrowHoverRight = false;
}

void CPLevel::MoveBlock() {
    // At most one motion runs per pass: a drop-in comes before a fall, and a resting block does
    // nothing.
    if (DroppingIn) {
        DropInPass();
    } else if (Falling) {
        FallPass();
    } else if (!BlockAtRest) {
        RollPass();
    }
}

float CPLevel::AdvanceMotion(float rate) {
    MotionClock += DeltaTime;
    // The motion follows (rate * t)^2, and the result is the growth since the last pass. At rate 5
    // with 0.1-second passes the amounts are 0.25, 1.0 and 2.25, so the steps are 0.25, 0.75 and
    // 1.25 and a fall speeds up.
    const float root = rate * MotionClock;
    const float amount = root * root;
    const float step = amount - MotionAmount;
    MotionAmount = amount;
    return step;
}

void CPLevel::DropInPass() {
    const float step = AdvanceMotion(kDropInRate);
    // The drop ends on the pass that would reach the rest height, and EndDropIn sets that height
    // exactly instead of moving the last step.
    if (BlockPosition.z - step > kRestHeight) {
        ApplyMotion(level_geometry::Drop(step));
        return;
    }
    EndDropIn();
}

void CPLevel::FallPass() {
    const float step = AdvanceMotion(kFallRate);
    // FallPass never ends a fall; it runs until something else clears Falling.
    ApplyMotion(Tumbling ? level_geometry::TumbleStep(BlockPosition, RollAxis, step) : level_geometry::Drop(step));
}

// The pose is the roll's start turned by the whole angle so far, so passes
// add no error; the last pass turns by an exact quarter.
void CPLevel::RollPass() {
    AdvanceMotion(kRollRate);
    // The roll ends on the pass where the angle reaches a quarter turn, and clamping keeps the
    // final pose exact.
    const bool ends = MotionAmount >= level_geometry::kQuarterTurn;
    if (ends) {
        MotionAmount = level_geometry::kQuarterTurn;
        BlockAtRest = true;
    }
    const D3DXMATRIX turn = level_geometry::RollTurn(Pivot, RollAxis, MotionAmount);
    BlockMatrix = RollStartMatrix * turn;
    // The centre is the roll's start centre turned by the same pivot transform.
    plat::gfxx::D3DXVec3TransformCoord(&BlockPosition, &PreviousPosition, &turn);
    PlaceBlockObject();
    if (ends) {
        // The tile left behind is worn before the rules check the tile landed on, and the move
        // count rises only when a roll ends.
        StepCell(PreviousPosition);
        CheckBlockCells();
        ++Moves;
    }
}

void CPLevel::ApplyMotion(const D3DXMATRIX& motion) {
    plat::gfxx::D3DXVec3TransformCoord(&BlockPosition, &BlockPosition, &motion);
    // The new motion is applied after the existing pose.
    BlockMatrix = BlockMatrix * motion;
    PlaceBlockObject();
}

void CPLevel::PlaceBlockObject() {
    if (Block) {
        Block->UpdateBounds(BlockMatrix);
    }
}

void CPLevel::BeginDropIn() {
    DroppingIn = true;
    // Set so the block counts as resting once the drop ends; meanwhile DroppingIn still holds off
    // StartRoll.
    BlockAtRest = true;
    Falling = false;
    MotionClock = 0.0f;
    MotionAmount = 0.0f;
    // Equal half sizes on all three axes, so the block drops in as a cube.
    BlockHalfSize = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    if (Block) {
        // Without a Block, the earlier position and matrix are kept.
        BlockPosition = Block->GetPosition();
        BlockMatrix = Block->GetWorldMatrix();
    }
}

void CPLevel::CompleteDropIn() {
    // Lets a caller finish a drop-in at once, and does nothing when none is running.
    if (DroppingIn) {
        EndDropIn();
    }
}

// The block's object has its origin at its centre, so the centre and the
// matrix's translation both come to rest at exactly the rest height.
void CPLevel::EndDropIn() {
    DroppingIn = false;
    BlockPosition.z = kRestHeight;
    BlockMatrix._43 = kRestHeight;
    PlaceBlockObject();
    if (Block) {
        Block->Remove();
    }
    // The landing cell's rule runs as after a roll, but with no wear and no move counted.
    CheckBlockCells();
}

// Cell rules

void CPLevel::CheckBlockCells() {
    TileCell* const cell = CellAt(BlockPosition);
    const int32_t type = EffectiveType(cell);
    // Empty, off-grid, shut-door and worn-out cells all make the block fall, and the chain runs at
    // most one rule.
    if (type == TileEmpty || cell->Durability <= 0) {
        FallRule();
    } else if (type == TileRing) {
        RingRule(*cell, false);
    } else if (type == TileRingOff) {
        RingRule(*cell, true);
    } else if (type == TileFinish && PlatesLeft == 0) {
        WinRule();
    } else if (type == TileTeleEnter && Block && Block == BlockModel) {
        TeleportRule(*cell);
    } else if (type == TilePlate) {
        DipRule(*cell);
    }
    // No landing sound once a fall has begun, which includes a win.
    if (!Falling) {
        LandingSound(type);
    }
}

void CPLevel::LandingSound(int32_t type) {
    if (IsDoorTile(type)) {
        services_->PlaySound("metal");
    } else if (type == TileWeak) {
        services_->PlaySound("weak");
    } else {
        services_->PlaySound("step1");
    }
}

void CPLevel::StartFall(bool tumbling) {
    Falling = true;
    Tumbling = tumbling;
    MotionAmount = 0.0f;
    MotionClock = 0.0f;
}

// The block tumbles away, the lid closes, and every tile leaves the board
// in grid order within half a second.
void CPLevel::FallRule() {
    StartFall(true);
    LidOpen = false;
    Fallen = true;
    services_->PlaySound("box_close");
    services_->PlaySound("drop");
    services_->SendCommand("game_interface", "again", "1");
    // Tiles leave staggered by 0.5 s divided by the number of tile records: 10 records give 0.05
    // s, so the fourth tile counted starts at -0.15.
    const float spacing = TileRecords.empty() ? 0.0f : kCollapseSpread / static_cast<float>(TileRecords.size());
    int32_t k = 0;
    for (auto& row : Cells) {
        for (TileCell& cell : row) {
            if (cell.Type != TileEmpty) {
                cell.AnimDirection = 1.0f;
                // A negative clock is a delay, because AnimateCell gives no movement until the
                // clock passes 0.
                cell.AnimClock = -(static_cast<float>(k) * spacing);
                AddAnimatingCell(&cell);
                ++k;
            }
        }
    }
}

// A ring switches each linked door that is not moving; a ringoff only closes
// the open ones.
void CPLevel::RingRule(const TileCell& ring, bool closeOnly) {
    for (const CellLink& link : ring.Links) {
        TileCell* const door = LinkedCell(link);
        // Missing links and doors already listed are skipped, and a ringoff also skips shut doors,
        // so it can only close.
        if (door == nullptr || IsAnimating(door) || (closeOnly && door->DoorOpen == 0)) {
            continue;
        }
        // Listing the door keeps other rings from switching it while it stays listed.
        AddAnimatingCell(door);
        door->DoorOpen = door->DoorOpen == 0 ? 1 : 0;
        ShowDoorState(*door);
    }
    // These sounds play even when no door switched.
    services_->PlaySound("ring");
    services_->PlaySound("door");
}

// The block sinks straight through the finish.
void CPLevel::WinRule() {
    StartFall(false);
    services_->SendCommand("game_interface", "complete", "1");
    services_->PlaySound("tada");
    PlayClockRunning = false;
    services_->PlaySound("finish");
    // FinishCell is null when no finish tile was built.
    if (FinishCell != nullptr) {
        RemoveModel(*FinishCell);
    }
}

// The entry is used up and the second block object drops onto the exit,
// which becomes a teleexit. An entry without an exit is an ordinary tile.
void CPLevel::TeleportRule(TileCell& entry) {
    TileCell* const exit = LinkedCell(entry.Links[0]);
    // Without an exit or the second block object, the entry is only logged and acts as an ordinary
    // tile.
    if (exit == nullptr || !CubeModel) {
        LogMessage(GetLogStream(), 0, "Teleport entry at (%g, %g) has no exit", entry.Position.x, entry.Position.y);
        return;
    }
    entry.AnimDirection = -1.0f;
    CubeModel->SetPosition(D3DXVECTOR3(exit->Position.x, exit->Position.y, kTeleportHeight));
    CubeModel->UpdateTransform();
    exit->AnimDirection = -1.0f;
    exit->Type = TileTeleExit;
    CubeModel->SetVisible(true);
    if (BlockModel) {
        BlockModel->SetVisible(false);
    }
    // Block now points at the second object, so BeginDropIn reads its raised position, and later
    // checks find Block != BlockModel.
    Block = CubeModel;
    BeginDropIn();
    Block->Add(kWorldOrderKey);
    // The entry is worn out, removed, and counted against PlatesLeft like a used-up tile.
    entry.Durability -= 1;
    RemoveModel(entry);
    PlatesLeft -= 1;
    Burst("star", entry.Position, kSinking);
    services_->PlaySound("ring");
    services_->PlaySound("teleenter");
}

void CPLevel::DipRule(TileCell& plate) {
    plate.Sink = kPlateDip;
    // The plate sinks at once; AnimateCells raises it back.
    PlaceAtDepth(plate);
}

void CPLevel::RemoveModel(TileCell& cell) {
    if (cell.Model) {
        cell.Model->Remove();
    }
}

bool CPLevel::AddAnimatingCell(TileCell* cell) {
    // A cell already listed is refused, so each cell is listed at most once.
    if (IsAnimating(cell)) {
        return false;
    }
    AnimatingCells.push_back(cell);
    return true;
}

bool CPLevel::IsAnimating(const TileCell* cell) const {
    return std::find(AnimatingCells.begin(), AnimatingCells.end(), cell) != AnimatingCells.end();
}

// Sparks flying from a point in random directions at 0.5 to 6 units a
// second; the draws are a, b, then r for each particle.
void CPLevel::Burst(const std::string& name, const D3DXVECTOR3& point, const D3DXVECTOR3& acceleration) {
    // A whole-degree angle from 0 to 359, in radians.
    const auto randomAngle = [] { return static_cast<float>(plat::Rand() % 360) * kPi / 180.0f; };
    for (int i = 0; i < kBurstSize; ++i) {
        const float a = randomAngle();
        const float b = randomAngle();
        const float r = 0.5f + 5.5f * static_cast<float>(plat::Rand()) * (1.0f / static_cast<float>(plat::kRandMax));
        LevelParticleSpawn particle;
        particle.Name = name;
        particle.Position = point;
        // a is the heading about z and b the angle from +z, so each velocity has length r and may
        // point any way.
        particle.Velocity = D3DXVECTOR3(r * std::sin(b) * std::cos(a), r * std::sin(b) * std::sin(a), r * std::cos(b));
        particle.Acceleration = acceleration;
        services_->SpawnParticle(particle);
    }
}

// Tile wear

void CPLevel::StepCell(const D3DXVECTOR3& position) {
    TileCell* const cell = CellAt(position);
    // Finish tiles, worn-out tiles, off-grid positions and cells without a model take no wear.
    if (cell == nullptr || cell->Type == TileFinish || cell->Durability <= 0 || !cell->Model) {
        return;
    }
    cell->Durability -= 1;
    // A strong tile goes from 2 to 1 and turns into a plate look; a tile at 1 goes to 0 and is
    // used up.
    if (cell->Durability == 1) {
        WearToPlate(*cell);
    } else if (cell->Durability == 0) {
        UseUp(*cell);
    }
}

// A strong tile after its first visit looks like a plate, where it stood.
void CPLevel::WearToPlate(TileCell& cell) {
    // The placement is read before CopyFrom and restored after it, so the tile stays where it
    // stood.
    const D3DXMATRIX placement = cell.Model->GetWorldMatrix();
    if (PlateModel) {
        cell.Model->CopyFrom(PlateModel);
    }
    cell.Model->UpdateBounds(placement);
    Burst("star5", cell.Position, kSinking);
}

// The look changes where the door stands, turn and all.
void CPLevel::ShowDoorState(TileCell& door) {
    // When the needed look is missing, the door keeps its current look.
    const CPRefPtr<CPGameObject>& look = door.DoorOpen != 0 ? DoorModel : DoorShutModel;
    if (!look || !door.Model) {
        return;
    }
    // Position, turn and matrix are saved before CopyFrom and restored after it, so the door stays
    // placed as built.
    const D3DXVECTOR3 position = door.Model->GetPosition();
    const D3DXQUATERNION turn = door.Model->GetRotation();
    const D3DXMATRIX placement = door.Model->GetWorldMatrix();
    door.Model->CopyFrom(look);
    door.Model->SetPosition(position);
    door.Model->SetRotation(turn);
    door.Model->UpdateBounds(placement);
}

void CPLevel::UseUp(TileCell& cell) {
    // Each used-up tile lowers PlatesLeft, which must reach 0 before the finish wins.
    PlatesLeft -= 1;
    RemoveModel(cell);
    // The spark name cycles through seven variants by level number: level 9 uses star3_3.
    Burst("star3_" + std::to_string(LevelNumber % 7 + 1), cell.Position, kFloating);
}

// Tile movement

void CPLevel::AnimateCells() {
    const float dt = DeltaTime;
    for (size_t i = 0; i < AnimatingCells.size();) {
        TileCell& cell = *AnimatingCells[i];
        if (AnimateCell(cell, dt)) {
            // A finished cell's clock returns to 0, ready for its next movement.
            cell.AnimClock = 0.0f;
            // After an erase, i already indexes the next cell, so it advances only when nothing
            // was removed.
            AnimatingCells.erase(AnimatingCells.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Every dipped cell rises on each pass, whether or not it is listed.
    for (auto& row : Cells) {
        for (TileCell& cell : row) {
            if (cell.Sink > 0.0f) {
                RaiseDip(cell, dt);
            }
        }
    }
}

// A tile moves at 40 units a second while its clock runs from 0 to 1; one
// coming down is then set exactly onto the board.
bool CPLevel::AnimateCell(TileCell& cell, float dt) {
    cell.AnimClock += dt;
    float step = dt;
    if (cell.AnimClock >= kMovementEnd) {
        // The pass that crosses 1 moves only the part before 1: a clock of 0.95 plus 0.1 gives
        // 1.05, so the step is 0.05, which is 2 units at 40 a second.
        step = dt - (cell.AnimClock - kMovementEnd);
        if (cell.AnimDirection < 0.0f) {
            // A tile coming down is then marked with clock -1, which makes the step 0 below and
            // lets MoveTile set it onto the board at z 0.
            cell.AnimClock = -1.0f;
        }
    }
    // A negative clock, from a staggered start or the landing mark, gives no movement this pass.
    if (cell.AnimClock < 0.0f) {
        step = 0.0f;
    }
    if (cell.Model) {
        MoveTile(cell, step);
    }
    const bool landed = cell.AnimDirection < 0.0f && cell.AnimClock < 0.0f;
    const bool lifted = cell.AnimDirection > 0.0f && cell.AnimClock >= kMovementEnd;
    // A tile without a direction would never finish; it leaves at once.
    return landed || lifted || cell.AnimDirection == 0.0f;
}

void CPLevel::MoveTile(TileCell& cell, float step) {
    const D3DXMATRIX& world = cell.Model->GetWorldMatrix();
    // Only the exact mark -1 sets the tile onto the board. A FallRule delay has direction +1, so
    // it takes the other branch and moves by 0.
    if (cell.AnimDirection < 0.0f && cell.AnimClock == -1.0f) {
        const D3DXVECTOR3 position = level_geometry::MatrixPosition(world);
        cell.Model->SetPosition(D3DXVECTOR3(position.x, position.y, 0.0f));
        cell.Model->UpdateTransform();
    } else {
        D3DXMATRIX lift;
        // A positive direction lifts and a negative one lowers, at 40 units a second times the
        // step.
        plat::gfxx::D3DXMatrixTranslation(&lift, 0.0f, 0.0f, kTileSpeed * step * cell.AnimDirection);
        cell.Model->UpdateBounds(world * lift);
    }
}

void CPLevel::RaiseDip(TileCell& cell, float dt) {
    // Clamped at 0 so a dip never rises above the board: 0.2 becomes 0.15 after 0.1 s.
    cell.Sink = std::max(0.0f, cell.Sink - kDipRiseRate * dt);
    PlaceAtDepth(cell);
}

void CPLevel::PlaceAtDepth(TileCell& cell) {
    if (cell.Model) {
        // Sink is measured downward, so the model sits at -Sink, with x and y from the cell's
        // stored position.
        cell.Model->SetPosition(D3DXVECTOR3(cell.Position.x, cell.Position.y, -cell.Sink));
        cell.Model->UpdateTransform();
    }
}
