#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/PRefPtr.h"
#include "game/puzzle/BoardFraming.h"
#include "game/progress/GameDataRecords.h"
#include "game/puzzle/LevelCheckPoint.h"
#include "game/puzzle/LevelDriverWorld.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelGeometry.h"
#include "game/puzzle/LevelLights.h"
#include "game/puzzle/LevelServices.h"
#include "game/puzzle/LevelShotWorld.h"
#include "game/puzzle/LevelVehicleMaker.h"
#include "game/puzzle/LevelVehicleWorld.h"
#include "game/puzzle/OwnedTask.h"
#include "game/puzzle/PCamera.h"
#include "game/puzzle/PLevelBranch.h"
#include "game/puzzle/TileCell.h"
#include "game/puzzle/VehicleCameraSet.h"
#include "game/vehicles/PPlayer.h"
#include "interface/PLensFlare.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"
#include "scene/PQuadTreeNode.h"
#include "scene/PSpline.h"
#include "scene/RayQuery.h"
#include "scene/WorldBounds.h"

// The one level of the game: the rolling-block puzzle on its 21 x 21 tile
// grid, with the block's motion, the rules of the cell it comes to rest on,
// and the wear and movement of the tiles. Rows come from x and columns from
// y; one cell is 2 units wide and z points up. The loader, the play cycle
// and the script functions read and write the members directly.
class SpawnPlacement;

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

    // The updater runs after the weapons and before the scripts.
    static constexpr int32_t kUpdaterOrderKey = 500;
    static constexpr const char* kSplineFile = "Data\\spline.spl";

    // Reads "Data\Levels\<name>.lvl" whole, then builds the level from it:
    // the shared models, the path, the board and its tiles, the block above
    // its start, the cameras, the light and the scenery tree. A missing,
    // short or corrupt file, or one whose start is not on the board, builds
    // nothing and gives false with one log line; so does a load that would
    // pass the live memory ceiling, after building part of the level.
    bool Load(const std::string& name, bool singleMode, bool timeMode);
    bool IsLoaded() const { return loaded_; }
    // Puts the cameras on their layers, starts the updater and tells the
    // menu. A level that did not load does not start: the game goes back.
    void Start();
    // One pass of play, run by the updater.
    void Update();
    // Ends play: the updater, the cameras' layers, sounds and particles.
    void Stop();

    // The file's records onto the board: the start (the last "player"),
    // and each tile through AddTile into TileRecords, one to a cell, the
    // last on a cell replacing those before it. "che" records become
    // tiles of no type outside single mode; race records go to AddRaceRecord.
    void PlaceRecords(const LevelFileData& data);

    // Loading and the play cycle.
    CPRefPtr<CPGameObject> LevelObject;
    // Ends its task when the level goes, so no pass runs a deleted level.
    OwnedTask Updater;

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
    // The block's mesh as a shadow, flattened under whichever block is in
    // play.
    CPRefPtr<CPGameObject> BlockShadowModel;
    CPRefPtr<CPGameObject> PlateModel;
    CPRefPtr<CPGameObject> WeakModel;
    CPRefPtr<CPGameObject> StrongModel;
    CPRefPtr<CPGameObject> FinishModel;
    // An open door carries the block; a shut one shows the gap it leaves.
    CPRefPtr<CPGameObject> DoorModel;
    CPRefPtr<CPGameObject> DoorShutModel;
    CPRefPtr<CPGameObject> RingModel;
    CPRefPtr<CPGameObject> RingDoubleModel;
    CPRefPtr<CPGameObject> RingOffModel;
    CPRefPtr<CPGameObject> TeleEnterModel;
    CPRefPtr<CPGameObject> TeleExitModel;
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
    // The player's own time in this attempt: from the first pass the block
    // can roll until it falls or wins. The scripts show and record it.
    float PlayerTime = 0.0f;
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
    // Course state the scripts keep on the level: the race runs until the
    // level stops; nothing here reads the place or changes the checkpoint
    // time.
    bool RaceStarted = false;
    int32_t PlaceToFinish = 0;
    float CheckpointTime = 0.0f;
    // Set by Stop and cleared by Start; no script shot leaves meanwhile.
    bool Stopped = false;
    // The scripts read the player's speed and set the two flags; nothing
    // else writes or reads them.
    float PlayerSpeed = 0.0f;
    bool PlayerShotFlag = false;
    bool DamageMessage = false;

    // ---- Staging: lights, cameras, path view, arrows, reset, links, branches.

    // Render layers of the level's views.
    static constexpr int32_t kPathLayer = 16;
    static constexpr int32_t kTerrainLayer = 17;
    static constexpr int32_t kBoxLayer = 70;
    static constexpr int32_t kPathSecondLayer = 120;
    // Height the block drops in from.
    static constexpr float kDropInHeight = 51.0f;

    // Fills LightSteps, sets PathDistance to this level's place and shows
    // and hides the mansion's lamps of every level up to this one.
    void SwitchLights();
    // Lists the level light for this frame; at the start of every frame
    // the level does so itself, with the sky's sun in it.
    void SubmitLight() const;

    // The loader makes the path camera, then the puzzle camera, whose view
    // is then current.
    void CreateCameras();
    // Start and Stop: the views on their render layers and off again, and
    // with them the hold on the worlds of the ground's and the shadows'
    // layers, so the renderer keeps no layer of a level that is gone.
    void AttachCameras();
    void ReleaseCameras();
    // The shadows of the path layer fall along the light onto the board; a
    // start again only moves them.
    void HoldLayerWorlds(const plat::gfxx::D3DXVECTOR3& lightDirection);
    void ReleaseLayerWorlds();
    // After both placements of a pass: the puzzle camera becomes current
    // and both cameras take their placement.
    void UpdateCameras();
    CPRefPtr<CPCamera> GetCamera() const { return PathCamera; }

    // The path view, in the order of a pass: the fade first; the flight
    // after the level clock; the path camera after the puzzle camera; the
    // drawing after the cameras are updated, true while the view replaces
    // the puzzle.
    void PathViewFade();
    void PathViewFlight();
    void PlacePathCamera();
    void DrawSky() const;
    bool DrawPathView() const;

    // The block's shadow along the level light onto the tops of the tiles.
    void DrawBlockShadow();

    // Picks the arrow under the cursor: the hover flags and which arrows
    // and highlighted arrows show. None while the block falls.
    void UpdateArrowHover();

    // Rebuilds the board from TileRecords after a fall and drops the block
    // in from above its start.
    void ResetPuzzle();
    // Lifts every tile to come down in grid order and links rings to their
    // doors and teleport entries to their destinations.
    void LinkCells();

    level_lights::StepTable LightSteps = level_lights::BuildSteps();
    // The level's place on the path, in path units of 200.
    float PathDistance = 0.0f;
    CPRefPtr<CPGameObject> MansionModel;
    CPRefPtr<CPGameObject> SkyModel;
    CPRefPtr<CPSpline> PathSpline;
    plat::gfxx::D3DXVECTOR3 PathCameraPosition;
    plat::gfxx::D3DXVECTOR3 PathCameraDirection;
    bool PathViewRequested = false;
    bool PathViewActive = false;
    float PathViewClock = 0.0f;
    bool LightStepDone = false;
    bool PathViewCompleteSent = false;
    CPRefPtr<CPCamera> PathCamera;
    CPRefPtr<CPCamera> BoxCamera;
    plat::gfx::D3DLIGHT9 Light{};
    // The scenery tree: a quad tree with the setting "quadlevels", else a
    // branch tree. Either is built over no objects.
    CPRefPtr<CPLevelBranch> BranchRoot;
    std::unique_ptr<CPQuadTreeNode> QuadTree;
    // The ground under the level out to the horizon, with the setting "plane".
    CPRefPtr<CPGameObject> LandModel;

