#pragma once

#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "platform/gfx/GfxTypes.h"

// An electromagnetic pulse: at launch it damages every object near it, the
// nearer the more, then shines as a coloured point light for its duration
// while its model plays the animation "exp".
class CPEmp : public CPShot {
public:
    static constexpr float kColourScale = 20.0f;
    static constexpr float kInitRangeScale = 3.0f;
    static constexpr float kLaunchRangeScale = 30.0f;

    explicit CPEmp(const std::string& weaponName);

    CPRefPtr<CPShot> Clone() override;
    // Adds the light while the frame's light list has room; false once the
    // duration has passed.
    bool Update() override;
    // Model without ".rdf", damage factor, colour "r,g,b", radius, duration,
    // then the launch sound.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    float GetDamageFactor() const { return damageFactor_; }
    float GetRadius() const { return radius_; }
    float GetDuration() const { return duration_; }
    float GetTimer() const { return timer_; }
    const plat::gfx::D3DLIGHT9& GetLight() const { return light_; }

private:
    void ReadLight(const plat::gfxx::D3DXVECTOR3& colour);
    void DamageNear(const plat::gfxx::D3DXVECTOR3& centre) const;

    float damageFactor_ = 0.0f;
    plat::gfx::D3DLIGHT9 light_{};
    float timer_ = 0.0f;
    float duration_ = 0.0f;
    float radius_ = 0.0f;
};
