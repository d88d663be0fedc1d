// CPLevel's race records: named sources, checkpoints, the level file's
// named paths and the vehicles made from its enemy records, driven by the
// player and the computer drivers while the level plays; and the race's
// lens flare.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/NumberCast.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/puzzle/SpawnPlacement.h"
#include "platform/physics/AnimatedBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Simulator.h"
#include "scene/PPhysics.h"

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Layer passed to LoadModel for every model this file loads, both checkpoint objects and enemy
// bodies.
constexpr int32_t kModelLayerBase = 20;
// Where a source's name starts in its kind ("src_pump" names "pump").
constexpr size_t kSourceNameStart = 4;
// The checkpoint number starts right after "chk". For example, "chk12_gate" gives number text "12"
// and model "gate", because the model starts one character past the digits.
constexpr size_t kCheckPointNumberStart = 3;
// Opponents start this far above their record, or above the ground when
// the record lies in it.
constexpr float kSpawnLift = 2.0f;
// AI target slots of the three paths.
constexpr int32_t kMainSlot = 0;
constexpr int32_t kRightSlot = 1;
constexpr int32_t kLeftSlot = 2;

// The ground the vehicles' wheels find: slabs whose tops lie at height 0.
// A wheel's line finds a slab's face to a millimetre only on slabs of a
// few hundred units; on one slab the size of the level it misses by
// centimetres, and the cars shake on their springs.
constexpr float kGroundDepth = 2.0f;
// Side of one ground slab. A level 450 across needs ceil(2.25) = 3 slabs, so the ground spans 600
// and its half side is 300.
constexpr float kGroundTile = 200.0f;

constexpr const char* kLensFlareFile = "lensflare2";
constexpr int32_t kLensFlareLayer = 198;
// CreateLensFlare multiplies the given source by this, so (1, 2, 3) becomes (10, 20, 30).
constexpr float kLensFlareScale = 10.0f;

// The race game's cars, by the level they race in.
struct LevelCar {
    const char* level;
    const char* car;
};

// Matched by exact level name, first entry first. A level not listed gives an empty car name, so
// its opponents are named "1", "2" and so on.
constexpr LevelCar kLevelCars[] = {
    {"level3", "coupe"},    {"level5", "coupe"},    {"level4", "pickup"}, {"level6", "pickup"},
    {"level7", "roadster"}, {"level8", "roadster"}, {"level2", "buggy"},  {"level9", "buggy"},
    {"level1", "van"},      {"level10", "van"},
};

// rfind starting at 0 can only match at the start, so this tests for a prefix. An empty prefix
// always matches.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string CarOfLevel(const std::string& levelName) {
    for (const LevelCar& entry : kLevelCars) {
        if (levelName == entry.level) {
            return entry.car;
        }
    }
    // An empty result is what CreateOpponents uses as the base name for unlisted levels.
    return std::string();
}

std::string PlayerName() {
    const CPGameData* const data = GetGameData();
    // Without game data, single-mode opponents get no base name and are named by number alone.
    return data != nullptr ? data->PlayerName : std::string();
}

// Only levels 3, 7 and 15 get their own body. Every other number, including zero or negative ones,
// uses "criminal.rdf".
std::string BodyModelOf(int32_t levelNumber) {
    switch (levelNumber) {
        case 3:
            return "criminal_c.rdf";
        case 7:
            return "criminal_b.rdf";
        case 15:
            return "criminal_a.rdf";
        default:
            return "criminal.rdf";
    }
}

// A minus is accepted anywhere in the run. "chk-3_x" reads as -3, while "chk1-2_x" takes "1-2" as
// its text, which strtod reads as 1.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Whole slabs cover the level's size along one side.
int32_t SlabsAcross(float levelSize) { return std::max(1, static_cast<int32_t>(std::ceil(levelSize / kGroundTile))); }

// Half the side of the slabs laid along one side of the level.
float GroundHalfSide(float levelSize) { return 0.5f * kGroundTile * static_cast<float>(SlabsAcross(levelSize)); }