private:
    // Loading.
    bool Build(const std::string& name, bool singleMode, bool timeMode);
    void ResetPlayState();
    void LoadSharedModels();
    void LoadPath();
    void TakeLevelPaths(const LevelFileData& data);
    void KeepTileRecord(const TileRecord& record, const TileCell* cell);
    void SetLevelLight();
    void PlaceBlockAtStart();
    void CreateSceneryTree();
    void BuildTerrain(const std::string& name);
    void BuildSceneryTree();
    void FinishLoad();
    // The play cycle.
    void OpenBox();
    void RunPlayerClock();
    void EaseBoxCamera();
    void PlaceBoxCamera();
    BoardFraming Framing() const;
    void ReadRollInput();
    void PlayPuzzle();
    void TellTilesLeftOnFinish();
    void RunLid();
    void DrawBoard();

    bool loaded_ = false;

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
    void ShowDoorState(TileCell& door);
    void UseUp(TileCell& cell);
    void Burst(const std::string& name, const plat::gfxx::D3DXVECTOR3& point,
               const plat::gfxx::D3DXVECTOR3& acceleration);
    // Advances one queued tile; true when its movement is over.
    bool AnimateCell(TileCell& cell, float dt);
    void MoveTile(TileCell& cell, float step);
    void RaiseDip(TileCell& cell, float dt);
    // The model at its cell, Sink below the board.
    void PlaceAtDepth(TileCell& cell);

    // Staging.
    // The level light joins every frame while the level exists; the
    // renderer lets go of the cameras when it goes.
    void BeginStaging();
    void EndStaging();
    void TakeSunLight();
    void ShowLamps(const LevelLightStep& step) const;
    void SendComplete2();
    // The path's point and direction at a distance in path units; false,
    // with both zero, when the path cannot give one.
    bool PathPoint(float distance, plat::gfxx::D3DXVECTOR3& point, plat::gfxx::D3DXVECTOR3& direction);
    void PlaceBlockForDropIn();
    void StageTiles();
    void LinkRing(TileCell& ring, bool setsDoors);
    // A door is open when the level gives it a state other than 0.
    void SetDoorsAsGiven(int32_t group);
    void LinkTeleport(TileCell& entry);
    void ShowPart(const CPRefPtr<CPGameObject>& model, const std::string& name, bool visible) const;

    bool camerasAttached_ = false;
    bool layerWorldsHeld_ = false;
    bool pathPastEndLogged_ = false;

    std::unique_ptr<LevelServices> services_;
    // What the shots of the weapons system ask while the level plays.
    LevelShotWorld shotWorld_{*this};
    void LeaveWeaponsWorld();

    // ---- The race: sources, checkpoints, named paths, opponents, and the
    // queries the rest of the game asks of the level.
