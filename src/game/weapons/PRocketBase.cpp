/*
 * Gives both rocket types their parameters, flight reset, side-filtered segment test, puffs and
 * burst. Init reads ten items by index, Clone code copies them with CopyRocketFields, and a
 * derived Launch calls StartFlight before flying. A derived Update ends in HandleHit on a hit or
 * in Explode otherwise, and both pass the burst on to the explosion weapon.
 */
#include "game/weapons/PRocketBase.h"

#include <cstdio>

#include "core/PScriptHandles.h"
#include "game/weapons/ShotItems.h"
#include "scene/ParticleSpawnRecord.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXVECTOR3;

bool CPRocketBase::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0));
    playerSide_ = items.IsPlayerSide(1) ? 1 : 0;
    speed_ = items.Number(2, "speed", kAnyDistance);
    damage_ = items.Number(3, "damage", kAnyAmount);
    explosion_ = items.Text(4);
    trailParticle_ = items.Text(5);
    puffSize_ = items.Number(6, "puff size", kAnyDistance);
    puffLife_ = items.Number(7, "puff lifetime", kAnyTime);
    trailInterval_ = items.Interval(8, "trail interval");
    reach_ = items.Number(9, "reach", kAnyDistance);
    // The shot's own Init runs only when every item was usable, and it gets the whole list, launch
    // sound included.
    return items.Usable() && CPShot::Init(params);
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

bool CPRocketBase::SpawnPuff(const D3DXVECTOR3& position) const {
    ParticleSpawnRecord record;
    record.name = trailParticle_;
    record.position = position;
    record.size = puffSize_;
    record.life = puffLife_;
    record.fade = true;
    // Each puff is spawned with fade set and lives for puffLife_.
    return SpawnParticle(record);
}

void CPRocketBase::Explode(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) const {
    // The burst carries the shot's damageOverride_ on to the explosion weapon.
    FireWeapon(explosion_, position, direction, damageOverride_);
}

void CPRocketBase::HandleHit(const RayQuery& query, const D3DXVECTOR3& direction) const {
    const CPRefPtr<CPGameObject>& scripted = query.scriptedObject;
    if (scripted) {
        CPScriptManager* const scripts = GetScriptManager();
        if (scripts != nullptr && scripted->GetScript()) {
            // The parameters are the scripted object's handle, the hit object's handle and the
            // damage to two decimals, e.g. "12,7,25.00"; snprintf cuts anything past 95
            // characters.
            char params[96];
            std::snprintf(params, sizeof(params), "%d,%d,%.2f", CPScriptHandles::HandleOf(scripted.Get()),
                          CPScriptHandles::HandleOf(query.hitObject.Get()), static_cast<double>(damage_));
            // Only a scripted object with a script, while a script manager exists, gets the "shot"
            // command; the gib flag is set in either case.
            scripts->SendCommandByObject(scripted->GetScript(), "shot", params);
        }
        // An enemy hit by a rocket may break into gibs when it dies.
        scripted->SetControllerFlagRandomly(true);
    }
    // The burst goes off at the end of the query's length, the hit point from the ray test.
    Explode(query.origin + query.direction * query.length, direction);
}
