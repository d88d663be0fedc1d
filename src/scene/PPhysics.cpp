/*
 * Runs the single physics service: objects with a physics attachment get kit bodies made through a
 * lazily created simulator, fixed steps advance the simulation, and active objects copy their
 * rigid bodies' poses back each pass. Released bodies are parked far below the world and freed a
 * few passes later. Bodies that leave the world's bounds have their owners told, with placement
 * spots shared across one pass so returning bodies do not land on each other. A coarse height grid
 * and the world's bounds live here too, and teardown empties all of it, storage included.
 */
#include "scene/PPhysics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "game/puzzle/SpawnPlacement.h"
#include "game/vehicles/PCar.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/Simulator.h"
#include "scene/PGameObject.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Set by each constructor, so the most recently built service is the one GetPhysics returns.
CPPhysics* g_Physics = nullptr;

// Gravity pulls along negative z, so z is up; the plane reach and grid below use x and y.
constexpr plat::physics::Vec3 kGravity{0.0f, 0.0f, -9.8f};
// The damping a new rigid body carries until its attachment's CreateBody configures it.
constexpr float kCreationLinearDamping = 0.01f;
constexpr float kCreationAngularDamping = 0.005f;

// How far the body's shapes reach from its position in the plane, whichever
// way it turns about the up axis.
float PlaneReach(const plat::physics::Body& body) {
    // The box is measured from the body's position, so the farthest corner on each axis gives the
    // radius. For example, low (-1, -2) and high (3, 1) give hypot(3, 2), about 3.61.
    const plat::physics::AxisBox box = body.GetShapeBox();
    return std::hypot(std::max(std::fabs(box.low.x), std::fabs(box.high.x)),
                      std::max(std::fabs(box.low.y), std::fabs(box.high.y)));
}

// Emptied with its storage: a cleared container keeps what it had grown to.
template <typename Container>
void GiveBack(Container& container) {
    // Swapping with a fresh empty container releases the capacity, which clear() would keep.
    Container().swap(container);
}

// Truncated towards zero, then limited to 0 .. count - 1.
float GridIndex(float offset, int32_t count) {
    // Offset 13 with 4 cells: 13 / 6 is about 2.17, truncated to 2, within 0..3. Offset -7 gives
    // -1, raised to 0. With a count of 0, the limit of -1 also ends at 0.
    const float index = std::min(std::trunc(offset * (1.0f / CPPhysics::kCellSize)), static_cast<float>(count - 1));
    return index >= 0.0f ? index : 0.0f;
}

}  // namespace

CPPhysics* GetPhysics() { return g_Physics; }

// The default factory builds Bullet dynamics; it runs only when the simulator is first needed.
CPPhysics::CPPhysics() : CPPhysics([] { return std::make_unique<plat::physics::BulletDynamics>(); }) {}

CPPhysics::CPPhysics(DynamicsFactory factory) : factory_(std::move(factory)) { g_Physics = this; }

CPPhysics::~CPPhysics() {
    Teardown();
    // Only clears the global if no later service has replaced it.
    if (g_Physics == this) {
        g_Physics = nullptr;
    }
}

plat::physics::Simulator& CPPhysics::GetSimulator() {
    if (!simulator_) {
        simulator_ = std::make_unique<plat::physics::Simulator>(plat::physics::SimulatorSizes{}, kGravity, factory_());
    }
    return *simulator_;
}

// A pass without time changes nothing.
void CPPhysics::Update() {
    // A negative or NaN time fails the test below, so the pass does nothing at all, including
    // releases and syncing.
    const float frame = std::min(DeltaTime, kMostPhysicsSecondsPerPass);
    if (!(frame > 0.0f)) {
        return;
    }
    // The simulation runs at twice the frame time. For example, a frame of 0.025 s (within the
    // cap) adds 0.05 s, giving seven steps of 1/150 s with about 0.0033 s carried to the next
    // pass.
    accumulator_ += 2.0f * frame;
    plat::physics::Simulator& simulator = GetSimulator();
    while (accumulator_ >= kStep) {
        simulator.Advance(kStep, 1);
        accumulator_ -= kStep;
    }
    // Releases, strays and syncing run only after stepping, so objects follow the newest poses and
    // freeing counts stepping passes.
    RunReleases();
    ReturnStrays();
    SyncObjects();
}

