/*
 * Runs a ribbon-shaped shot: a textured quad stretched between a tail point and a head point that
 * moves along the launch direction. Init reads the weapon parameters and makes the quad, and
 * Launch resets head, tail and state. Each Update then either flies, testing a ray of one frame's
 * travel for a hit, or fades, pulling the tail up to the head. Every change to head or tail goes
 * through Rebuild, which rewrites the corners to face the camera. A hit may push the target's
 * rigid body, deals damage and fires an impact weapon; a piercing shot keeps flying.
 */
#include "game/PRibbonShot.h"

#include <cmath>

#include "Render/PMaterialManager.h"
#include "core/FrameValues.h"
#include "game/ShotGeometry.h"
#include "game/ShotWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// How far a piercing head steps past a face it hit.
constexpr float kPierceStep = 0.01f;
constexpr float kTinyLength = 1e-6f;
// Fixed parameters before the optional impulse; the impulse, when present, sits at this index.
constexpr size_t kItemsBeforeImpulse = 8;

// Unit length, or zero when the vector is too short to have a direction.
D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
    const float length = plat::gfxx::D3DXVec3Length(&v);
    // Dividing only above kTinyLength avoids a near-zero divisor; callers test for the zero vector
    // it returns.
    return length > kTinyLength ? v / length : D3DXVECTOR3();
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    plat::gfxx::D3DXVec3Cross(&out, &a, &b);
    return out;
}

// Corners run tail-top, head-top, head-bottom, tail-bottom with u 0,1,1,0 and v 0,0,1,1; indices
// 0,1,2 and 0,2,3 form two triangles, and Rebuild fills in the positions.
CPRefPtr<CPRenderObject> NewRibbon(CPGameObject& owner, const CPRefPtr<CPMaterial>& material) {
    CPRefPtr<CPRenderObject> ribbon(new CPRenderObject(&owner));
    std::vector<CPVertex> corners(4, CPVertex{});
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < corners.size(); ++i) {
        corners[i].diffuse = 0xFFFFFFFFu;
        corners[i].u0 = u[i];
        corners[i].v0 = v[i];
    }
    ribbon->SetGeometry(corners, {0, 1, 2, 0, 2, 3});
    ribbon->SetMaterial(material);
    owner.SetRenderable(ribbon);
    return ribbon;
}

}  // namespace

CPRibbonShot::CPRibbonShot(const std::string& weaponName, float tailFactor, bool pierces, bool pushes)
    : CPShot(weaponName), tailFactor_(tailFactor), pierces_(pierces), pushes_(pushes) {}

bool CPRibbonShot::Init(const std::vector<std::string>& params) {
    // The parameters and the launch sound after them.
    const size_t needed = kItemsBeforeImpulse + (pushes_ ? 1 : 0) + 1;
    // needed is 9 for a plain shot and 10 for a pushing one, counting the launch sound.
    if (params.size() < needed) {
        return false;
    }
    playerSide_ = IsPlayerSide(params, 0) ? 1 : 0;
    speed_ = ShotFloat(params, 1);
    damage_ = ShotFloat(params, 2);
    halfWidth_ = ShotFloat(params, 3);
    texture_ = ShotParam(params, 4);
    effect_ = ShotParam(params, 5);
    layer_ = ShotInt(params, 6);
    impactWeapon_ = ShotParam(params, 7);
    impulse_ = pushes_ ? ShotFloat(params, kItemsBeforeImpulse) : 0.0f;
    CPMaterialManager* const materials = GetMaterialManager();
    // With no material manager the quad gets no material.
    ribbon_ = NewRibbon(*this, materials != nullptr ? materials->GetMaterial(layer_, effect_, {texture_}) : nullptr);
    return CPShot::Init(params);
}

void CPRibbonShot::CopyRibbonFields(CPRibbonShot& clone) {
    CopyShotFields(clone);
    clone.CopyFrom(CPRefPtr<CPGameObject>(this));
    // NewRibbon runs after CopyFrom, so the clone's renderable ends up being its own quad carrying
    // this shot's material.
    clone.ribbon_ = NewRibbon(clone, ribbon_ ? ribbon_->GetMaterial() : nullptr);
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
    // Head and tail both start at the launch point, so the first Rebuild makes a zero-length quad.
    tail_ = position;
    state_ = 0;
    // A negative override keeps the damage read in Init.
    if (damageOverride >= 0.0f) {
        damage_ = damageOverride;
    }
    Rebuild(1.0f);
}

// state_ 0 means flying, anything else fading; Fly always returns true, so only Fade ends the
// shot.
bool CPRibbonShot::Update() { return state_ == 0 ? Fly() : Fade(); }

bool CPRibbonShot::Fly() {
    // One frame's travel: speed 50 at DeltaTime 0.02 gives a ray of 1 unit from the head.
    const float step = speed_ * DeltaTime;
    RayQuery query;
    query.origin = launchPosition_;
    query.direction = launchDirection_;
    query.length = step;
    if (CrossRay(query)) {
        // Hit takes the distance to the hit from query.length as CrossRay leaves it.
        Hit(query);
        return true;
    }
    // With tailFactor_ 0.5 and a step of 1 the head gains 1 and the tail 0.5, so the streak grows
    // 0.5 per frame.
    Advance(step, step);
    Rebuild(1.0f);
    // Past kRange the streak starts fading, and the impact weapon fires at the head, pointing up.
    if (headDistance_ > kRange) {
        StartFading();
        FireWeapon(impactWeapon_, launchPosition_, D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f);
    }
    return true;
}

