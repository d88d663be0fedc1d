#pragma once

#include <cstdint>
#include <string>

#include "game/weapons/PShot.h"

// What the two thrown gib types share: a model that enters the world as a
// rigid body of the physics service, thrown by the launch direction as an
// impulse, and leaves it again once its lifetime has passed. The physics
// service moves it; the shot only counts its age.
class CPGibBase : public CPShot {
public:
    static constexpr int32_t kOrderKey = 20;

    // The material index goes into every geometry of the gib's bodies.
    CPGibBase(const std::string& weaponName, uint32_t material) : CPShot(weaponName), material_(material) {}

    // The owner is not kept.
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    // Counts the age; false, out of the world, in the first pass after the
    // age has passed the lifetime.
    bool Update() override;
    void Drop() override { LeaveWorld(); }
    virtual const char* GetShotKind() const { return "gib"; }

    float GetAge() const { return age_; }
    float GetLifetime() const { return lifetime_; }

protected:
    // Where a gib launched at the position is put.
    virtual plat::gfxx::D3DXVECTOR3 PlaceAt(const plat::gfxx::D3DXVECTOR3& position) const { return position; }
    // The shot fields and the model; launched clones throw rigid particles.
    void CopyGibFields(CPGibBase& clone);

    float lifetime_ = 0.0f;
    float age_ = 0.0f;

private:
    void Throw(const plat::gfxx::D3DXVECTOR3& at, const plat::gfxx::D3DXVECTOR3& impulse);
    void LeaveWorld();

    uint32_t material_;
};