void CPPhysics::End() {
    // The service is emptied before the task itself ends.
    Teardown();
    CPTask::End();
}

void CPPhysics::AddObject(const CPRefPtr<CPGameObject>& object, bool active, uint32_t geometryValue) {
    CPPhysicData* const data = object ? object->GetPhysicData().Get() : nullptr;
    // A second body would leave the first behind in the simulator.
    if (data == nullptr || data->HasBody()) {
        return;
    }
    CreateBodies(*data, object->GetPosition(), object->GetRotation(), active, geometryValue);
    plat::physics::Body* const body = data->GetAnimatedBody() != nullptr
                                          ? static_cast<plat::physics::Body*>(data->GetAnimatedBody())
                                          : data->GetRigidBody();
    // An immovable object's animated body gets the user data; otherwise its rigid body does.
    body->SetUserData(object.Get());
}

void CPPhysics::CreateBodies(CPPhysicData& data, const D3DXVECTOR3& position, const D3DXQUATERNION& rotation,
                             bool active, uint32_t geometryValue) {
    plat::physics::Simulator& simulator = GetSimulator();
    // Recorded before creation so Teardown can make the attachment forget the body.
    bodyHolders_.insert(&data);
    if (data.GetBodyShape().mass < 0.0f) {
        plat::physics::AnimatedBody* const body = simulator.CreateAnimatedBody();
        data.SetAnimatedBody(body);
        AddGeometries(*body, data, geometryValue);
        body->UpdateBoundingInfo();
        body->SetPos(ToKit(position));
        body->SetRotation(plat::physics::Normalize(ToKit(rotation)));
        return;
    }
    plat::physics::RigidBody* const body =
        data.IsParticle() ? simulator.CreateRigidParticle() : simulator.CreateRigidBody();
    data.SetRigidBody(body);
    AddGeometries(*body, data, geometryValue);
    body->UpdateBoundingInfo();
    body->SetAngularDamping(kCreationAngularDamping);
    body->SetLinearDamping(kCreationLinearDamping);
    // The active flag lives on the attachment; the kit body is not switched on or off here.
    data.SetActive(active);
}

// Boxes take their sizes as (size0, size2, size1); each geometry is turned
// by its quaternion conjugated.
void CPPhysics::AddGeometries(plat::physics::Body& body, CPPhysicData& data, uint32_t geometryValue) const {
    for (CollisionGeometry& shape : data.GetGeometries()) {
        plat::physics::Geometry* const geometry = body.AddGeometry();
        // The attachment keeps the kit geometry's handle, so each shape can reach its geometry
        // later.
        shape.geometry = geometry;
        if (shape.kind == CollisionGeometry::KindCylinder) {
            geometry->SetCylinder(shape.diameter, shape.size[1]);
        } else {
            geometry->SetBoxSize(shape.size[0], shape.size[2], shape.size[1]);
        }
        const plat::physics::Quat conjugate{-shape.rotation.x, -shape.rotation.y, -shape.rotation.z, shape.rotation.w};
        geometry->SetTransform({plat::physics::ToMatrix(plat::physics::Normalize(conjugate)), ToKit(shape.position)});
        geometry->SetUserData(geometryValue);
    }
}

void CPPhysics::CreateCar(CPRefPtr<CPGameObject> vehicle, bool sound) {
    if (!vehicle) {
        return;
    }
    CPRefPtr<CPCar> car(new CPCar(vehicle.Get()));
    vehicle->SetCarRef(car);
    car->Init(sound);
    car->LoadSounds(sound);
}

void CPPhysics::ActivateObject(const CPRefPtr<CPGameObject>& object) {
    CPPhysicData* const data = object ? object->GetPhysicData().Get() : nullptr;
    if (data == nullptr) {
        return;
    }
    activeObjects_.emplace(object.Get(), object);
    data->SetActive(true);
}

