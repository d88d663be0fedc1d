/*
 * Drives one vehicle along the first route. Each Think reads the vehicle's speed, position and
 * forward axis. Steer then finds the nearest route point ahead and turns the heading error and the
 * sideways offset into a steering value, which is nudged away from vehicles in the forward ray,
 * clamped and shaped. Bends, hard turns, hard steering and the gap to the player can brake, cut
 * the throttle or withhold nitro. CheckStuck and Reverse may then flip both outputs before Think
 * hands throttle, steering and nitro to the vehicle.
 */
#include "game/ai/AI_Vehicle.h"

#include <algorithm>
#include <cmath>

#include "core/GeometryUtilities.h"
#include "game/ai/AI_Task.h"
#include "game/vehicles/PPlayer.h"
#include "scene/PLine.h"
#include "scene/RayQuery.h"

using plat::gfxx::D3DX_PI;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The search radius of the nearest route segment.
constexpr float kSearchRadius = 100.0f;
constexpr float kSideGain = 0.22f;
constexpr float kAvoidGain = 0.2625f;
constexpr float kBendSpeed = 10.0f;
constexpr float kBendAngle = 0.7f;
// BendAhead compares only the segments 8 to 11 steps past the cursor.
constexpr int32_t kBendFirst = 8;
constexpr int32_t kBendLast = 11;
constexpr float kHardTurn = 0.59999996f;
constexpr float kHardTurnSpeed = 5.0f;
// This equals 1/kMaxSteer, so the shaping in Steer maps a clamped steer of 0.7 to 0.7 and, for
// example, 0.35 to about 0.175.
constexpr float kResponse = 1.4285715f;
constexpr float kDeadZone = 0.02f;
constexpr float kHardDeadZone = 0.1f;
constexpr float kHardThrottle = 0.33333334f;
constexpr int32_t kGapSearchBehind = 100;
constexpr int32_t kGapSearchAhead = 50;
constexpr float kFarGapThrottle = 0.2f;
constexpr float kNearGapThrottle = 1.2f;
constexpr float kStuckDistanceSq = 1.0f;

CPLine* Step(CPLine* node, bool towardsPrevious) {
    return towardsPrevious ? node->GetPrevious() : node->GetNext();
}

// Steps from node until target, at most limit; -1 when not met.
int32_t StepsTo(CPLine* node, const CPLine* target, int32_t limit, bool towardsPrevious) {
    // Step 0 tests node itself, so up to limit + 1 segments are checked; a null link ends the walk
    // early.
    for (int32_t k = 0; k <= limit && node != nullptr; ++k) {
        if (node == target) {
            return k;
        }
        node = Step(node, towardsPrevious);
    }
    return -1;
}

}  // namespace

void AI_Vehicle::SetTarget(int32_t slot, CPLine* segment) {
    if (slot >= 0 && slot < DriverWorld::kRouteCount) {
        cursors_[static_cast<size_t>(slot)] = segment;
    }
    // The routes are fetched anew on every call, even when the slot is out of range and nothing is
    // stored.
    routes_ = world_ != nullptr ? world_->GetRoutes() : DriverWorld::Routes{};
}

void AI_Vehicle::SetWorld(DriverWorld* world) {
    world_ = world;
    routes_ = world_ != nullptr ? world_->GetRoutes() : DriverWorld::Routes{};
    if (world_ == nullptr) {
        cursors_.fill(nullptr);
        vehicle_ = nullptr;
    }
}

void AI_Vehicle::Think(float step) {
    if (!vehicle_ || vehicle_->IsInputLocked() || !routes_[0] || cursors_[0] == nullptr) {
        return;
    }
    ReadVehicle();
    bool nitro = true;
    // While the start timer is still negative, Steer is skipped, so the vehicle gets nitro with
    // whatever throttle and steering were left from before (at first, full throttle and no
    // steering).
    startTimer_ += step;
    if (startTimer_ > 0.0f) {
        nitro = Steer(step);
    }
    vehicle_->SetNitro(nitro ? 1.0f : 0.0f);
    vehicle_->SetDriveInput(throttleFactor_ * kThrottleShare, steeringOutput_);
}

void AI_Vehicle::ReadVehicle() {
    const plat::gfxx::D3DXVECTOR4 velocity = vehicle_->GetCarVelocity();
    speed_ = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    position_ = vehicle_->GetPosition();
    // The model's forward axis is -y; transforming it as a direction by the world matrix gives
    // forward_ in world space.
    const D3DXVECTOR3 ahead(0.0f, -1.0f, 0.0f);
    plat::gfxx::D3DXVec3TransformNormal(&forward_, &ahead, &vehicle_->GetWorldMatrix());
    plat::gfxx::D3DXVec3Normalize(&forward_, &forward_);
}

float AI_Vehicle::AngleTo(float heading) const {
    const D3DXVECTOR3 d(std::cos(heading), std::sin(heading), 0.0f);
    const float angle = SafeAcos(plat::gfxx::D3DXVec3Dot(&d, &forward_));
    return d.x * forward_.y - d.y * forward_.x < 0.0f ? -angle : angle;
}