public:
    using ObjectList = CPLevelBranch::ObjectList;

    // The AI task drives this many vehicles.
    static constexpr int32_t kAIVehicles = 5;
    // Half the side of the square round the player within which moving
    // objects are tested.
    static constexpr float kProximity = 20.0f;
    // Collision cells are 20 units wide.
    static constexpr float kCellScale = 0.05f;

    // The physics service steps the bodies while a level with vehicles
    // plays, after the weapons and before the updater.
    static constexpr int32_t kPhysicsOrderKey = 450;
    // How far the player's keys turn the front wheels.
    static constexpr float kPlayerSteering = 0.7f;

    // The vehicle classes plug in here; the level owns what it is given.
    void SetVehicleMaker(std::unique_ptr<LevelVehicleMaker> maker) { vehicleMaker_ = std::move(maker); }

    // Before the level file's records: no sources, checkpoints, extra paths
    // or enemies.
    void BeginRaceRecords();
    // One record of the level file, by its kind (the name without trailing
    // digits), at its world position with the file's rotation: "src<x>"
    // files a source named from the fifth character on, "chk..." a
    // checkpoint, "enemy..." an enemy to make after the terrain (none in
    // time mode). False for a record of any other kind.
    bool AddRaceRecord(const std::string& kind, const plat::gfxx::D3DXVECTOR3& position,
                       const plat::gfxx::D3DXQUATERNION& rotation);
    // A checkpoint from a kind "chk<digits and '-'><separator><model>": the
    // model hidden at the position, turned by the conjugate rotation.
    void AddObjectFromFile(const std::string& kind, const plat::gfxx::D3DXVECTOR3& position,
                           const plat::gfxx::D3DXQUATERNION& rotation);
    // A path of the level file, filed by its name: "c_path", "left",
    // "right", "path..." (race path and path view), or "<name>,<value>,<id>"
    // as an extra path. A later path of a name replaces the earlier one.
    // "c_path" and "path..." are also the respawn route.
    void AddLevelPath(const CPRefPtr<CPSpline>& path);
    // After the terrain: a driven vehicle for each enemy record, named by
    // the level (or the player's name in single mode) and its number, in
    // the world, with its camera presets and AI targets, respawning in the
    // level; and a ground at height 0 under them all. The first is the
    // player's own vehicle; the others are the targets its shots seek.
    void CreateOpponents(const std::string& levelName);
    // Start: the physics service steps the vehicles, and the computer
    // drivers take the vehicles after the player's. Starting again changes
    // nothing.
    void StartVehicles();
    // Each pass: the player's vehicle takes the keys (Up throttle, Down
    // brake, Left and Right steering, Space the trigger), and every vehicle
    // hands its input to its car.
    void DriveVehicles();
    // Stop, or the level going: the vehicles leave the world, the drivers
    // and the level (no vehicle respawns in it any more), and the physics
    // service drops every body.
    void StopVehicles();
    // The query grid from LevelSizeX and LevelSizeY, its cells empty.
    void SizeCollisionCells();

    // Ray queries. Each object test may shorten the query's length; the end
    // point is origin + length * direction. A zero direction hits nothing.
    // Without a player every moving object is tested; with one only when
    // the ray passes within kProximity of it.
    bool CrossPlayerRay(RayQuery& query) const;
    // The same, testing the player too.
    bool CrossInterfaceRay(RayQuery& query) const;
    // The opponents in order up to the first hit, else the followed object.
    // The end point is left alone.
    bool RayHitsObject(RayQuery& query) const;
    // Appends the objects whose collision box meets the sphere: the static
    // tree, the player, the near objects and the collision cells round the
    // player, and the targets. Found twice, listed twice.
    void QueryObjectsNear(const plat::gfxx::D3DXVECTOR3& centre, float radius, ObjectList& result) const;
    // Appends the targets strictly on the positive side of line 1 and the
    // negative side of line 2 (a x + b y + c, from each line's a, b, c).
    void CollectObjectsBetweenLines(const plat::gfxx::D3DXVECTOR3& line1, const plat::gfxx::D3DXVECTOR3& line2,
                                    ObjectList& result) const;
    void SetWeaponPos(const plat::gfxx::D3DXVECTOR3& position, CPRefPtr<CPGameObject> object) const;
    // The player faces more than about a quarter turn from the track.
    bool IsPlayerMovingBackwards() const;
    CPRefPtr<CPSpline> GetSpline() const { return PathSpline; }
    CPRefPtr<CPSpline> GetRespawnSpline() const { return RespawnSpline; }

    SourcePointMap Sources;
    std::vector<LevelCheckPoint> CheckPoints;
    CPRefPtr<CPSpline> LeftSpline;
    CPRefPtr<CPSpline> RightSpline;
    CPRefPtr<CPSpline> RaceSpline;
    // Where a wrecked or overturned vehicle is put back: the race path the
    // level file gives, which the computer drivers follow. None without one,
    // since the path of the path view lies elsewhere.
    CPRefPtr<CPSpline> RespawnSpline;
    int32_t ExtraSplineCount = 0;
    std::array<float, kMostExtraPathsPerLevel> ExtraSplineValues{};
    std::array<int32_t, kMostExtraPathsPerLevel> ExtraSplineIds{};
    std::array<CPRefPtr<CPSpline>, kMostExtraPathsPerLevel> ExtraSplines;
    ObjectList Opponents;
    // The player's vehicle, and the object the race camera follows.
    CPRefPtr<CPGameObject> Player;
    CPGameObject* FollowedObject = nullptr;
    ObjectList NearObjects;
    ObjectList TargetObjects;
    // CollisionCellsX x CollisionCellsY cells, x outer.
    std::vector<ObjectList> CollisionCells;
    int32_t CollisionCellsX = 0;
    int32_t CollisionCellsY = 0;
    bool Reversed = false;
    float PlayerHeading = 0.0f;
    float TrackHeading = 0.0f;
    // The checkpoint the race shows next, as a place in CheckPoints; Start
    // sets it to the first. The shown checkpoint's object, or none.
    size_t NextCheckPoint = 0;
    CPRefPtr<CPGameObject> CurrentCheckPoint;
    // Where the search for the path's heading at the player goes on from,
    // a node of PlayerSplineCursorPath, which it keeps alive.
    CPLine* PlayerSplineCursor = nullptr;
    CPRefPtr<CPSpline> PlayerSplineCursorPath;

    // The level's lens flare: a new one from "lensflare2" replaces the last,
    // its source at ten times the given point. Nothing draws it yet.
    void CreateLensFlare(const plat::gfxx::D3DXVECTOR3& source);
    CPRefPtr<CPLensFlare> LensFlare;
    plat::gfxx::D3DXVECTOR3 LensFlareSource;

    // ---- The vehicle camera, as the script functions steer it. Player is
    // the own vehicle; the game follows PlayerVehicle.

    static constexpr int32_t kCameraModes = 3;
    static constexpr float kDefaultFieldOfView = 50.0f;

    // Follows the own vehicle in CameraMode: it becomes the player vehicle,
    // the mode's set becomes the current one, the level camera follows and
    // takes the vehicle's heading (modes 0 and 1), and the vehicle's engine
    // takes the mode's share of the sound volume.
    void ApplyCameraMode();
    // The player vehicle becomes the own vehicle; none unless that is a
    // vehicle. The update does so every pass.
    void TakePlayerVehicle();
    // Another view (0 or 1) starts on a random side, looking ahead or
    // straight down; view 0 takes the stored heading. The view in use
    // changes nothing.
    void SetCameraView(int32_t view);

    // Null unless the own vehicle is a vehicle.
    CPRefPtr<CPPlayer> PlayerVehicle;
    int32_t CameraMode = 0;
    // The sets of modes 0 (also used by mode 2) and 1; mode 1's comes from
    // the opponents' descriptions.
    std::array<VehicleCameraSet, 2> CameraSets;
    VehicleCameraSet CameraParameters;
    int32_t CameraView = 0;
    float ViewTime = 0.0f;
    float CameraSide = 1.0f;
    float StoredHeading = 0.0f;
    float FieldOfView1 = kDefaultFieldOfView;
    float FieldOfView2 = kDefaultFieldOfView;

