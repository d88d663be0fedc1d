#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "game/LevelFile.h"
#include "game/LevelGeometry.h"
#include "game/LevelServices.h"
#include "game/TileCell.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// The one level of the game: the rolling-block puzzle on its 21 x 21 tile
// grid, with the block's motion, the rules of the cell it comes to rest on,
// and the wear and movement of the tiles. Rows come from x and columns from
// y; one cell is 2 units wide and z points up. The loader, the play cycle
// and the script functions read and write the members directly.
class CPLevel {
public:
    using Grid = std::array<std::array<TileCell, level_geometry::kGridSize>, level_geometry::kGridSize>;

    // Bounds of the tile positions before the first tile.
    static constexpr float kNoBound = -10000.0f;
    // Height of the block's centre when it rests on a tile.
    static constexpr float kRestHeight = 1.0f;
    // Order key of objects the level puts into the world.
    static constexpr int32_t kWorldOrderKey = 200;

    // The level's services are the running game's.
    CPLevel();
    explicit CPLevel(std::unique_ptr<LevelServices> services);
    virtual ~CPLevel();
    CPLevel(const CPLevel&) = delete;
    CPLevel& operator=(const CPLevel&) = delete;

    virtual const char* GetTypeName() const { return "CPLevel"; }

    LevelServices& Services() const { return *services_; }

    // The cell of a position; false (and null) outside the grid.
    static bool CellIndex(const plat::gfxx::D3DXVECTOR3& position, int32_t& row, int32_t& column);
    TileCell* CellAt(const plat::gfxx::D3DXVECTOR3& position);
    // The cell a link names; null for no link.
    TileCell* LinkedCell(const CellLink& link);

    // Builds the tile of a tile text ("type[,param1[,param2]]") on the cell of
    // the position and returns the cell's type. A position outside the grid
    // builds nothing and returns 0.
    int32_t AddTile(const plat::gfxx::D3DXVECTOR3& position, const std::string& text);

    // Start a roll towards +x / -x (direction +1 / -1) or +y / -y, unless the
    // block is rolling or falling.
    void StartRollX(float direction);
    void StartRollY(float direction);
    // One pass of the block's motion: drop-in, fall or roll. A roll's end
    // wears the cell left, applies the rules of the new cell and counts a
    // move; a drop-in's end applies the rules.
    void MoveBlock();
    // Lets Block drop in from where its object stands.
    void BeginDropIn();
    // Ends a drop-in at once: the block rests on its cell and the rules run.
    void CompleteDropIn();

    // The rules of the cell under the block.
    void CheckBlockCells();
    // Queues a cell's tile to move; false when it already moves.
    bool AddAnimatingCell(TileCell* cell);
    bool IsAnimating(const TileCell* cell) const;

    // Wears the cell of a position as the block leaves it.
    void StepCell(const plat::gfxx::D3DXVECTOR3& position);
    // One pass of the tiles' movements and of the dipped plates rising.
    void AnimateCells();

    // ---- Loading and the play cycle.

    // The file's records onto the board: the start (the last "player"),
    // and each tile through AddTile into TileRecords. "che" records become
    // tiles of no type outside single mode; race records are the race's.
    void PlaceRecords(const LevelFileData& data);

    // Puzzle camera, opening and bounds.
    plat::gfxx::D3DXVECTOR3 BoxFocus;
    float BoxCameraDistance = 25.0f;
    TileCell* FinishCell = nullptr;
    TileCell* StartCell = nullptr;
    bool OpeningDone = false;
    bool BoxOpened = false;
    bool PlayClockRunning = false;
    bool LidOpen = false;
    float LidAngle = 0.0f;
    float TileMinX = kNoBound;
    float TileMinY = kNoBound;
    float TileMaxX = kNoBound;
    float TileMaxY = kNoBound;

    // Models: the block objects and the tiles' source models.
    CPRefPtr<CPGameObject> BoardModel;
    CPRefPtr<CPGameObject> Block;
    CPRefPtr<CPGameObject> ArrowsModel;
    CPRefPtr<CPGameObject> BlockModel;
    CPRefPtr<CPGameObject> CubeModel;
    CPRefPtr<CPGameObject> PlateModel;
    CPRefPtr<CPGameObject> WeakModel;
    CPRefPtr<CPGameObject> StrongModel;
    CPRefPtr<CPGameObject> FinishModel;
    CPRefPtr<CPGameObject> DoorModel;
    CPRefPtr<CPGameObject> RingModel;
    CPRefPtr<CPGameObject> RingDoubleModel;
    CPRefPtr<CPGameObject> TeleEnterModel;
    Grid Cells;