void CPRibbonShot::Hit(const RayQuery& query) {
    const float distance = query.length;
    const D3DXVECTOR3 point = query.origin + query.direction * distance;
    // A scripted object takes precedence over the object the ray hit.
    const CPRefPtr<CPGameObject>& target = query.scriptedObject ? query.scriptedObject : query.hitObject;
    // Only a pushing shot whose target has a rigid body pushes, along the launch direction at the
    // hit point.
    if (pushes_ && target && target->GetPhysicData() && target->GetPhysicData()->GetRigidBody()) {
        target->GetPhysicData()->GetRigidBody()->ApplyImpulse(ToKit(launchDirection_ * impulse_), ToKit(point));
    }
    if (!pierces_) {
        // The length before the final advance becomes the length Fade measures against.
        fadeLength_ = headDistance_ - tailDistance_;
    }
    // A piercing head moves kPierceStep past the face so the next ray starts beyond it;
    // headDistance_ then drops that step, while the head point stays past the face.
    Advance(pierces_ ? distance + kPierceStep : distance, distance);
    headDistance_ -= pierces_ ? kPierceStep : 0.0f;
    Rebuild(1.0f);
    // Only a stopping shot switches to fading; a piercing one flies on next frame.
    if (!pierces_) {
        state_ = 1;
    }
    const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
    if (target) {
        // The damage direction is the hit normal flattened to the ground plane, and zero when the
        // normal is vertical.
        target->SendDamage(point, Unit(D3DXVECTOR3(normal.x, normal.y, 0.0f)), damage_, 0, false);
    }
    FireWeapon(impactWeapon_, launchPosition_, normal, -1.0f);
}

bool CPRibbonShot::Fade() {
    // The tail closes in at speed times tailFactor_; left is the share of fadeLength_ still shown,
    // so fadeLength 4 with head 10 and tail 8 gives 0.5.
    const float shrink = speed_ * DeltaTime * tailFactor_;
    tailDistance_ += shrink;
    // A streak that never grew has nothing left to fade.
    const float left = fadeLength_ > kTinyLength ? (headDistance_ - tailDistance_) / fadeLength_ : 0.0f;
    bool living = true;
    // Once the tail reaches the head the shot reports that it is over.
    if (tailDistance_ >= headDistance_) {
        tailDistance_ = headDistance_;
        living = false;
    }
    tail_ += launchDirection_ * shrink;
    // left becomes the head's u, so the texture is cropped as the streak shortens.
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
    // Fade measures what remains against the length at this moment.
    fadeLength_ = headDistance_ - tailDistance_;
}

bool CPRibbonShot::CrossRay(RayQuery& query) const {
    return CrossSideRay(query, playerSide_ != 0);
}

// Across the streak, facing the eye; with no eye, or the eye on the line of
// the streak, across it in the ground plane.
D3DXVECTOR3 CPRibbonShot::Across() const {
    const D3DXVECTOR3 along = launchPosition_ - tail_;
    ShotWorld* const world = World();
    D3DXVECTOR3 eye;
    if (world != nullptr && world->GetCameraEye(eye)) {
        // The cross of the streak with the line to the eye is perpendicular to both, so the quad's
        // face turns toward the camera.
        const D3DXVECTOR3 facing = Unit(Cross(along, eye - tail_));
        if (facing != D3DXVECTOR3()) {
            return facing;
        }
    }
    const D3DXVECTOR3 flat = Unit(Cross(launchDirection_, D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    // A shot fired straight up or down has a zero ground-plane cross, so +x is used.
    return flat != D3DXVECTOR3() ? flat : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
}

// The corners are written in world space on an unmoved object, so no
// transform applies to them.
void CPRibbonShot::Rebuild(float headU) {
    if (!ribbon_) {
        return;
    }
    // Offsetting by half width each way makes the quad 2 * halfWidth_ wide.
    const D3DXVECTOR3 side = Across() * halfWidth_;
    std::vector<CPVertex> corners = ribbon_->GetLocalVertices();
    const D3DXVECTOR3 at[4] = {tail_ + side, launchPosition_ + side, launchPosition_ - side, tail_ - side};
    for (size_t i = 0; i < corners.size() && i < 4; ++i) {
        corners[i].x = at[i].x;
        corners[i].y = at[i].y;
        corners[i].z = at[i].z;
    }
    // Only the head corners take headU; the tail corners keep u 0.
    corners[1].u0 = headU;
    corners[2].u0 = headU;
    // The index list is passed on unchanged; only corner positions and u change.
    ribbon_->SetGeometry(std::move(corners), std::vector<uint16_t>(ribbon_->GetIndices()));
    ClearGeometryChanged();
}