private:
    struct EnemySpawn {
        std::string Kind;
        plat::gfxx::D3DXVECTOR3 Position;
        plat::gfxx::D3DXQUATERNION Rotation;
    };

    void CreateOpponent(int32_t index, const std::string& baseName, const EnemySpawn& spawn,
                        const plat::gfxx::D3DXVECTOR3& position);
    // One line for the records lifted onto the ground, one for those moved
    // off another car.
    static void LogPlacement(const std::string& levelName, const SpawnPlacement& placement);
    // The slabs LayGround lays.
    WorldBounds GroundBounds() const;
    void LayGround() const;
    void BindDrivers();
    void LeaveDriverWorld();
    void LeaveVehicleWorld();
    void TakeCameraPresets(const CPGameObject& vehicle);
    void SetOpponentTargets(int32_t index);
    void AddExtraPath(const CPRefPtr<CPSpline>& path);
    // The static tree, then the moving objects when the ray passes near the
    // player: the player first when asked, the near objects, the targets.
    bool CrossRay(RayQuery& query, bool withPlayer) const;
    bool RayNearPlayer(const RayQuery& query) const;
    void QueryCellsNearPlayer(const plat::gfxx::D3DXVECTOR3& centre, float radius, ObjectList& result) const;
    static void RemoveFromWorld(ObjectList& objects);

    std::vector<EnemySpawn> enemySpawns_;
    std::unique_ptr<LevelVehicleMaker> vehicleMaker_ = std::make_unique<LevelVehicleMaker>();
    // What the computer drivers ask while the level plays.
    LevelDriverWorld driverWorld_{*this};
    // What the level's vehicles ask when they respawn.
    LevelVehicleWorld vehicleWorld_{*this};
    // One line a level for the enemies the AI cannot drive.
    bool missingTargetsLogged_ = false;
};

// The level, or null while none exists.
CPLevel* GetLevel();