    // Block motion.
    plat::gfxx::D3DXVECTOR3 Pivot;
    // Angle turned in a roll; distance moved in a drop-in or fall.
    float MotionAmount = 0.0f;
    // (0, d, 0) for a roll along x, (d, 0, 0) along y; none before the
    // first roll, so an early tumble drops straight.
    plat::gfxx::D3DXVECTOR3 RollAxis;
    plat::gfxx::D3DXVECTOR3 BlockPosition;
    plat::gfxx::D3DXVECTOR3 PreviousPosition;
    plat::gfxx::D3DXVECTOR3 BlockHalfSize{1.0f, 1.0f, 1.0f};
    bool BlockAtRest = true;
    plat::gfxx::D3DXMATRIX BlockMatrix = plat::gfxx::IdentityMatrix();
    // BlockMatrix when the current roll began.
    plat::gfxx::D3DXMATRIX RollStartMatrix = plat::gfxx::IdentityMatrix();
    float MotionClock = 0.0f;
    bool Falling = false;
    bool Tumbling = false;
    bool DroppingIn = false;
    // Cells whose tiles move, each once.
    std::vector<TileCell*> AnimatingCells;
    bool ArrowClickUp = false;
    bool ArrowClickDown = false;
    bool ArrowClickLeft = false;
    bool ArrowClickRight = false;
    bool ArrowPressLatch = false;
    bool ArrowHoverUp = false;
    bool ArrowHoverDown = false;
    bool ArrowHoverLeft = false;
    bool ArrowHoverRight = false;

    // Play state.
    // Tiles still to clear besides the finish.
    int32_t PlatesLeft = 0;
    std::vector<TileRecord> TileRecords;
    bool Fallen = false;
    float LevelClock = 0.0f;
    float PlayTime = 0.0f;
    int32_t Moves = 0;
    int32_t Goals = 0;
    int32_t GoalsReached = 0;
    std::array<float, 3> MedalTimes{};
    bool TimeMode = false;
    bool SingleMode = false;
    float StartX = 0.0f;
    float StartY = 0.0f;
    bool Crashed = false;
    float LevelSizeX = 10.0f;
    float LevelSizeY = 10.0f;
    float Countdown = 0.0f;
    // The number in the level's name; picks the wear particles.
    int32_t LevelNumber = 0;

private:
    void WidenBounds(const plat::gfxx::D3DXVECTOR3& position);
    void ResetCell(TileCell& cell, const plat::gfxx::D3DXVECTOR3& position);
    void BuildModel(TileCell& cell, const std::string& typeName);

    void StartRoll(const plat::gfxx::D3DXVECTOR3& axis, const plat::gfxx::D3DXVECTOR3& pivotOffset);
    // Advances the motion clock; returns this pass's step of the curve
    // (rate * clock)^2.
    float AdvanceMotion(float rate);
    void DropInPass();
    void FallPass();
    void RollPass();
    // Moves the block by a matrix and hands its pose to the block object.
    void ApplyMotion(const plat::gfxx::D3DXMATRIX& motion);
    void PlaceBlockObject();
    void EndDropIn();

    void FallRule();
    void RingRule(const TileCell& ring, bool closeOnly);
    void WinRule();
    void TeleportRule(TileCell& entry);
    void DipRule(TileCell& plate);
    void RemoveModel(TileCell& cell);
    void StartFall(bool tumbling);
    void LandingSound(int32_t type);

    void WearToPlate(TileCell& cell);
    void UseUp(TileCell& cell);
    void Burst(const std::string& name, const plat::gfxx::D3DXVECTOR3& point,
               const plat::gfxx::D3DXVECTOR3& acceleration);
    // Advances one queued tile; true when its movement is over.
    bool AnimateCell(TileCell& cell, float dt);
    void MoveTile(TileCell& cell, float step);
    void RaiseDip(TileCell& cell, float dt);
    // The model at its cell, Sink below the board.
    void PlaceAtDepth(TileCell& cell);

    std::unique_ptr<LevelServices> services_;
};

// The level, or null while none exists.
CPLevel* GetLevel();
