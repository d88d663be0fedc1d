/*
 * Reads, clones, launches and steps a mine. Init looks up its record in the mine catalogue and
 * reads its items; Launch places it upright and throws it as a physics body. Each Update advances
 * the fuse clock, then checks for an enemy within the trigger radius. Whichever ends the mine
 * fires the explosion weapon where the rules call for it and takes the body out of physics.
 */
#include "game/weapons/PMine.h"

#include "core/FrameValues.h"
#include "game/progress/PGameData.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysics.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

const D3DXVECTOR3 kFuseDirection(0.0f, 0.0f, 1.0f);
const D3DXVECTOR3 kTriggerDirection(0.0f, 0.0f, 5.0f);

}  // namespace

bool CPMine::Init(const std::vector<std::string>& params) {
    const CPGameData* const data = GetGameData();
    const PartRecord* const record = data != nullptr ? data->MineCatalogue.Find(GetWeaponName()) : nullptr;
    // A weapon missing from the catalogue gets an empty record, whose trigger radius reads as 0.
    record_ = record != nullptr ? *record : PartRecord();
    TakeModel(GetWeaponName() + ".rdf");
    ShotItems items(GetWeaponName(), params);
    explosionWeapon_ = items.Text(0);
    fuseTime_ = items.Number(1, "fuse time", kAnyTime);
    // Any third item other than exactly "timer" makes the mine untimed.
    timed_ = items.Text(2) == "timer" ? 1 : 0;
    // CPShot::Init runs only when the items read usably.
    return items.Usable() && CPShot::Init(params);
}

CPRefPtr<CPShot> CPMine::Clone() {
    CPRefPtr<CPMine> clone(new CPMine(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->record_ = record_;
    clone->explosionWeapon_ = explosionWeapon_;
    clone->fuseTime_ = fuseTime_;
    clone->timed_ = timed_;
    return clone;
}

float CPMine::GetTriggerRadius() const {
    // Index 5 must exist: a record with five values or fewer gives 0.
    return record_.Values.size() > kTriggerRadiusValue ? record_.Values[kTriggerRadiusValue] : 0.0f;
}

void CPMine::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float, CPRefPtr<CPGameObject>) {
    // The launch fields are set directly rather than through CPShot::Launch.
    launchPosition_ = position;
    launchDirection_ = direction;
    SetPosition(position);
    SetRotation(plat::gfxx::D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    UpdateTransform();
    timer_ = 0.0f;
    CPPhysicData* const data = GetPhysicData().Get();
    if (data == nullptr) {
        return;
    }
    data->Activate(kGeometryValue);
    if (CPPhysics* const physics = GetPhysics()) {
        physics->ActivateObject(CPRefPtr<CPGameObject>(this));
    }
    if (plat::physics::RigidBody* const body = data->GetRigidBody()) {
        // The impulse is applied at the launch position itself, with none of the jitter the gibs
        // get.
        body->ApplyImpulse(ToKit(direction), ToKit(position));
    }
}

bool CPMine::Update() {
    timer_ += DeltaTime;
    // The fuse is tested first, so a fuse running out wins over an enemy in reach during the same
    // pass.
    if (timer_ >= fuseTime_) {
        if (timed_ != 0) {
            FireWeapon(explosionWeapon_, GetPosition(), kFuseDirection, -1.0f);
        }
        LeavePhysics();
        return false;
    }
    if (EnemyWithinReach()) {
        FireWeapon(explosionWeapon_, GetPosition(), kTriggerDirection, -1.0f);
        LeavePhysics();
        return false;
    }
    return true;
}

// The player's vehicle has no enemy controller, so it never sets one off.
bool CPMine::EnemyWithinReach() const {
    ShotWorld* const world = World();
    if (world == nullptr) {
        return false;
    }
    std::vector<CPRefPtr<CPGameObject>> objects;
    world->QueryObjectsNear(GetPosition(), GetTriggerRadius(), objects);
    for (const CPRefPtr<CPGameObject>& object : objects) {
        if (object->GetEnemyController() != nullptr) {
            return true;
        }
    }
    return false;
}

void CPMine::Drop() { LeavePhysics(); }

