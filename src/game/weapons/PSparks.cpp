/*
 * Builds spark bursts. Init reads the particle and spread settings, and Launch spawns all count_
 * particles at once from the launch position. Each spark gets a random life, speed and heading
 * inside a cone about the launch direction, plus a constant acceleration along -Z. The burst stops
 * at the first particle the manager refuses.
 */
#include "game/weapons/PSparks.h"

#include <cmath>

#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "platform/Random.h"
#include "scene/ParticleSpawnRecord.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The same acceleration along -Z is given to every spark.
const D3DXVECTOR3 kGravity(0.0f, 0.0f, -9.0f);

}  // namespace

bool CPSparks::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    particle_ = items.Text(0);
    count_ = items.Whole(1, "count", ShotItems::kParticleCount);
    size_ = items.Number(2, "size", kAnyDistance);
    speed_ = items.Number(3, "speed", kAnyDistance);
    cone_ = items.Number(4, "cone angle", kAnyAmount);
    fade_ = items.Whole(5, "fade flag", kAnyWhole) != 0 ? 1 : 0;
    lifetime_ = items.Number(6, "lifetime", kAnyTime);
    return items.Usable() && CPShot::Init(params);
}

CPRefPtr<CPShot> CPSparks::Clone() {
    CPRefPtr<CPSparks> clone(new CPSparks(GetWeaponName()));
    CopyShotFields(*clone);
    clone->particle_ = particle_;
    clone->count_ = count_;
    clone->size_ = size_;
    clone->speed_ = speed_;
    clone->cone_ = cone_;
    clone->fade_ = fade_;
    clone->lifetime_ = lifetime_;
    return clone;
}

void CPSparks::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                      CPRefPtr<CPGameObject> owner) {
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
    // The stored direction is made unit length before the turn is built from it.
    plat::gfxx::D3DXVec3Normalize(&launchDirection_, &launchDirection_);
    // The turn carries the cone's +Z axis onto the launch direction, so one cone formula serves
    // any heading.
    const plat::gfxx::D3DXQUATERNION onto = ZAxisOnto(launchDirection_);
    D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &onto);
    for (int32_t i = 0; i < count_; ++i) {
        // A refused spawn ends the burst, and the remaining sparks are not tried.
        if (!SpawnSpark(turn)) {
            break;
        }
    }
}

// A velocity within the cone about +Z, turned about the launch direction.
bool CPSparks::SpawnSpark(const D3DXMATRIX& turn) const {
    // Life and speed are each scaled by 1 plus 0.4 times a random value.
    const float life = (UnitRand() * 0.4f + 1.0f) * lifetime_;
    // A whole-degree azimuth is taken from Rand() % 360.
    const float azimuth = plat::gfxx::D3DXToRadian(static_cast<float>(plat::Rand() % 360));
    const float polar = plat::gfxx::D3DXToRadian(UnitRand() * cone_);
    const float speed = (UnitRand() * 0.4f + 1.0f) * speed_;
    // This is spherical to Cartesian: polar 0 gives (0,0,speed) straight along +Z, and a cone
    // angle of 90 would reach the XY plane.
    const D3DXVECTOR3 cone(std::cos(azimuth) * std::sin(polar) * speed, std::sin(azimuth) * std::sin(polar) * speed,
                           std::cos(polar) * speed);
    ParticleSpawnRecord record;
    record.name = particle_;
    record.position = launchPosition_;
    // TransformNormal applies the rotation only, since a velocity has no position.
    plat::gfxx::D3DXVec3TransformNormal(&record.velocity, &cone, &turn);
    record.acceleration = kGravity;
    record.size = size_;
    record.life = life;
    record.fade = fade_ != 0;
    return SpawnParticle(record);
}
