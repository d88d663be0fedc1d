/*
 * Steers a homing rocket: each Update gathers objects within 45 degrees of the heading, lets a
 * player rocket keep or pick a target, turns towards any target by a capped angle, then tests the
 * next step. The step ends in HandleHit, in a burst once the distance passes kRange, or in a move
 * with trail puffs spread over it. Other rockets get the player vehicle as target at launch and,
 * in this code, never choose again.
 */
#include "game/weapons/PSRocket.h"

#include <algorithm>
#include <cmath>

#include "core/FrameValues.h"
#include "core/GeometryUtilities.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The nearest-object search starts at this squared distance, so only objects closer than about 316
// units can become a target.
constexpr float kFarthestSquared = 100000.0f;
// Upward impulse given to each rigid body the player rocket's target search passes.
const D3DXVECTOR3 kWedgeNudge(0.0f, 0.0f, 2.0f);

// The line (a, b, c) through the point along the direction in the ground
// plane.
D3DXVECTOR3 LineAlong(const D3DXVECTOR3& direction, const D3DXVECTOR3& point) {
    // For example, direction (1, 0) through (3, 4) gives (0, -1, 4), the line y = 4, which the
    // point satisfies as a x + b y + c = 0.
    return {direction.y, -direction.x, direction.x * point.y - direction.y * point.x};
}

}  // namespace

CPRefPtr<CPShot> CPSRocket::Clone() {
    CPRefPtr<CPSRocket> clone(new CPSRocket(GetWeaponName()));
    CopyRocketFields(*clone);
    return clone;
}

// A player's rocket keeps the target its shot object holds.
void CPSRocket::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                       CPRefPtr<CPGameObject> owner) {
    StartFlight(damageOverride);
    distance_ = 0.0f;
    // A rocket that is not the player's homes on the player vehicle from the start, or on nothing
    // without a world.
    if (playerSide_ == 0) {
        ShotWorld* const world = World();
        target_ = world != nullptr ? world->GetPlayerVehicle() : nullptr;
    }
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
}

// Objects in front within 45 degrees either side of the heading, in the
// ground plane.
std::vector<CPRefPtr<CPGameObject>> CPSRocket::CollectWedge() const {
    std::vector<CPRefPtr<CPGameObject>> wedge;
    ShotWorld* const world = World();
    if (world == nullptr) {
        return wedge;
    }
    const float quarter = plat::gfxx::D3DX_PI / 4.0f;
    const D3DXVECTOR3 left = TurnedAboutZ(launchDirection_, quarter);
    const D3DXVECTOR3 right = TurnedAboutZ(launchDirection_, -quarter);
    // The two lines through the rocket, turned 45 degrees each way, bound the wedge the world
    // collects.
    world->CollectObjectsBetweenLines(LineAlong(left, launchPosition_), LineAlong(right, launchPosition_), wedge);
    return wedge;
}

// The current target stays while it is in the wedge; otherwise the nearest
// object of the wedge, or none. Every rigid body passed on the way gets a
// nudge upwards.
void CPSRocket::ChooseTarget(const std::vector<CPRefPtr<CPGameObject>>& wedge) {
    CPRefPtr<CPGameObject> best;
    float bestSquared = kFarthestSquared;
    for (const CPRefPtr<CPGameObject>& object : wedge) {
        // Finding the current target keeps it and ends the pass, so objects after it in the wedge
        // get no nudge this frame.
        if (object == target_) {
            return;
        }
        const CPRefPtr<CPPhysicData>& data = object->GetPhysicData();
        if (data && data->GetRigidBody() != nullptr) {
            data->GetRigidBody()->ApplyImpulse(ToKit(kWedgeNudge), ToKit(object->GetPosition()));
        }
        const D3DXVECTOR3 offset = object->GetPosition() - launchPosition_;
        const float squared = plat::gfxx::D3DXVec3LengthSq(&offset);
        // The strict comparison keeps the earlier of two equally near objects.
        if (squared < bestSquared) {
            best = object;
            bestSquared = squared;
        }
    }
    // No object nearer than the cap leaves the rocket without a target.
    target_ = best;
}

void CPSRocket::TurnTowardTarget() {
    D3DXVECTOR3 toTarget = target_->GetPosition() - launchPosition_;
    plat::gfxx::D3DXVec3Normalize(&toTarget, &toTarget);
    // The turn is the angle to the target capped at kTurnRate per second; a rocket 0.5 radians off
    // with a cap of 0.1 this frame turns 0.1.
    const float angle = SafeAcos(plat::gfxx::D3DXVec3Dot(&toTarget, &launchDirection_));
    const float turn = std::min(angle, kTurnRate * DeltaTime);
    D3DXVECTOR3 axis;
    plat::gfxx::D3DXVec3Cross(&axis, &toTarget, &launchDirection_);
    D3DXMATRIX rotation;
    // Rotating about the cross product by the negated angle turns the heading towards the target.
    plat::gfxx::D3DXMatrixRotationAxis(&rotation, &axis, -turn);
    launchDirection_ = Turned(launchDirection_, rotation);
}

bool CPSRocket::End(const D3DXVECTOR3& position) {
    target_ = nullptr;
    Explode(position, launchDirection_);
    return false;
}

bool CPSRocket::Update() {
    const std::vector<CPRefPtr<CPGameObject>> wedge = CollectWedge();
    if (playerSide_ != 0) {
        ChooseTarget(wedge);
    }
    if (target_) {
        TurnTowardTarget();
    }
    SetRotation(DownAxisOnto(launchDirection_));
    // The flight clock runs at twice the frame time, as for the ballistic shell, and sets the
    // trail spacing.
    flightTime_ += 2.0f * DeltaTime;

    RayQuery query;
    query.origin = launchPosition_;
    plat::gfxx::D3DXVec3Normalize(&query.direction, &launchDirection_);
    query.length = speed_ * DeltaTime + reach_;
    // Without a hit the rocket moves the whole tested length, reach_ included, because stepLength
    // holds it before CrossRay can change query.length.
    const float stepLength = query.length;
    if (CrossRay(query)) {
        // On a hit the rocket moves to the hit point and counts that distance.
        launchPosition_ = launchPosition_ + query.direction * query.length;
        SetPosition(launchPosition_);
        distance_ += query.length;
        // A hit that takes the distance past kRange bursts through End without HandleHit, so no
        // script is told of it.
        if (distance_ > kRange) {
            return End(launchPosition_);
        }
        HandleHit(query, launchDirection_);
        target_ = nullptr;
        return false;
    }
    const D3DXVECTOR3 from = launchPosition_;
    launchPosition_ = launchPosition_ + query.direction * stepLength;
    const D3DXVECTOR3 step = launchPosition_ - from;
    const float behind = flightTime_ - lastTrailTime_;
    // The puffs of one step lie evenly along it, the first at its start.
    SpawnTrail([&](float last) { return from + step * (1.0f - (flightTime_ - last) / behind); });
    SetPosition(launchPosition_);
    distance_ += stepLength;
    if (distance_ > kRange) {
        return End(launchPosition_);
    }
    UpdateTransform();
    return true;
}
