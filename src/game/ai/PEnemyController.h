#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/PFrame.h"
#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// One attack animation: how often it plays, where the blow lands or the
// muzzle is (relative to the enemy for its base facing; the length is the
// melee reach), the push given to the player, the damage, and the frame at
// which the attack is resolved.
struct EnemyAttack {
    int32_t playCount = 1;
    plat::gfxx::D3DXVECTOR3 reach;
    plat::gfxx::D3DXVECTOR3 push;
    float pushStrength = 0.0f;
    float damage = 0.0f;
    int32_t reportFrame = 0;
};

// What an enemy is: its type, health, weapon, attacks, what shows where it
// is hit, its hit sounds and the money paid for killing it.
struct EnemyTraits {
    static constexpr int32_t kAttackCount = 3;

    std::string typeName;
    float health = 100.0f;
    // "explosion", "hmgun", "rocket", "plasma", "mgun", "lgun", "shotgun";
    // any other fires nothing.
    std::string weapon;
    // Melee animations "melee1".. it has, 1 to 3.
    int32_t meleeCount = 1;
    float gibHeight = 0.0f;
    // The weapon fired where it is hit: "blood1", "oil1"...
    std::string hitEffect = "blood1";
    // "hit1" and "hit2" to names of the sound bank.
    std::unordered_map<std::string, std::string> sounds;
    int32_t reward = 0;
    // The facing the attacks' vectors are given for.
    plat::gfxx::D3DXVECTOR3 baseFacing{0.0f, 1.0f, 0.0f};
    // "melee1", "melee2", "fire".
    std::array<EnemyAttack, kAttackCount> attacks;
};

// The behaviour of an animated enemy: it chains its attack animations,
// resolves each attack when the animation reaches its attack frame (a
// melee blow at the player, a self-destructing blast, or shots from its
// weapon), takes damage, pays the kill reward and reports its death. It
// attaches itself to its model, which forwards the end and the attack frame
// of its animations and the damage it takes; the creator owns it.
class CPEnemyController {
public:
    static constexpr int32_t kStateAttack = 1;
    static constexpr int32_t kStateDead = 4;

    CPEnemyController(const CPRefPtr<CPGameObject>& model, EnemyTraits traits);
    virtual ~CPEnemyController();
    CPEnemyController(const CPEnemyController&) = delete;
    CPEnemyController& operator=(const CPEnemyController&) = delete;

    // Nothing when the animation of that name plays and restart is not
    // asked for. Unlimited, it loops for ever.
    void PlayAnimation(const std::string& name, bool limited, bool restart, int32_t playCount);
    virtual void OnAnimationEnd();
    virtual void OnAnimationReport();
    // Special damage hurts only an enemy whose hit effect is "oil1"; the
    // hit effect shows unless noEffect is set.
    virtual void OnDamage(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                          float damage, int32_t noEffect, bool special);

    // Whether the enemy's body bursts when it dies.
    uint8_t GetGibFlag() const { return gib_; }
    void SetGibFlag(uint8_t gib) { gib_ = gib; }

    // Where the enemy is and, by its up vector's horizontal part, faces.
    CPFrame& GetFrame() { return frame_; }
    const EnemyTraits& GetTraits() const { return traits_; }
    float GetHealth() const { return health_; }
    const std::string& GetAnimation() const { return animation_; }
    bool IsFiring() const { return firePhase_; }
    void SetIgnoresDamage(bool ignores) { ignoresDamage_ = ignores; }
    void SetDeathReportSuppressed(bool suppressed) { deathReportSuppressed_ = suppressed; }
    bool IsRewardPaid() const { return rewardPaid_; }

    // The behaviour state, with the value each state number stands for.
    int32_t GetState() const { return state_; }
    void SetStateValue(int32_t state, int32_t value) { stateTable_[state] = value; }
    // How often an attack chain went on to a further round.
    int32_t GetAttackRounds() const { return attackRounds_; }

protected:
    // Default controllers for the tests of other classes.
    CPEnemyController();

private:
    const EnemyAttack& Attack(int32_t number) const;
    void EnterState(int32_t state);
    void ContinueAttack() { ++attackRounds_; }
    void Melee(int32_t number, const CPGameObject& player, const plat::gfxx::D3DXMATRIX& facing);
    void Blast(const plat::gfxx::D3DXVECTOR3& at, const plat::gfxx::D3DXVECTOR3& direction);
    void Strike(int32_t number, CPGameObject& player, const plat::gfxx::D3DXVECTOR3& at,
                const plat::gfxx::D3DXVECTOR3& push);
    void Shoot(const CPGameObject& player, const plat::gfxx::D3DXMATRIX& facing);
    void Die();
    void BurstIntoGibs() const;
    void ReportDeath();
    // The facing rotation from the base facing to the frame's.
    plat::gfxx::D3DXMATRIX Facing() const;
    plat::gfxx::D3DXVECTOR3 Place(const plat::gfxx::D3DXVECTOR3& v, const plat::gfxx::D3DXMATRIX& facing) const;

    CPRefPtr<CPGameObject> model_;
    EnemyTraits traits_;
    CPFrame frame_;
    float health_ = 0.0f;
    std::string animation_;
    int32_t state_ = 0;
    std::unordered_map<int32_t, int32_t> stateTable_;
    int32_t attackRounds_ = 0;
    bool firePhase_ = false;
    bool ignoresDamage_ = false;
    uint8_t gib_ = 0;
    int32_t rocketCounter_ = 0;
    bool rewardPaid_ = false;
    bool deathReportSuppressed_ = false;
    bool deathReported_ = false;
};
