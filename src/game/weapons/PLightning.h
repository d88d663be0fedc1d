#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "game/weapons/SteppedEffect.h"

// A crack of lightning: a flat band facing the camera that grows from its
// start along a direction, fires an impact weapon where it strikes an
// object of the level and is spent after 20 units. A script starts it and
// advances it once a pass; it never joins the weapons system.
class CPLightning : public CPShot, public SteppedEffect {
public:
    static constexpr float kReach = 20.0f;
    static constexpr float kStartDamage = 10.0f;

    explicit CPLightning(const std::string& weaponName) : CPShot(weaponName) {}

    // A lightning of the fixed look, launched from the start point along
    // the direction.
    static CPRefPtr<CPLightning> Start(const std::string& weaponName, const plat::gfxx::D3DXVECTOR3& start,
                                       const plat::gfxx::D3DXVECTOR3& direction);

    // A lightning cannot be cloned: empty.
    CPRefPtr<CPShot> Clone() override { return nullptr; }
    // Advances once, forgetting what was struck; false once it struck or is
    // spent.
    bool Update() override;
    // Side word, speed, spare, half width, texture, effect, layer, impact
    // weapon, then the launch sound. False when items are missing.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {impactWeapon_}; }
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    // One step of DeltaTime: kMovedOn when the head moved on (draw it this
    // pass), kStruck when the step met an object (struck then holds the
    // object's scripted ancestor, or nothing when none has a script),
    // kSpent past the reach. The first strike of a flight tells the object
    // of the launch damage; later strikes only fire the impact weapon again.
    int32_t Advance(CPRefPtr<CPGameObject>& struck) override;

    float GetSpeed() const { return speed_; }
    float GetHalfWidth() const { return halfWidth_; }
    float GetTravelled() const { return travelled_; }
    const std::string& GetImpactWeapon() const { return impactWeapon_; }
    const plat::gfxx::D3DXVECTOR3& GetHead() const { return launchPosition_; }
    const plat::gfxx::D3DXVECTOR3& GetTail() const { return tail_; }
    const CPRefPtr<CPRenderObject>& GetBand() const { return band_; }

private:
    void Strike(const RayQuery& query, CPRefPtr<CPGameObject>& struck);
    void Grow(float step);

    float speed_ = 0.0f;
    float travelled_ = 0.0f;
    std::string impactWeapon_;
    std::string texture_;
    std::string effect_;
    int32_t layer_ = 0;
    plat::gfxx::D3DXVECTOR3 tail_;
    float halfWidth_ = 0.0f;
    bool damaged_ = false;
    CPRefPtr<CPRenderObject> band_;
};
