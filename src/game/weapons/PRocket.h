#pragma once

#include <string>

#include "game/weapons/PRocketBase.h"

// A shell on a ballistic arc from the ground plane: the third component of
// the launch direction is its elevation in radians. It bursts where it hits
// something or where it comes down to the ground. Its flight time runs at
// twice the frame time.
class CPRocket : public CPRocketBase {
public:
    static constexpr float kHalfGravity = 4.9f;

    explicit CPRocket(const std::string& weaponName) : CPRocketBase(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    float GetVerticalSpeed() const { return verticalSpeed_; }
    float GetHorizontalSpeed() const { return horizontalSpeed_; }
    // The point of the arc at a flight time.
    plat::gfxx::D3DXVECTOR3 PointAt(float flightTime) const;

private:
    float verticalSpeed_ = 0.0f;
    float horizontalSpeed_ = 0.0f;
};