// The paths cars drive and are put back on.
bool IsRouteName(const std::string& name) {
    // Any name starting with "path", such as "path2", is a route too, because AddLevelPath makes
    // it the race path.
    return name == "c_path" || name == "left" || name == "right" || StartsWith(name, "path");
}

}  // namespace

// Empties what AddRaceRecord and AddLevelPath fill before a level's records are read. Only the
// extra path count is reset: the slot arrays keep old values until overwritten from slot 0.
void CPLevel::BeginRaceRecords() {
    Sources.clear();
    ExtraSplineCount = 0;
    CheckPoints.clear();
    enemySpawns_.clear();
}

// Dispatches on the kind's prefix. It returns true for each kind it consumes, even an enemy
// dropped in time mode. Any other kind gives false and is left unhandled here.
bool CPLevel::AddRaceRecord(const std::string& kind, const D3DXVECTOR3& position, const D3DXQUATERNION& rotation) {
    if (StartsWith(kind, "src")) {
        // The name is taken from index 4, past the prefix and one separator. "src" or "src_" alone
        // gives the empty name, and a repeated name keeps the last position.
        Sources[kind.size() > kSourceNameStart ? kind.substr(kSourceNameStart) : std::string()] = position;
        return true;
    }
    if (StartsWith(kind, "chk")) {
        AddObjectFromFile(kind, position, rotation);
        return true;
    }
    if (StartsWith(kind, "enemy")) {
        // In time mode enemy records are consumed but no opponent is ever made from them.
        if (!TimeMode) {
            enemySpawns_.push_back(EnemySpawn{kind, position, rotation});
        }
        return true;
    }
    return false;
}

void CPLevel::AddObjectFromFile(const std::string& kind, const D3DXVECTOR3& position,
                                const D3DXQUATERNION& rotation) {
    LevelCheckPoint checkPoint;
    // The min keeps substr in range even for a kind no longer than its prefix.
    const size_t start = std::min(kCheckPointNumberStart, kind.size());
    size_t end = start;
    while (end < kind.size() && IsNumberChar(kind[end])) {
        ++end;
    }
    checkPoint.NumberText = kind.substr(start, end - start);
    // With nothing after the digits and separator, the model name is empty and ".rdf" is
    // requested.
    const std::string model = end + 1 < kind.size() ? kind.substr(end + 1) : std::string();
    // Empty number text, as in "chk_gate", reads as 0.
    checkPoint.Number = TruncateToInt32(std::strtod(checkPoint.NumberText.c_str(), nullptr));
    checkPoint.Object = services_->LoadModel(model + ".rdf", kModelLayerBase);
    // A checkpoint whose model fails to load is not recorded at all.
    if (!checkPoint.Object) {
        return;
    }
    checkPoint.Object->SetVisible(false);
    checkPoint.Object->SetPosition(position);
    // Negating x, y and z gives the quaternion's conjugate, which for a unit quaternion is the
    // inverse rotation.
    checkPoint.Object->SetRotation(D3DXQUATERNION(-rotation.x, -rotation.y, -rotation.z, rotation.w));
    checkPoint.Object->UpdateTransform();
    CheckPoints.push_back(checkPoint);
}

// A route off the level's ground is left out: cars put on it would fall.
void CPLevel::AddLevelPath(const CPRefPtr<CPSpline>& path) {
    if (!path) {
        return;
    }
    const std::string& name = path->GetPathName();
    // Only route names are tested against the ground, so extra paths like "gate,5,2" are kept
    // wherever they lie.
    if (IsRouteName(name) && !path->KeepsToGround(GroundHalfSide(LevelSizeX), GroundHalfSide(LevelSizeY))) {
        return;
    }
    // Both "c_path" and "path*" set PathSpline and RespawnSpline, so whichever comes later in the
    // file wins. Only "path*" also sets RaceSpline.
    if (name == "c_path") {
        PathSpline = path;
        RespawnSpline = path;
    } else if (name == "left") {
        LeftSpline = path;
    } else if (name == "right") {
        RightSpline = path;
    } else if (StartsWith(name, "path")) {
        RaceSpline = path;
        PathSpline = path;
        RespawnSpline = path;
    } else {
        AddExtraPath(path);
    }
}

