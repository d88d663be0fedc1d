#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"

struct ParticleSpawnRecord;

// Trails of spots thrown around the launch direction: blood, oil or alien
// ooze, told apart only by their parameters. Silent; the shot finishes at
// its first update, the spots live on.
class CPBloodSplash : public CPShot {
public:
    explicit CPBloodSplash(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override { return false; }
    // Spot name, a second name, ray count, smallest and largest size,
    // spread in degrees; no launch sound. False for a number out of its
    // range, rays with a largest size too small to carry a trail to its end
    // among them.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    virtual const char* GetShotKind() const { return "simple"; }

private:
    // Both count the spots of the launch and stop at the most a launch
    // spawns; false once no spot can be spawned.
    bool ThrowRay(const plat::gfxx::D3DXVECTOR3& direction, int32_t& spots) const;
    bool SpawnTrail(ParticleSpawnRecord& record, const plat::gfxx::D3DXVECTOR3& direction, float baseSize,
                    int32_t& spots) const;

    std::string spot_;
    std::string secondName_;
    int32_t rays_ = 0;
    float smallest_ = 0.0f;
    float largest_ = 0.0f;
    float spread_ = 0.0f;
};
