/*
 * Launches, ages and removes a thrown gib, and copies gib fields into clones. Launch places the
 * gib through PlaceAt and adds it to the world. When both the physics service and physic data
 * exist, it also activates the body with the gib's material and throws it; otherwise the gib stays
 * where it was placed. Update only counts the age, and LeaveWorld takes the gib out of both the
 * world and physics.
 */
#include "game/weapons/PGibBase.h"

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysics.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// The impulse strikes this far off the centre on each axis, at most.
constexpr float kSpinJitter = 0.1f;

}  // namespace

void CPGibBase::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                       CPRefPtr<CPGameObject>) {
    age_ = 0.0f;
    CPShot::Launch(position, direction, damageOverride, nullptr);
    SetPosition(PlaceAt(position));
    UpdateTransform();
    Add(kOrderKey);
    CPPhysics* const physics = GetPhysics();
    const CPRefPtr<CPPhysicData>& data = GetPhysicData();
    if (physics == nullptr || !data) {
        return;
    }
    data->Activate(material_);
    physics->ActivateObject(CPRefPtr<CPGameObject>(this));
    Throw(position, direction);
}

// Struck off its centre, the gib spins as it flies.
void CPGibBase::Throw(const D3DXVECTOR3& at, const D3DXVECTOR3& impulse) {
    // Launch calls this only after checking that the physic data exists.
    plat::physics::RigidBody* const body = GetPhysicData()->GetRigidBody();
    if (body == nullptr) {
        return;
    }
    D3DXVECTOR3 point = at;
    // Each offset is 0.2u - 0.1, so it stays within ±0.1; u = 0.75 gives 0.05.
    point.x += 2.0f * kSpinJitter * UnitRand() - kSpinJitter;
    point.y += 2.0f * kSpinJitter * UnitRand() - kSpinJitter;
    point.z += 2.0f * kSpinJitter * UnitRand() - kSpinJitter;
    body->ApplyImpulse(ToKit(impulse), ToKit(point));
}

bool CPGibBase::Update() {
    // The age is tested before it grows: with lifetime 1 and passes of 0.4 it reaches 0.4, 0.8 and
    // 1.2, and the gib leaves on the fourth pass.
    if (age_ > lifetime_) {
        LeaveWorld();
        return false;
    }
    age_ += DeltaTime;
    return true;
}

void CPGibBase::LeaveWorld() {
    Remove();
    LeavePhysics();
}

void CPGibBase::CopyGibFields(CPGibBase& clone) {
    CopyShotFields(clone);
    clone.CopyFrom(CPRefPtr<CPGameObject>(this));
    if (const CPRefPtr<CPPhysicData>& data = clone.GetPhysicData()) {
        data->SetParticle(true);
    }
    clone.lifetime_ = lifetime_;
}