// "<name>,<value>,<id>": a value alone is written to the next slot without
// taking it.
void CPLevel::AddExtraPath(const CPRefPtr<CPSpline>& path) {
    // For example, "gate,5,2" splits into three tokens: value 5 goes to slot n, id 2 is stored,
    // and the count rises. A name with no comma is ignored.
    const std::vector<std::string> tokens = CPTokenizer::Split(path->GetPathName(), ",", false);
    if (tokens.size() < 2) {
        return;
    }
    // Once the slots are full, each further extra path is dropped with a log line.
    if (ExtraSplineCount >= kMostExtraPathsPerLevel) {
        LogMessage(GetLogStream(), 0, "Level path \"%s\" left out: a level holds %d extra paths",
                   ClipForLog(path->GetPathName()).c_str(), kMostExtraPathsPerLevel);
        return;
    }
    const auto n = static_cast<size_t>(ExtraSplineCount);
    ExtraSplineValues[n] = static_cast<float>(TextToInt(tokens[1]));
    if (tokens.size() < 3) {
        return;
    }
    ExtraSplineIds[n] = TextToInt(tokens[2]);
    ExtraSplines[n] = path;
    ++ExtraSplineCount;
}

void CPLevel::CreateOpponents(const std::string& levelName) {
    // In single mode opponents are named after the player; otherwise after the level's car, e.g.
    // "coupe1", "coupe2".
    const std::string baseName = SingleMode ? PlayerName() : CarOfLevel(levelName);
    // Reset here so SetOpponentTargets logs a missing target at most once per call.
    missingTargetsLogged_ = false;
    SpawnPlacement placement(GroundBounds(), kSpawnLift);
    for (size_t i = 0; i < enemySpawns_.size(); ++i) {
        // One placement serves every spawn in record order, so a spot taken by an earlier car
        // pushes a later one aside.
        CreateOpponent(static_cast<int32_t>(i), baseName, enemySpawns_[i], placement.Place(enemySpawns_[i].Position));
    }
    // Cleared so a second call makes no further cars from the same records.
    enemySpawns_.clear();
    LogPlacement(levelName, placement);
    if (!Opponents.empty()) {
        // The first car made is the player's; the rest become the targets.
        Player = Opponents.front();
        TargetObjects.assign(Opponents.begin() + 1, Opponents.end());
        // The ground is laid only when at least one vehicle exists.
        LayGround();
    }
}

// Writes one line for each kind of adjustment with a nonzero count, and nothing when every car
// stood where its record put it.
void CPLevel::LogPlacement(const std::string& levelName, const SpawnPlacement& placement) {
    if (placement.GetLiftedCount() > 0) {
        LogMessage(GetLogStream(), 0, "Level \"%s\": %d enemy cars placed in or under the ground were lifted onto it",
                   ClipForLog(levelName).c_str(), placement.GetLiftedCount());
    }
    if (placement.GetLoweredCount() > 0) {
        LogMessage(GetLogStream(), 0, "Level \"%s\": %d enemy cars placed above the world's top were lowered to it",
                   ClipForLog(levelName).c_str(), placement.GetLoweredCount());
    }
    if (placement.GetMovedCount() > 0) {
        LogMessage(GetLogStream(), 0, "Level \"%s\": %d enemy cars placed on another car were moved aside",
                   ClipForLog(levelName).c_str(), placement.GetMovedCount());
    }
}

