#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "platform/gfx/GfxTypes.h"
#include "scene/RayQuery.h"

// A plasma bolt: a glowing square facing the camera that flies straight at
// a fixed speed carrying a point light, tests each step against the level,
// and on a hit pushes and damages what it met and fires its hit weapon
// there. A bolt that meets nothing ends with its hit weapon after 150
// units.
class ShotItems;

class CPSPlazma : public CPShot {
public:
    static constexpr float kRange = 150.0f;
    static constexpr float kImpulse = 50.0f;

    explicit CPSPlazma(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    // False once it hit something or flew its range.
    bool Update() override;
    // Side word, speed, damage, half size, texture, effect, layer, light
    // red, green, blue, range and attenuation, hit weapon, then the launch
    // sound. False when items are missing.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {hitWeapon_}; }
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    bool IsPlayerShot() const { return side_ != 0; }
    float GetDamage() const { return damage_; }
    float GetFlown() const { return flown_; }
    const plat::gfxx::D3DXVECTOR3& GetHead() const { return launchPosition_; }
    const CPRefPtr<CPGameObject>& GetLightObject() const { return lightObject_; }
    const CPRefPtr<CPRenderObject>& GetSquare() const { return square_; }

private:
    void MakeLight(ShotItems& items);
    bool Fly(float step);
    void Hit(const RayQuery& query);
    void LayOut();

    float halfSize_ = 0.0f;
    float speed_ = 0.0f;
    float flown_ = 0.0f;
    uint8_t side_ = 1;
    float damage_ = 0.0f;
    std::string texture_;
    std::string effect_;
    int32_t layer_ = 0;
    std::string hitWeapon_;
    CPRefPtr<CPGameObject> lightObject_;
    CPRefPtr<CPRenderObject> square_;
};