void CPPhysics::DeactivateObject(const CPRefPtr<CPGameObject>& object) {
    CPPhysicData* const data = object ? object->GetPhysicData().Get() : nullptr;
    if (data == nullptr) {
        return;
    }
    activeObjects_.erase(object.Get());
    data->SetActive(false);
    // The rigid body is chosen first here, unlike AddObject, which gives the animated body
    // priority.
    plat::physics::Body* const body = data->GetRigidBody() != nullptr
                                          ? static_cast<plat::physics::Body*>(data->GetRigidBody())
                                          : data->GetAnimatedBody();
    // Switched off only if on, so a body that is already resting is left untouched.
    if (body != nullptr && body->IsActive()) {
        body->SetActive(false);
    }
}

void CPPhysics::QueueBodyRelease(CPPhysicData& data) {
    if (plat::physics::RigidBody* const body = data.GetRigidBody()) {
        // The controller is removed before parking so the callback no longer runs on a body being
        // freed.
        if (data.GetController() != nullptr) {
            body->RemoveController(data.GetController());
        }
        releases_.push_back({body, nullptr, kReleaseCountdown});
        Park(*body);
    } else if (plat::physics::AnimatedBody* const animated = data.GetAnimatedBody()) {
        releases_.push_back({nullptr, animated, kReleaseCountdown});
        Park(*animated);
    }
    // Called even when the attachment held no body; the park depth still moves on below.
    data.ForgetBodies();
    bodyHolders_.erase(&data);
    // Each release parks 500 deeper, from -1000 down to -100000, which allows 199 distinct depths.
    // After that the next depth, -100500, wraps back to -1000.
    parkDepth_ -= kParkSpacing;
    if (parkDepth_ < kLowestParkDepth) {
        parkDepth_ = kFirstParkDepth;
    }
}

// Far below the world and apart from the others, so parked bodies never meet.
void CPPhysics::Park(plat::physics::Body& body) {
    // Clearing the user data means no contact on a parked body leads back to its former object.
    body.SetUserData(nullptr);
    body.SetPos({0.0f, 0.0f, parkDepth_});
    body.SetActive(false);
}

void CPPhysics::RunReleases() {
    for (auto it = releases_.begin(); it != releases_.end();) {
        // The countdown starts at 2 and goes to 1, then 0, then -1. The body is freed on the third
        // pass after it was queued.
        if (--it->countdown >= 0) {
            ++it;
            continue;
        }
        if (it->rigidBody != nullptr) {
            simulator_->FreeRigidBody(it->rigidBody);
        } else {
            simulator_->FreeAnimatedBody(it->animatedBody);
        }
        it = releases_.erase(it);
    }
}

// Every body the service holds, of whatever kind; the owners are told after
// the walk, since one that lets its body go changes the set. Those that
// come back rest apart from each other and from the bodies in the world.
void CPPhysics::ReturnStrays() {
    // Owners are held by reference, so one that drops itself in LeftWorld stays alive until the
    // loop ends.
    std::vector<CPRefPtr<CPGameObject>> strays;
    for (const CPPhysicData* data : bodyHolders_) {
        const plat::physics::RigidBody* const body = data->GetRigidBody();
        if (body != nullptr && body->IsActive() && data->GetOwner() != nullptr &&
            !worldBounds_.Holds(FromKit(body->GetPos()))) {
            strays.emplace_back(data->GetOwner());
        }
    }
    if (strays.empty()) {
        return;
    }
    // One line per episode; passes that fall within the episode add no lines.
    if (strayLines_.Opens(simulator_->GetElapsed())) {
        const D3DXVECTOR3 at = FromKit(strays.front()->GetPhysicData()->GetRigidBody()->GetPos());
        LogMessage(GetLogStream(), 0,
                   "Physics: %d bodies left the world, the first a %s at (%g, %g, %g); bodies that leave within a "
                   "second of the last are not logged",
                   static_cast<int>(strays.size()), strays.front()->GetTypeName(), at.x, at.y, at.z);
    }
    // Seeded with every active body in the world, so RestingSpot calls made during LeftWorld share
    // one set of spots and each return takes its spot from the rest.
    returns_ = std::make_unique<SpawnPlacement>(TakenSpots(nullptr));
    for (const CPRefPtr<CPGameObject>& stray : strays) {
        stray->LeftWorld();
    }
    // Outside a return pass, RestingSpot builds its spots afresh.
    returns_.reset();
}

