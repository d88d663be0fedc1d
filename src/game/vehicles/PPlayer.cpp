/*
 * Handles a vehicle's driving input, sounds, shadow and respawn placement. The input setters store
 * throttle and steering, and StepVehicle hands them to the car each pass unless input is locked.
 * Spawn and LeftWorld both go through PlaceOnRoute. It checks that a route exists, picks the route
 * segment nearest a start point and the first clear point on it, and takes the route heading
 * there. It then stops the car and sets it upright over the ground that RestingSpot finds. The
 * spawnRefusalLogged_ flag keeps the refusal log to one line until a placement succeeds.
 */
#include "game/vehicles/PPlayer.h"

#include <algorithm>
#include <cmath>

#include "Render/PMaterialManager.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/TextUtils.h"
#include "game/vehicles/CarSounds.h"
#include "game/vehicles/PCar.h"
#include "game/vehicles/VehicleWorld.h"
#include "platform/Random.h"
#include "platform/physics/RigidBody.h"
#include "scene/PLine.h"
#include "scene/PMeshLibrary.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

// Null when the object has no physic data, or its data has no rigid body.
plat::physics::RigidBody* RigidBodyOf(const CPGameObject& object) {
    const CPRefPtr<CPPhysicData>& data = object.GetPhysicData();
    return data ? data->GetRigidBody() : nullptr;
}

// Every axis: the centres no further apart than the half extents together.
bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
    // Touching counts as overlap. For example, centres 4 apart with half extents 2 and 2 give 4 <=
    // 4, so the boxes overlap.
    return std::fabs(a.centre.x - b.centre.x) <= a.half.x + b.half.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.half.y + b.half.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.half.z + b.half.z;
}

// The course runs the other way on some levels.
float LevelTurn(int32_t level) {
    // Levels 3, 5 and 7 add half a turn, levels 11 and 15 take half a turn off, and every other
    // level adds nothing.
    switch (level) {
        case 3:
        case 5:
        case 7:
            return plat::gfxx::D3DX_PI;
        case 11:
        case 15:
            return -plat::gfxx::D3DX_PI;
        default:
            return 0.0f;
    }
}

}  // namespace

CPPlayer::CPPlayer() : CPGameObject("PLAYER") {}

CPPlayer::~CPPlayer() = default;

void CPPlayer::SetDriveInput(float throttle, float steering) {
    // While locked nothing is stored, so the vehicle keeps the input it had. With the cut,
    // steering is still stored but the throttle is stored as 0.
    if (inputLocked_) {
        return;
    }
    steering_ = steering;
    throttle_ = throttleCut_ ? 0.0f : throttle;
}

void CPPlayer::SetInputLocked(bool locked) {
    inputLocked_ = locked;
    CPCar* const car = GetCar();
    if (car == nullptr) {
        return;
    }
    // Locking sends throttle 0 with the stored steering at once. Unlocking sends nothing, so the
    // car gets the stored input from the next StepVehicle.
    if (locked) {
        car->SetDrive(0.0f, steering_);
    }
    car->SetDriveLocked(locked);
}

void CPPlayer::SetThrottleCut() {
    throttleCut_ = true;
    // While locked, the stored throttle is left as it was.
    if (!inputLocked_) {
        throttle_ = 0.0f;
    }
}

void CPPlayer::SetBrake(bool on) {
    CPCar* const car = GetCar();
    if (!inputLocked_ && car != nullptr) {
        car->SetBrakeLights(on);
    }
}

void CPPlayer::SetNitro(float amount) {
    CPCar* const car = GetCar();
    if (car == nullptr) {
        return;
    }
    float request = inputLocked_ ? 0.0f : amount;
    // Only an exactly empty reserve forces the request to 0, and a request of 0 also takes the
    // path that stops the nitro and siren sounds.
    if (car->GetNitroReserve() == 0.0f) {
        request = 0.0f;
    }
    car->SetNitroRequest(request);
    if (request > 0.0f) {
        StartLooping(car->GetNitroSound());
        StartLooping(car->GetCurrentSiren());
        return;
    }
    StopPlaying(car->GetNitroSound());
    // A new siren index, 0 or 1, is drawn only when StopPlaying returns true for the current
    // siren.
    if (StopPlaying(car->GetCurrentSiren())) {
        car->SetSirenIndex(plat::Rand() % 2);
    }
}

void CPPlayer::SetEngineVolume(float volume) {
    const CPCar* const car = GetCar();
    // Each of the three sounds that exists gets the same volume; a car without loaded sounds is
    // left untouched.
    if (car == nullptr || !car->HasSounds()) {
        return;
    }
    for (const CPRefPtr<CNSound>* sound : {&car->GetEngineSound(), &car->GetSquealSound(), &car->GetNitroSound()}) {
        if (*sound) {
            (*sound)->SetVolume(volume);
        }
    }
}

