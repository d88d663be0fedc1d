#pragma once

#include <string>
#include <vector>

#include "game/weapons/PRocketBase.h"

// A homing rocket: flies straight, turns toward its target by at most 3.5
// radians a second, and bursts where it hits something or after 100 units.
// An enemy's rocket hunts the player's vehicle; a player's picks the
// nearest object in a wedge of 45 degrees either side of its heading.
class CPSRocket : public CPRocketBase {
public:
    static constexpr float kTurnRate = 3.5f;
    static constexpr float kRange = 100.0f;

    explicit CPSRocket(const std::string& weaponName) : CPRocketBase(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    void Drop() override { target_ = nullptr; }

    const CPRefPtr<CPGameObject>& GetTarget() const { return target_; }
    void SetTarget(const CPRefPtr<CPGameObject>& target) { target_ = target; }
    float GetDistanceFlown() const { return distance_; }

private:
    std::vector<CPRefPtr<CPGameObject>> CollectWedge() const;
    void ChooseTarget(const std::vector<CPRefPtr<CPGameObject>>& wedge);
    void TurnTowardTarget();
    // The flight ends: the target goes, the explosion bursts.
    bool End(const plat::gfxx::D3DXVECTOR3& position);

    float distance_ = 0.0f;
    CPRefPtr<CPGameObject> target_;
};