SpawnPlacement CPPhysics::TakenSpots(const CPGameObject* except) const {
    SpawnPlacement taken(worldBounds_, 0.0f);
    for (const CPPhysicData* data : bodyHolders_) {
        const plat::physics::RigidBody* const body = data->GetRigidBody();
        // Only active bodies inside the bounds occupy spots; strays and resting bodies do not
        // block any.
        if (body != nullptr && body->IsActive() && data->GetOwner() != except &&
            worldBounds_.Holds(FromKit(body->GetPos()))) {
            taken.Take(FromKit(body->GetPos()));
        }
    }
    return taken;
}

D3DXVECTOR3 CPPhysics::RestingSpot(const CPGameObject& object, const D3DXVECTOR3& wanted, float height) {
    const CPPhysicData* const data = object.GetPhysicData().Get();
    const plat::physics::RigidBody* const body = data != nullptr ? data->GetRigidBody() : nullptr;
    // The spot is drawn in from the ground's edge by the body's plane reach. An object with no
    // rigid body uses an inset of 0.
    const float inset = body != nullptr ? PlaneReach(*body) : 0.0f;
    if (returns_) {
        return returns_->Rest(wanted, inset, height);
    }
    return TakenSpots(&object).Rest(wanted, inset, height);
}

// Objects whose body was released, or that have only an animated body,
// have nothing to follow.
void CPPhysics::SyncObjects() {
    for (const auto& [key, object] : activeObjects_) {
        // Animated bodies are static, so an object with one is left where it was put.
        const plat::physics::RigidBody* const body = object->GetPhysicData()->GetRigidBody();
        if (body == nullptr) {
            continue;
        }
        const D3DXQUATERNION rotation = FromKit(body->GetRotationQ());
        const D3DXVECTOR3 position = FromKit(body->GetPos());
        object->SetPosition(position);
        object->SetRotation(rotation);
        object->UpdateTransform();
    }
}

void CPPhysics::BuildGrid(const D3DXVECTOR2& origin, int32_t columns, int32_t rows) {
    gridOrigin_ = origin;
    // Negative sizes become an empty grid rather than a bad allocation.
    gridColumns_ = std::max(columns, 0);
    gridRows_ = std::max(rows, 0);
    // The outer index is the column (x) and the inner index is the row (y); every cell starts at
    // height 0.
    grid_.assign(static_cast<size_t>(gridColumns_), std::vector<GridCell>(static_cast<size_t>(gridRows_)));
}

void CPPhysics::SetCellHeight(int32_t column, int32_t row, float height) {
    if (column >= 0 && column < gridColumns_ && row >= 0 && row < gridRows_) {
        grid_[static_cast<size_t>(column)][static_cast<size_t>(row)].height = height;
    }
}

D3DXVECTOR2 CPPhysics::GetGridCoords(const D3DXVECTOR3& point) const {
    return {GridIndex(point.x - gridOrigin_.x, gridColumns_), GridIndex(point.y - gridOrigin_.y, gridRows_)};
}

const CPPhysics::GridCell& CPPhysics::GetGridCell(const D3DXVECTOR2& coords) const {
    static const GridCell kNoCell;
    // Compared as floats: a value far out of range must not be converted.
    if (!(coords.x >= 0.0f && coords.x < static_cast<float>(gridColumns_) && coords.y >= 0.0f &&
          coords.y < static_cast<float>(gridRows_))) {
        return kNoCell;
    }
    // Only reached with coordinates inside the grid, so the truncation stays in range.
    return grid_[static_cast<size_t>(coords.x)][static_cast<size_t>(coords.y)];
}

// Empties the service whether or not a simulator was ever made: what a
// level handed it (its ground above all) goes, storage included.
void CPPhysics::Teardown() {
    // Runs before the simulator is destroyed, so no attachment is left holding a handle to a freed
    // body.
    for (CPPhysicData* data : bodyHolders_) {
        data->ForgetBodies();
    }
    simulator_.reset();
    GiveBack(bodyHolders_);
    GiveBack(activeObjects_);
    GiveBack(heldReferences_);
    GiveBack(releases_);
    GiveBack(grid_);
    worldBounds_ = WorldBounds();
    gridColumns_ = 0;
    gridRows_ = 0;
}
