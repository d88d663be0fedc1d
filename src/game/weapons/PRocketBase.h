#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "game/weapons/PShot.h"
#include "game/weapons/ShotItems.h"
#include "scene/RayQuery.h"

// What the two rocket types share: the ten parameters, the trail of puffs,
// the segment test of each step for the shot's side, and the burst that
// ends a flight, telling the script of the object hit.
class CPRocketBase : public CPShot {
public:

    explicit CPRocketBase(const std::string& weaponName) : CPShot(weaponName) {}

    // Model, side word, speed, damage, explosion weapon, trail particle,
    // puff size, puff lifetime, trail interval and reach, then the launch
    // sound.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {explosion_}; }
    virtual const char* GetShotKind() const { return "simple"; }

    float GetDamage() const { return damage_; }
    float GetFlightTime() const { return flightTime_; }
    bool IsPlayerShot() const { return playerSide_ != 0; }

protected:
    // A damage override of 0 or more becomes the damage, also for later
    // launches; the flight clocks start again.
    void StartFlight(float damageOverride);
    // The segment test of the shot's side; no level, no hit.
    bool CrossRay(RayQuery& query) const;
    // False when no puff was spawned.
    bool SpawnPuff(const plat::gfxx::D3DXVECTOR3& position) const;
    // Spawns a puff at each interval passed since the last one, handing the
    // flight time of each to place; none without a positive interval. Init
    // refuses a positive interval too short to advance the trail. A step
    // longer than a launch's worth of puffs (a frame of hours), or a puff
    // that cannot be spawned, drops the puffs beyond.
    template <class Place>
    void SpawnTrail(Place place) {
        for (int32_t puffs = 0; trailInterval_ > 0.0f && flightTime_ - lastTrailTime_ >= trailInterval_; ++puffs) {
            if (puffs == kMostParticlesPerShot || !SpawnPuff(place(lastTrailTime_))) {
                lastTrailTime_ = flightTime_;
                break;
            }
            const float next = lastTrailTime_ + trailInterval_;
            // Late in a long flight the interval can fall below the clock's
            // precision; the trail then waits rather than spin.
            if (!(next > lastTrailTime_)) {
                break;
            }
            lastTrailTime_ = next;
        }
    }
    void Explode(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction) const;
    // "shot" to the script of the object hit, the gib chance, the burst at
    // the hit point.
    void HandleHit(const RayQuery& query, const plat::gfxx::D3DXVECTOR3& direction) const;
    void CopyRocketFields(CPRocketBase& clone);

    float speed_ = 0.0f;
    float damage_ = 0.0f;
    std::string explosion_;
    uint8_t playerSide_ = 1;
    std::string trailParticle_;
    float puffSize_ = 0.0f;
    float puffLife_ = 0.0f;
    float flightTime_ = 0.0f;
    float reach_ = 0.0f;
    float trailInterval_ = 0.0f;
    float lastTrailTime_ = 0.0f;
};
