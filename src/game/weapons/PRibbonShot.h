#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "scene/RayQuery.h"

// A streak drawn as one camera-facing quad from a tail to a head. The head
// flies straight at the shot's speed and tests each step against the level;
// the tail follows along the same line at a fraction of that speed. Past the
// range, or on a hit that stops it, the head stays and the tail catches up.
class CPRibbonShot : public CPShot {
public:
    static constexpr float kRange = 150.0f;

    // The tail moves at tailFactor x the head's speed. A piercing shot flies
    // on through what it hits; an impulse shot reads one more parameter.
    CPRibbonShot(const std::string& weaponName, float tailFactor, bool pierces, bool pushes);

    // Side word, speed, damage, half width, texture, effect, layer, impact
    // weapon, [impulse], then the launch sound. False when items are missing.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {impactWeapon_}; }
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    bool Update() override;
    virtual const char* GetShotKind() const { return "simple"; }

    bool IsFading() const { return state_ != 0; }
    float GetDamage() const { return damage_; }
    float GetHeadDistance() const { return headDistance_; }
    float GetTailDistance() const { return tailDistance_; }
    const plat::gfxx::D3DXVECTOR3& GetHead() const { return launchPosition_; }
    const plat::gfxx::D3DXVECTOR3& GetTail() const { return tail_; }
    const CPRefPtr<CPRenderObject>& GetRibbon() const { return ribbon_; }
    bool IsPlayerShot() const { return playerSide_ != 0; }

protected:
    void CopyRibbonFields(CPRibbonShot& clone);

private:
    bool Fly();
    bool Fade();
    bool CrossRay(RayQuery& query) const;
    void Hit(const RayQuery& query);
    void Advance(float head, float tail);
    void StartFading();
    void Rebuild(float headU);

    float tailFactor_;
    bool pierces_;
    bool pushes_;
    float speed_ = 0.0f;
    float damage_ = 0.0f;
    float headDistance_ = 0.0f;
    float tailDistance_ = 0.0f;
    float fadeLength_ = 0.0f;
    std::string impactWeapon_;
    std::string texture_;
    std::string effect_;
    uint8_t playerSide_ = 1;
    int32_t layer_ = 0;
    plat::gfxx::D3DXVECTOR3 tail_;
    float halfWidth_ = 0.0f;
    int32_t state_ = 0;
    float impulse_ = 0.0f;
    CPRefPtr<CPRenderObject> ribbon_;
};
