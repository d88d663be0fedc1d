/*
 * Sets up, clones and steps a gib that leaves a trail. Init reads eight items; Launch clears the
 * trail clock and hands over to the shared gib launch, which places the gib through PlaceAt and
 * throws it. Each Update lets the base count the age first and stops when the base reports the gib
 * gone. Otherwise it drops a trail particle whenever the clock reaches the interval.
 */
#include "game/weapons/PGib1.h"

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "platform/Random.h"
#include "scene/ParticleSpawnRecord.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kTrailSpread = 0.2f;

}  // namespace

bool CPGib1::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0));
    spareNumber_ = items.Number(1, "spare number", kAnyAmount);
    trailParticle_ = items.Text(2);
    trailSize_ = items.Number(3, "trail size", kAnyDistance);
    trailLife_ = items.Number(4, "trail lifetime", kAnyTime);
    trailInterval_ = items.Number(5, "trail interval", kAnyTime);
    // The range starting at 1 makes Usable fail for a variety of 0 or less, which keeps the modulo
    // in SpawnTrail from dividing by zero.
    trailVariety_ = items.Whole(6, "trail variety", {1, kMostWhole});
    lifetime_ = items.Number(7, "lifetime", kAnyTime);
    return items.Usable();
}

CPRefPtr<CPShot> CPGib1::Clone() {
    CPRefPtr<CPGib1> clone(new CPGib1(GetWeaponName()));
    CopyGibFields(*clone);
    clone->spareNumber_ = spareNumber_;
    clone->trailLife_ = trailLife_;
    clone->trailSize_ = trailSize_;
    clone->trailInterval_ = trailInterval_;
    clone->trailVariety_ = trailVariety_;
    clone->trailParticle_ = trailParticle_;
    return clone;
}

void CPGib1::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                    CPRefPtr<CPGameObject> owner) {
    // Cleared first so a relaunched clone counts its trail from nothing.
    trailTimer_ = 0.0f;
    CPGibBase::Launch(position, direction, damageOverride, std::move(owner));
}

D3DXVECTOR3 CPGib1::PlaceAt(const D3DXVECTOR3& position) const {
    const float half = GetBoundsBox().half.z;
    // The box's bottom is z minus the half height: for half 0.5 and z 0.2 it lies below the plane,
    // so z becomes 0.5 + 0.01 = 0.51.
    if (position.z - half >= 0.0f) {
        return position;
    }
    return D3DXVECTOR3(position.x, position.y, half + kGroundClearance);
}

// The time beyond the interval is dropped.
bool CPGib1::Update() {
    if (!CPGibBase::Update()) {
        return false;
    }
    trailTimer_ += DeltaTime;
    if (trailTimer_ >= trailInterval_) {
        trailTimer_ = 0.0f;
        if (GetPosition().z >= 0.0f) {
            SpawnTrail();
        }
    }
    return true;
}

// A spot definition reads the velocity as its turns about X, Y and Z.
void CPGib1::SpawnTrail() const {
    ParticleSpawnRecord record;
    record.name = trailParticle_;
    record.position = GetPosition();
    // Size and life each grow by up to a fifth, so a size of 1 ends up between 1 and 1.2.
    record.size = trailSize_ * (1.0f + kTrailSpread * UnitRand());
    record.life = trailLife_ * (1.0f + kTrailSpread * UnitRand());
    // A whole number from 0 to variety - 1, for example 0 to 3 for a variety of 4; z gets an angle
    // of up to one full turn.
    record.velocity.x = static_cast<float>(plat::Rand() % trailVariety_);
    record.velocity.z = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
    record.fade = true;
    SpawnParticle(record);
}
