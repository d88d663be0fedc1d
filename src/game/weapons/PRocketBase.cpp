#include "game/weapons/PRocketBase.h"

#include <cstdio>

#include "core/PScriptHandles.h"
#include "game/weapons/ShotGeometry.h"
#include "scene/ParticleSpawnRecord.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// A shorter interval spawns puffs by the million in one step, and below
// float precision the trail clock would stop advancing.
constexpr float kShortestTrailInterval = 0.001f;

}  // namespace

bool CPRocketBase::Init(const std::vector<std::string>& params) {
    TakeModel(ShotParam(params, 0));
    playerSide_ = IsPlayerSide(params, 1) ? 1 : 0;
    speed_ = ShotFloat(params, 2);
    damage_ = ShotFloat(params, 3);
    explosion_ = ShotParam(params, 4);
    trailParticle_ = ShotParam(params, 5);
    puffSize_ = ShotFloat(params, 6);
    puffLife_ = ShotFloat(params, 7);
    trailInterval_ = ShotFloat(params, 8);
    reach_ = ShotFloat(params, 9);
    if (trailInterval_ > 0.0f && trailInterval_ < kShortestTrailInterval) {
        return false;
    }
    return CPShot::Init(params);
}

void CPRocketBase::CopyRocketFields(CPRocketBase& clone) {
    CopyShotFields(clone);
    clone.CopyFrom(CPRefPtr<CPGameObject>(this));
    clone.speed_ = speed_;
    clone.damage_ = damage_;
    clone.explosion_ = explosion_;
    clone.playerSide_ = playerSide_;
    clone.reach_ = reach_;
    clone.trailParticle_ = trailParticle_;
    clone.puffSize_ = puffSize_;
    clone.puffLife_ = puffLife_;
    clone.trailInterval_ = trailInterval_;
}

void CPRocketBase::StartFlight(float damageOverride) {
    if (damageOverride >= 0.0f) {
        damage_ = damageOverride;
    }
    flightTime_ = 0.0f;
    lastTrailTime_ = 0.0f;
}

bool CPRocketBase::CrossRay(RayQuery& query) const {
    return CrossSideRay(query, playerSide_ != 0);
}

void CPRocketBase::SpawnPuff(const D3DXVECTOR3& position) const {
    ParticleSpawnRecord record;
    record.name = trailParticle_;
    record.position = position;
    record.size = puffSize_;
    record.life = puffLife_;
    record.fade = true;
    SpawnParticle(record);
}

void CPRocketBase::Explode(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) const {
    FireWeapon(explosion_, position, direction, damageOverride_);
}

void CPRocketBase::HandleHit(const RayQuery& query, const D3DXVECTOR3& direction) const {
    const CPRefPtr<CPGameObject>& scripted = query.scriptedObject;
    if (scripted) {
        CPScriptManager* const scripts = GetScriptManager();
        if (scripts != nullptr && scripted->GetScript()) {
            char params[96];
            std::snprintf(params, sizeof(params), "%d,%d,%.2f", CPScriptHandles::HandleOf(scripted.Get()),
                          CPScriptHandles::HandleOf(query.hitObject.Get()), static_cast<double>(damage_));
            scripts->SendCommandByObject(scripted->GetScript(), "shot", params);
        }
        // An enemy hit by a rocket may break into gibs when it dies.
        scripted->SetControllerFlagRandomly(true);
    }
    Explode(query.origin + query.direction * query.length, direction);
}