void CPPlayer::ApplyImpulse(const D3DXVECTOR3& position, const D3DXVECTOR3& impulse) {
    if (plat::physics::RigidBody* const body = RigidBodyOf(*this)) {
        // The physics call takes the impulse first and the point second, the reverse of this
        // method's parameters.
        body->ApplyImpulse(ToKit(impulse), ToKit(position));
    }
}

D3DXVECTOR3 CPPlayer::GetForwardDirection() const {
    plat::gfxx::D3DXMATRIX rotation;
    plat::gfxx::D3DXMatrixRotationQuaternion(&rotation, &GetRotation());
    const D3DXVECTOR3 back(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 turned;
    plat::gfxx::D3DXVec3TransformCoord(&turned, &back, &rotation);
    D3DXVECTOR3 forward;
    plat::gfxx::D3DXVec3Normalize(&forward, &turned);
    return forward;
}

D3DXVECTOR4 CPPlayer::GetCarVelocity() const {
    const CPCar* const car = GetCar();
    return car != nullptr ? car->GetVelocity() : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
}

// The car reference is held as a CPCarBase, and this cast relies on it being a CPCar.
CPCar* CPPlayer::GetCar() const { return static_cast<CPCar*>(GetCarRef().Get()); }

bool CPPlayer::CreateShadow() {
    // The revive happens even when no shadow model loads.
    dead_ = false;
    deathReported_ = false;
    CPMeshLibrary* const meshes = GetMeshLibrary();
    shadow_ = meshes != nullptr ? meshes->LoadModel("shadow.rdf", kShadowLayer) : CPRefPtr<CPGameObject>();
    if (!shadow_) {
        return true;
    }
    const CPCar* const car = GetCar();
    CPMaterialManager* const materials = GetMaterialManager();
    auto* const part = dynamic_cast<CPRenderObject*>(shadow_->GetRenderable().Get());
    if (car != nullptr && materials != nullptr && part != nullptr) {
        // The material from the car's shadow name is set only when the car, the material manager
        // and a render object all exist; otherwise the model keeps the material it loaded with.
        part->SetMaterial(materials->GetMaterial(kShadowLayer, "shadow.fx", {car->GetParams().shadowName}));
    }
    shadow_->SetVisible(true);
    shadow_->SetStatic(1);
    if (shadow_->GetRenderable()) {
        shadow_->GetRenderable()->SetBatchFlag(false);
    }
    return true;
}

void CPPlayer::StepVehicle() {
    // The cooldown is clamped at 0. For example, 0.3 left with DeltaTime 0.5 gives 0, not -0.2.
    respawnCooldown_ = std::max(respawnCooldown_ - DeltaTime, 0.0f);
    CPCar* const car = GetCar();
    if (!inputLocked_ && car != nullptr) {
        car->SetDrive(throttle_, steering_);
    }
}

void CPPlayer::Spawn(bool) {
    if (inputLocked_ || respawnCooldown_ > 0.0f) {
        return;
    }
    // The cooldown starts only after a successful placement, so without a route Spawn may try
    // again on the next pass.
    if (PlaceOnRoute()) {
        respawnCooldown_ = kRespawnCooldown;
    }
}

// Back on the route as a respawn places it, whatever the lock and the
// cooldown; without a route, stopped and upright over the ground nearest
// where it left, wholly inside its edge, facing as it did.
void CPPlayer::LeftWorld() {
    if (PlaceOnRoute()) {
        return;
    }
    // Where the body left, which the object follows only at the pass's end.
    const plat::physics::RigidBody* const body = RigidBodyOf(*this);
    // The body's rotation and position are used when there is a rigid body; the object's own are
    // used only without one.
    const D3DXQUATERNION rotation = body != nullptr ? FromKit(body->GetRotationQ()) : GetRotation();
    plat::gfxx::D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &rotation);
    // This yaw keeps only the turn about z. With yaw 0.5 alone, _21 is -sin 0.5 and _22 is cos
    // 0.5, so atan2 returns 0.5.
    PlaceUpright(RestingSpot(body != nullptr ? FromKit(body->GetPos()) : GetPosition()),
                 std::atan2(-turn._21, turn._22));
}

// Over the ground near the point, clear of the other bodies, as high over
// the ground there as a respawn puts a car.
D3DXVECTOR3 CPPlayer::RestingSpot(const D3DXVECTOR3& point) const {
    D3DXVECTOR3 spot(point.x, point.y, 0.0f);
    if (CPPhysics* const physics = GetPhysics()) {
        spot = physics->RestingSpot(*this, point, 0.0f);
        // The height comes from the physics grid cell under the spot, not from the spot itself. A
        // cell height of 10 gives z = 12 after the lift below; without physics, z is 2.
        spot.z = physics->GetGridCell(physics->GetGridCoords(spot)).height;
    }
    spot.z += kRespawnHeight;
    return spot;
}