// The vehicle's name uses the spawn's index plus one, so if spawn 2 fails, the next car is still
// named with 3.
void CPLevel::CreateOpponent(int32_t index, const std::string& baseName, const EnemySpawn& spawn,
                             const D3DXVECTOR3& position) {
    const CPRefPtr<CPGameObject> body = services_->LoadModel(BodyModelOf(LevelNumber), kModelLayerBase);
    const CPRefPtr<CPGameObject> vehicle =
        body ? vehicleMaker_->MakeVehicle(baseName + std::to_string(index + 1), body) : nullptr;
    if (!vehicle) {
        LogMessage(GetLogStream(), 0, "Enemy \"%s\" left out: no vehicle could be made",
                   ClipForLog(spawn.Kind).c_str());
        return;
    }
    vehicle->SetPosition(position);
    vehicle->SetRotation(spawn.Rotation);
    vehicle->UpdateTransform();
    vehicle->Add(kWorldOrderKey);
    if (CPPhysics* const physics = GetPhysics()) {
        physics->ActivateObject(vehicle);
        physics->AddObject(vehicle, true, 1);
    }
    vehicleMaker_->CreateCar(vehicle);
    if (vehicle->GetRenderable()) {
        vehicle->GetRenderable()->SetBatchFlag(false);
    }
    vehicleMaker_->CreateShadow(vehicle);
    // Only CPPlayer vehicles join vehicleWorld_, which LeaveVehicleWorld later detaches them from.
    if (auto* const player = dynamic_cast<CPPlayer*>(vehicle.Get())) {
        player->SetWorld(&vehicleWorld_);
    }
    Opponents.push_back(vehicle);
    // Each vehicle's description is read into the same camera set, CameraSets[1].
    TakeCameraPresets(*vehicle);
    SetOpponentTargets(index);
}

void CPLevel::TakeCameraPresets(const CPGameObject& vehicle) {
    ReadCameraPresets(vehicle.GetDescription(), CameraSets[1]);
}

// The AI drives the first kAIVehicles opponents along the level's three
// paths; others, or a level without all three, get no targets.
void CPLevel::SetOpponentTargets(int32_t index) {
    CPLine* const main = PathSpline ? PathSpline->GetFirstNode() : nullptr;
    CPLine* const left = LeftSpline ? LeftSpline->GetFirstNode() : nullptr;
    CPLine* const right = RightSpline ? RightSpline->GetFirstNode() : nullptr;
    // Any one of the three paths missing, or an index at or past kAIVehicles, leaves this car
    // without targets.
    if (index >= kAIVehicles || main == nullptr || left == nullptr || right == nullptr) {
        if (!missingTargetsLogged_) {
            LogMessage(GetLogStream(), 0,
                       "Enemy %d drives nowhere: the AI drives %d vehicles along \"c_path\", \"left\" and \"right\"",
                       index + 1, kAIVehicles);
            missingTargetsLogged_ = true;
        }
        return;
    }
    vehicleMaker_->SetVehicleTarget(index, kMainSlot, main);
    vehicleMaker_->SetVehicleTarget(index, kLeftSlot, left);
    vehicleMaker_->SetVehicleTarget(index, kRightSlot, right);
}

// Returns early with no vehicles. Otherwise the physics is queued as a kernel task before the
// drivers are bound.
void CPLevel::StartVehicles() {
    if (Opponents.empty()) {
        return;
    }
    CPPhysics* const physics = GetPhysics();
    CPKernel* const kernel = GetKernel();
    if (physics != nullptr && kernel != nullptr) {
        physics->SetOrderKey(kPhysicsOrderKey);
        kernel->AddTask(CPRefPtr<CPTask>(physics));
    }
    BindDrivers();
}

// Laid with the vehicles' bodies, once a level: a start may come again.
WorldBounds CPLevel::GroundBounds() const {
    // Uses the same half sides as the slabs LayGround lays, and the same depth.
    return WorldBounds(GroundHalfSide(LevelSizeX), GroundHalfSide(LevelSizeY), kGroundDepth);
}

