/*
 * Drives a streak shot whose head flies along a fixed line while its tail trails behind at
 * tailFactor_ of the head's pace. Init reads the parameters and builds the quad, and Launch resets
 * the distances and puts the tail at the launch point. Update then runs Fly until the range or a
 * stopping hit sets state_ to 1, after which Fade pulls the tail up to the head. launchPosition_
 * serves as the head point and moves forward each step, tail_ and the two distance counters move
 * with it, and every change ends in Rebuild rewriting the quad corners.
 */
#include "game/weapons/PRibbonShot.h"

#include <array>
#include <cmath>

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotParts.h"
#include "game/weapons/ShotWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// How far a piercing head steps past a face it hit.
constexpr float kPierceStep = 0.01f;
constexpr float kTinyLength = 1e-6f;
// Items 0 to 7 come before the impulse; when pushes_ is set the impulse is item 8, and the launch
// sound follows the last parameter.
constexpr size_t kItemsBeforeImpulse = 8;
const std::array<plat::gfxx::D3DXVECTOR2, 4> kRibbonUv = {{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};

}  // namespace

CPRibbonShot::CPRibbonShot(const std::string& weaponName, float tailFactor, bool pierces, bool pushes)
    : CPShot(weaponName), tailFactor_(tailFactor), pierces_(pierces), pushes_(pushes) {}

bool CPRibbonShot::Init(const std::vector<std::string>& params) {
    // The parameters and the launch sound after them.
    const size_t needed = kItemsBeforeImpulse + (pushes_ ? 1 : 0) + 1;
    // For example, a pushing shot needs 8 + 1 + 1 = 10 items and a plain one 9.
    if (params.size() < needed) {
        return false;
    }
    ShotItems items(GetWeaponName(), params);
    playerSide_ = items.IsPlayerSide(0) ? 1 : 0;
    speed_ = items.Number(1, "speed", kAnyDistance);
    damage_ = items.Number(2, "damage", kAnyAmount);
    halfWidth_ = items.Number(3, "half width", kAnyDistance);
    texture_ = items.Text(4);
    effect_ = items.Text(5);
    layer_ = items.Whole(6, "render layer", kAnyLayer);
    impactWeapon_ = items.Text(7);
    impulse_ = pushes_ ? items.Number(kItemsBeforeImpulse, "impulse", kAnyAmount) : 0.0f;
    if (!items.Usable()) {
        return false;
    }
    ribbon_ = NewShotQuad(*this, ShotMaterial(layer_, effect_, texture_), kRibbonUv);
    return CPShot::Init(params);
}

void CPRibbonShot::CopyRibbonFields(CPRibbonShot& clone) {
    CopyShotFields(clone);
    clone.CopyFrom(CPRefPtr<CPGameObject>(this));
    // The clone gets a quad of its own from NewShotQuad, built on this ribbon's material, or on no
    // material when this shot has no ribbon.
    clone.ribbon_ = NewShotQuad(clone, ribbon_ ? ribbon_->GetMaterial() : nullptr, kRibbonUv);
    clone.speed_ = speed_;
    clone.damage_ = damage_;
    clone.impactWeapon_ = impactWeapon_;
    clone.playerSide_ = playerSide_;
    clone.halfWidth_ = halfWidth_;
    clone.impulse_ = impulse_;
}

void CPRibbonShot::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                          CPRefPtr<CPGameObject> owner) {
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
    launchPosition_ = position;
    launchDirection_ = direction;
    headDistance_ = 0.0f;
    tailDistance_ = 0.0f;
    fadeLength_ = 0.0f;
    tail_ = position;
    state_ = 0;
    // A negative override keeps the configured damage; an override of 0 or more replaces it, also
    // for later launches of this object.
    if (damageOverride >= 0.0f) {
        damage_ = damageOverride;
    }
    // With head and tail both at the launch point the first quad has zero length.
    Rebuild(1.0f);
}

bool CPRibbonShot::Update() { return state_ == 0 ? Fly() : Fade(); }

bool CPRibbonShot::Fly() {
    const float step = speed_ * DeltaTime;
    RayQuery query;
    query.origin = launchPosition_;
    query.direction = launchDirection_;
    // The ray only covers this frame's step, so anything farther on is left for later frames.
    query.length = step;
    if (CrossRay(query)) {
        Hit(query);
        return true;
    }
    // Without a hit the head moves the whole step and the tail tailFactor_ of it.
    Advance(step, step);
    Rebuild(1.0f);
    // Past kRange the head stops and the impact weapon goes off at the head with an upward normal
    // and -1 as its override, which the launch code here treats as none.
    if (headDistance_ > kRange) {
        StartFading();
        FireWeapon(impactWeapon_, launchPosition_, D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f);
    }
    return true;
}

