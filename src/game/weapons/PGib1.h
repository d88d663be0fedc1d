#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PGibBase.h"

// A model thrown as a rigid body that drops a trail particle at a fixed
// interval while it is not below the ground plane z = 0.
class CPGib1 : public CPGibBase {
public:
    static constexpr uint32_t kMaterial = 1;
    // Space left between a gib placed on the ground and the plane.
    static constexpr float kGroundClearance = 0.01f;

    explicit CPGib1(const std::string& weaponName) : CPGibBase(weaponName, kMaterial) {}

    CPRefPtr<CPShot> Clone() override;
    // Lifetime and trail.
    bool Update() override;
    // Model file, a spare number, trail particle, trail size, trail
    // lifetime, trail interval, trail variety, lifetime; there is no launch
    // sound. False for a trail variety below 1.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    const std::string& GetTrailParticle() const { return trailParticle_; }
    int32_t GetTrailVariety() const { return trailVariety_; }

protected:
    // Raised so that its box clears the ground plane.
    plat::gfxx::D3DXVECTOR3 PlaceAt(const plat::gfxx::D3DXVECTOR3& position) const override;

private:
    void SpawnTrail() const;

    float spareNumber_ = 0.0f;
    float trailLife_ = 0.0f;
    float trailSize_ = 0.0f;
    float trailInterval_ = 0.0f;
    int32_t trailVariety_ = 1;
    std::string trailParticle_;
    float trailTimer_ = 0.0f;
};