// Stopped at the point, turned about the up axis only.
void CPPlayer::PlaceUpright(const D3DXVECTOR3& point, float yaw) {
    StopMotion();
    SetPosition(point);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION rotation;
    plat::gfxx::D3DXQuaternionRotationAxis(&rotation, &up, yaw);
    SetRotation(rotation);
    UpdateTransform();
}

// Empty when there is a route with a node to place the car on.
std::string CPPlayer::RouteRefusal() const {
    if (world_ == nullptr || !world_->GetRespawnSpline()) {
        return "the vehicle has no respawn route";
    }
    if (world_->GetRespawnSpline()->GetFirstNode() == nullptr) {
        return "the respawn route \"" + ClipForLog(world_->GetRespawnSpline()->GetPathName()) +
               "\" has no node to place the vehicle on";
    }
    return std::string();
}

bool CPPlayer::PlaceOnRoute() {
    // A script may ask every pass: the refusal is logged once an episode,
    // which lasts until the car is placed.
    const std::string refusal = RouteRefusal();
    if (!refusal.empty()) {
        if (!spawnRefusalLogged_) {
            LogMessage(GetLogStream(), 0, "Spawn: %s\n", refusal.c_str());
        }
        spawnRefusalLogged_ = true;
        return false;
    }
    spawnRefusalLogged_ = false;
    const std::vector<CPPlayer*> vehicles = world_->GetVehicles();
    // When the level number leaves 3 after division by 4 (for example level 7), the search starts
    // from the first listed vehicle instead of this one.
    const D3DXVECTOR3 from =
        world_->GetLevelNumber() % 4 == 3 && !vehicles.empty() ? vehicles.front()->GetPosition() : GetPosition();
    CPLine* segment = nullptr;
    // This call only picks the segment, and its heading is discarded. The second call measures
    // from the chosen spot, sets the camera for the player vehicle, and its heading plus a quarter
    // turn becomes the yaw.
    RespawnHeading(from, segment);
    const D3DXVECTOR3 spot = RestingSpot(RespawnPoint(*segment));
    PlaceUpright(spot, RespawnHeading(spot, segment) + plat::gfxx::D3DX_PI / 2.0f);
    return true;
}

float CPPlayer::RespawnHeading(const D3DXVECTOR3& point, CPLine*& node) const {
    const CPRefPtr<CPSpline> route = world_->GetRespawnSpline();
    node = route->GetFirstNode();
    // Passed as a variable, starting at kRespawnSearchRadius (200).
    float radius = kRespawnSearchRadius;
    float heading = route->FindNearestPoint(point, radius, 0, node);
    // For example, heading h on level 5, not reversed, gives h + π + π.
    if (!world_->IsReversed()) {
        heading += plat::gfxx::D3DX_PI;
    }
    heading += LevelTurn(world_->GetLevelNumber());
    if (world_->GetPlayerVehicle() == this) {
        world_->SetCameraHeading(heading);
    }
    return heading;
}

// The segment's start, middle and end in turn; the end when none is clear.
D3DXVECTOR3 CPPlayer::RespawnPoint(const CPLine& segment) const {
    // A start or middle point is taken only when it is clear of every vehicle; the end point is
    // returned without that check.
    for (const D3DXVECTOR3& point : {segment.GetFirstPoint(), segment.GetCentre()}) {
        if (IsClearAt(point)) {
            return point;
        }
    }
    return segment.GetSecondPoint();
}

bool CPPlayer::IsClearAt(const D3DXVECTOR3& point) const {
    for (const CPPlayer* const other : world_->GetVehicles()) {
        if (other != this && !IsClearOf(*other, point)) {
            return false;
        }
    }
    const CPPlayer* const player = world_->GetPlayerVehicle();
    // The player vehicle is tested here as well, so if it is also in the list it is simply tested
    // twice.
    return player == nullptr || player == this || IsClearOf(*player, point);
}

bool CPPlayer::IsClearOf(const CPPlayer& other, const D3DXVECTOR3& point) const {
    const BoundingBox& box = other.GetBoundsBox();
    // Uses this vehicle's current bounds, together with a sphere of kRespawnClearance (5) around
    // the point tested against the other vehicle's box.
    return !BoxesOverlap(GetBoundsBox(), box) && !box.IntersectsSphere(point, kRespawnClearance);
}

void CPPlayer::StopMotion() const {
    plat::physics::RigidBody* const body = RigidBodyOf(*this);
    if (body == nullptr) {
        return;
    }
    // All four are cleared, so no force, torque, velocity or spin carries over into the new
    // placement.
    body->SetForce({}, body->GetPos());
    body->SetTorque({});
    body->SetVelocity({});
    body->SetAngularMomentum({});
}