void CPRibbonShot::Hit(const RayQuery& query) {
    // After CrossRay the query's length is used as the distance from the head to the hit point.
    const float distance = query.length;
    const D3DXVECTOR3 point = query.origin + query.direction * distance;
    // A scripted object found by the ray takes precedence over the plain hit object for the push
    // and the damage.
    const CPRefPtr<CPGameObject>& target = query.scriptedObject ? query.scriptedObject : query.hitObject;
    // Only an impulse shot pushes, and only a target with a rigid body; the push is
    // launchDirection_ times impulse_, applied at the hit point.
    if (pushes_ && target && target->GetPhysicData() && target->GetPhysicData()->GetRigidBody()) {
        target->GetPhysicData()->GetRigidBody()->ApplyImpulse(ToKit(launchDirection_ * impulse_), ToKit(point));
    }
    if (!pierces_) {
        // A stopping hit records the fade length before the head moves, so the fade scales against
        // the streak as it was at the last full step.
        fadeLength_ = headDistance_ - tailDistance_;
    }
    // A piercing head is placed kPierceStep past the face so the next frame's ray starts beyond
    // it, while the next line keeps headDistance_ counting only the real distance: a hit 4 units
    // ahead moves the head 4.01 but adds 4. The tail moves tailFactor_ of the hit distance either
    // way.
    Advance(pierces_ ? distance + kPierceStep : distance, distance);
    headDistance_ -= pierces_ ? kPierceStep : 0.0f;
    Rebuild(1.0f);
    if (!pierces_) {
        // Only a stopping shot starts to fade here; a piercing one goes on in Fly.
        state_ = 1;
    }
    // The hit plane's first three terms give the face normal; the damage direction is its
    // ground-plane part made unit, or zero for a level face.
    const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
    if (target) {
        target->SendDamage(point, UnitOrZero(D3DXVECTOR3(normal.x, normal.y, 0.0f)), damage_, 0, false);
    }
    // The impact weapon fires at the head's new position, which for a piercing shot is just past
    // the face.
    FireWeapon(impactWeapon_, launchPosition_, normal, -1.0f);
}

bool CPRibbonShot::Fade() {
    // The tail keeps gaining on the stopped head at its flight pace.
    const float shrink = speed_ * DeltaTime * tailFactor_;
    tailDistance_ += shrink;
    // A streak that never grew has nothing left to fade.
    const float left = fadeLength_ > kTinyLength ? (headDistance_ - tailDistance_) / fadeLength_ : 0.0f;
    // For example, with fadeLength_ 10, the head at 100 and the tail now at 95, left is 0.5, which
    // Rebuild puts on the head corners' u.
    bool living = true;
    // The tail stops at the head and the shot reports itself finished on this frame.
    if (tailDistance_ >= headDistance_) {
        tailDistance_ = headDistance_;
        living = false;
    }
    // The tail point moves along the fixed line so it stays in step with tailDistance_.
    tail_ += launchDirection_ * shrink;
    Rebuild(left);
    return living;
}

// The head moves by the first length; the tail by the tail's share of the
// second.
void CPRibbonShot::Advance(float head, float tail) {
    headDistance_ += head;
    tailDistance_ += tailFactor_ * tail;
    launchPosition_ += launchDirection_ * head;
    tail_ += launchDirection_ * (tailFactor_ * tail);
}

void CPRibbonShot::StartFading() {
    state_ = 1;
    // The fade length is the streak's length when fading starts; Fade divides by it to scale the
    // texture.
    fadeLength_ = headDistance_ - tailDistance_;
}

bool CPRibbonShot::CrossRay(RayQuery& query) const {
    return CrossSideRay(query, playerSide_ != 0);
}

// The corners are written in world space on an unmoved object, so no
// transform applies to them.
void CPRibbonShot::Rebuild(float headU) {
    if (!ribbon_) {
        return;
    }
    // side spans half the width across the tail-to-head line towards the eye, so the quad turns to
    // face the camera.
    const D3DXVECTOR3 side = AcrossToEye(launchPosition_ - tail_, tail_, launchDirection_) * halfWidth_;
    std::vector<CPVertex> corners = BandCorners(*ribbon_, tail_, launchPosition_, side);
    // Corners 1 and 2 have u 1 in kRibbonUv; headU replaces it, so 1 shows the whole texture and a
    // smaller value during fading shows less of it over the quad.
    corners[1].u0 = headU;
    corners[2].u0 = headU;
    SetBandCorners(*this, *ribbon_, std::move(corners));
}
