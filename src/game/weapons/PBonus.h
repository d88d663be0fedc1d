#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"

// A pickup standing where it was fired until the player's vehicle drives
// over it or its lifetime runs out. Taken, it hides and grants its reward
// from the next pass: slow motion for about 20 s of real time, money,
// armour or a super-weapon charge.
class CPBonus : public CPShot {
public:
    enum BonusKind : int32_t {
        BonusNone = -1,
        BonusTime = 0,
        BonusMoney = 1,
        BonusArmor = 2,
        BonusSuper = 3,
    };

    // Horizontal distance below which the player takes it, squared.
    static constexpr float kPickupReachSquared = 4.0f;
    static constexpr float kMoneyReward = 100.0f;
    static constexpr float kArmorReward = 50.0f;

    explicit CPBonus(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    // Waits, then grants; false once expired or rewarded.
    bool Update() override;
    // Model without ".rdf", appear, expire and pickup weapons, lifetime,
    // kind word, then the launch sound.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override {
        return {appearWeapon_, expireWeapon_, pickupWeapon_};
    }
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    // A slow motion cut short by the level's stop gives time and sound back
    // their normal speed.
    void Drop() override;

    BonusKind GetBonusKind() const { return kind_; }
    bool IsWaiting() const { return waiting_ != 0; }
    float GetTimer() const { return timer_; }
    float GetLifetime() const { return lifetime_; }
    int32_t GetPhase() const { return phase_; }
    float GetSpeed() const { return speed_; }

private:
    bool Wait();
    bool PlayerWithinReach() const;
    // One pass of the reward; false once it is granted in full.
    bool Reward();
    bool SlowTime();
    void GrantMoney() const;
    void GrantArmor() const;
    void GrantSuperCharge() const;
    static void SetTimeSpeed(float speed);
    static void TellGameMenu(const std::string& command, const std::string& params);

    std::string appearWeapon_;
    std::string expireWeapon_;
    std::string pickupWeapon_;
    float lifetime_ = 0.0f;
    float timer_ = 0.0f;
    uint8_t waiting_ = 0;
    int32_t phase_ = 0;
    float speed_ = 1.0f;
    BonusKind kind_ = BonusNone;
};