void CPLevel::LayGround() const {
    CPPhysics* const physics = GetPhysics();
    if (physics == nullptr) {
        return;
    }
    // The world bounds match the slabs laid below.
    physics->SetWorldBounds(GroundBounds());
    plat::physics::Simulator& simulator = physics->GetSimulator();
    const int32_t columns = SlabsAcross(LevelSizeX);
    const int32_t rows = SlabsAcross(LevelSizeY);
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = 0; row < rows; ++row) {
            plat::physics::AnimatedBody* const slab = simulator.CreateAnimatedBody();
            slab->AddGeometry()->SetBoxSize(kGroundTile, kGroundTile, kGroundDepth);
            slab->UpdateBoundingInfo();
            // Slabs are centred on the origin with their tops at z = 0. With 3 columns, x is -200,
            // 0 and 200, covering -300 to 300; with 2 columns, x is -100 and 100.
            slab->SetPos({(static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)) * kGroundTile,
                          (static_cast<float>(row) - 0.5f * static_cast<float>(rows - 1)) * kGroundTile,
                          -kGroundDepth / 2.0f});
        }
    }
}

// Driver i takes vehicle i; driver 0 stays idle, as the player drives the
// first vehicle.
void CPLevel::BindDrivers() {
    AI_Task* const drivers = GetAITask();
    if (drivers == nullptr) {
        return;
    }
    drivers->SetWorld(&driverWorld_);
    // Drivers beyond kAIVehicles do not exist, so extra opponents stay undriven.
    const size_t count = std::min(Opponents.size(), static_cast<size_t>(kAIVehicles));
    for (size_t i = 1; i < count; ++i) {
        auto* const vehicle = dynamic_cast<CPPlayer*>(Opponents[i].Get());
        drivers->GetDriver(static_cast<int32_t>(i))->SetDrivenVehicle(CPRefPtr<CPPlayer>(vehicle));
    }
}

void CPLevel::DriveVehicles() {
    // Steering is right minus left, so holding both cancels to 0. Up alone gives full throttle.
    if (PlayerVehicle) {
        const LevelInput input = services_->ReadInput();
        const float steering =
            (input.KeyRightHeld ? kPlayerSteering : 0.0f) - (input.KeyLeftHeld ? kPlayerSteering : 0.0f);
        PlayerVehicle->SetDriveInput(input.KeyUpHeld ? 1.0f : 0.0f, steering);
        PlayerVehicle->SetBrake(input.KeyDownHeld);
        PlayerVehicle->RequestFire(input.KeyFireHeld);
    }
    // Every CPPlayer among the opponents is stepped; other objects are skipped.
    for (const CPRefPtr<CPGameObject>& object : Opponents) {
        if (auto* const vehicle = dynamic_cast<CPPlayer*>(object.Get())) {
            vehicle->StepVehicle();
        }
    }
}

void CPLevel::StopVehicles() {
    // The worlds are left first, even with no opponents, so no driver or vehicle keeps this
    // level's worlds.
    LeaveDriverWorld();
    LeaveVehicleWorld();
    if (Opponents.empty()) {
        return;
    }
    for (const CPRefPtr<CPGameObject>& vehicle : Opponents) {
        vehicle->Remove();
    }
    if (CPPhysics* const physics = GetPhysics()) {
        physics->End();
    }
    // Clearing all four leaves no dangling player, and StartVehicles then returns early until new
    // opponents are made.
    Opponents.clear();
    TargetObjects.clear();
    Player = nullptr;
    PlayerVehicle = nullptr;
}

void CPLevel::LeaveDriverWorld() {
    AI_Task* const drivers = GetAITask();
    // The world is detached only when it is still this level's, so one set by another level stays.
    if (drivers != nullptr && drivers->GetWorld() == &driverWorld_) {
        drivers->SetWorld(nullptr);
    }
}

// A vehicle a script still holds may outlive the level.
void CPLevel::LeaveVehicleWorld() {
    for (CPPlayer* const vehicle : vehicleWorld_.GetVehicles()) {
        if (vehicle->GetWorld() == &vehicleWorld_) {
            vehicle->SetWorld(nullptr);
        }
    }
}

void CPLevel::CreateLensFlare(const D3DXVECTOR3& source) {
    // Each call makes a new flare and reloads it with the fixed file and layer.
    LensFlare = new CPLensFlare;
    LensFlareSource = source * kLensFlareScale;
    LensFlare->Load(kLensFlareFile, kLensFlareLayer);
}
