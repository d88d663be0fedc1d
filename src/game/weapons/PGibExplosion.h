#pragma once

#include <string>
#include <vector>

#include "game/weapons/PExplosion.h"

// An "s_explosion" that also throws a handful of gib models out from its
// centre, tumbling and trailing "gib1" particles, for as long as its
// flip-book runs. The gibs are its first children; it poses them itself in
// its own camera-facing frame, so they fly apart around the blast as seen.
class CPGibExplosion : public CPExplosion {
public:
    static constexpr float kTrailInterval = 0.04f;

    // One gib's pose and its change per second, in the explosion's frame.
    struct GibMotion {
        // Yaw, pitch and roll in radians.
        plat::gfxx::D3DXVECTOR3 angles;
        plat::gfxx::D3DXVECTOR3 spin;
        plat::gfxx::D3DXVECTOR3 offset;
        plat::gfxx::D3DXVECTOR3 velocity;
    };

    explicit CPGibExplosion(const std::string& weaponName) : CPExplosion(weaponName, 0) {}

    CPRefPtr<CPShot> Clone() override;
    // The gibs move, then the explosion's own step.
    bool Update() override;
    // The gib model names separated by ",", then the explosion's items.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    const std::vector<GibMotion>& GetMotions() const { return motions_; }

private:
    void PoseGib(size_t index);
    void SpawnTrail() const;

    std::vector<GibMotion> motions_;
    float trailTimer_ = 0.0f;
};