bool AI_Vehicle::Steer(float step) {
    bool nitro = true;
    // The look-ahead is twice the previous step's throttle factor, truncated, but at least 1: a
    // factor of 1.0 or 1.2 gives 2, while 0.33 or a negative factor while reversing gives 1.
    const int32_t ahead = std::max(static_cast<int32_t>(throttleFactor_ * 2.0f), 1);
    // side goes into FindNearestPoint holding the search radius and is used afterwards as the
    // sideways offset.
    float side = kSearchRadius;
    float heading = routes_[0]->FindNearestPoint(position_, side, againstRoute_ ? -ahead : ahead, cursors_[0]);
    if (againstRoute_) {
        side = -side;
        heading -= D3DX_PI;
    }
    const float angle = AngleTo(heading);
    if (speed_ > kBendSpeed && BendAhead(angle)) {
        vehicle_->SetBrake(true);
        nitro = false;
    }
    // Example: an offset of 2 at speed 20 with a step of 1/60 adds about 0.147 rad to the heading
    // error.
    float steer = angle + side * speed_ * step * kSideGain;
    // The factor is reset every step, so the throttle cuts below last for one step only.
    throttleFactor_ = 1.0f;
    steer = std::clamp(steer + AvoidVehicles(side, step), -kMaxSteer, kMaxSteer);
    const bool hardTurn = std::fabs(steer) >= kHardTurn && speed_ > kHardTurnSpeed;
    vehicle_->SetBrake(hardTurn);
    nitro = nitro && !hardTurn;
    const float response = steer * std::fabs(steer) * kResponse;
    if (!hardSteering_) {
        steeringOutput_ = std::fabs(steer) > kDeadZone ? response : 0.0f;
    } else if (std::fabs(steer) > kHardDeadZone) {
        steeringOutput_ = response;
        nitro = false;
        throttleFactor_ *= kHardThrottle;
    } else {
        steeringOutput_ = 0.0f;
    }
    nitro = KeepGap() && nitro;
    CheckStuck(step);
    // Reverse runs after CheckStuck, so a vehicle found stuck starts backing out in the same step.
    if (reversing_) {
        Reverse(step);
    }
    return nitro;
}

bool AI_Vehicle::BendAhead(float angle) const {
    const bool reversed = world_ != nullptr && world_->IsReversed();
    CPLine* node = cursors_[0];
    for (int32_t k = 1; k <= kBendLast && node != nullptr; ++k) {
        node = Step(node, reversed);
        if (k >= kBendFirst && node != nullptr &&
            std::fabs(AngleTo(node->GetHeading() - (reversed ? D3DX_PI : 0.0f)) - angle) > kBendAngle) {
            return true;
        }
    }
    return false;
}

float AI_Vehicle::AvoidVehicles(float side, float step) const {
    float turn = 0.0f;
    if (const AI_Task* const task = GetAITask()) {
        for (const CPRefPtr<AI_Vehicle>& driver : task->GetFirstDrivers()) {
            // Each of the other first-group drivers whose vehicle the forward ray hits adds the
            // same nudge, as does the player.
            if (driver.Get() != this && driver->vehicle_ && HitsVehicle(*driver->vehicle_)) {
                turn += side * speed_ * step * kAvoidGain;
            }
        }
    }
    CPPlayer* const player = world_ != nullptr ? world_->GetPlayerVehicle() : nullptr;
    if (player != nullptr && HitsVehicle(*player)) {
        turn += side * speed_ * step * kAvoidGain;
    }
    return turn;
}

bool AI_Vehicle::HitsVehicle(CPPlayer& other) const {
    RayQuery query;
    query.ignore = vehicle_.Get();
    query.origin = position_;
    query.direction = forward_;
    query.length = kLookLength;
    return other.IntersectRay(query);
}

// The player's segment far one way slows the driver and saves its nitro;
// near the other way it speeds the driver up.
bool AI_Vehicle::KeepGap() {
    const CPLine* const player = world_ != nullptr ? world_->GetPlayerSegment() : nullptr;
    if (player == nullptr || cursors_[0] == nullptr) {
        return true;
    }
    const bool reversed = world_->IsReversed();
    const int32_t behind = StepsTo(cursors_[0], player, kGapSearchBehind, !reversed);
    if (behind >= 0) {
        // Example with the default limits 5 and 20: a count of 3 keeps nitro, 12 withholds it, and
        // 25 also cuts the throttle to a fifth.
        if (behind > farGap_) {
            throttleFactor_ *= kFarGapThrottle;
            return false;
        }
        return behind <= nearGap_;
    }
    // This is reached only when the backward search found no player; a player fewer than nearGap_
    // segments forward raises the throttle by a fifth.
    const int32_t ahead = StepsTo(cursors_[0], player, kGapSearchAhead, reversed);
    if (ahead >= 0 && ahead < nearGap_) {
        throttleFactor_ *= kNearGapThrottle;
    }
    return true;
}

void AI_Vehicle::CheckStuck(float step) {
    stuckTimer_ += step;
    // The check runs about every 1.5 s; travelling less than 1 unit in that time starts a reverse,
    // unless one is already running or input is locked.
    if (stuckTimer_ <= kStuckCheck) {
        return;
    }
    const D3DXVECTOR3 moved = position_ - lastPosition_;
    if (!reversing_ && !vehicle_->IsInputLocked() && plat::gfxx::D3DXVec3LengthSq(&moved) < kStuckDistanceSq) {
        reversing_ = true;
        reverseTimer_ = 0.0f;
    }
    lastPosition_ = position_;
    stuckTimer_ = 0.0f;
}

void AI_Vehicle::Reverse(float step) {
    reverseTimer_ += step;
    if (throttleFactor_ > 0.0f) {
        // Only a positive factor is negated, and steering is mirrored each step until kReverseTime
        // seconds have passed.
        throttleFactor_ = -throttleFactor_;
    }
    steeringOutput_ = -steeringOutput_;
    if (reverseTimer_ > kReverseTime) {
        reversing_ = false;
    }
}
