#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/PartCatalogue.h"
#include "game/weapons/PShot.h"

// A mine thrown as a physics body. It goes off, firing its explosion
// weapon, when an enemy comes within the trigger radius of its catalogue
// record; when its fuse runs out a timed mine goes off too, an untimed one
// just vanishes. Its model is named after its weapon.
class CPMine : public CPShot {
public:
    // The trigger radius among the mine record's values after the price.
    static constexpr size_t kTriggerRadiusValue = 5;
    // Stored in the geometries of its body.
    static constexpr uint32_t kGeometryValue = 1;

    explicit CPMine(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override;
    // Explosion weapon, fuse time, "timer" for a timed mine, then the launch
    // sound, which a mine never plays.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {explosionWeapon_}; }
    // Placed upright at the position and thrown by the direction as an
    // impulse; no sound, no damage override, no turn.
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    // The level stopped: the body leaves the physics service.
    void Drop() override;

    const PartRecord& GetMineRecord() const { return record_; }
    // 0 without a record.
    float GetTriggerRadius() const;
    const std::string& GetExplosionWeapon() const { return explosionWeapon_; }
    float GetFuseTime() const { return fuseTime_; }
    float GetTimer() const { return timer_; }
    bool IsTimed() const { return timed_ != 0; }

private:
    bool EnemyWithinReach() const;

    PartRecord record_;
    std::string explosionWeapon_;
    float fuseTime_ = 0.0f;
    float timer_ = 0.0f;
    uint8_t timed_ = 0;
};
