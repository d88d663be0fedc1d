#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"

// A burst of particles thrown in a cone around the launch direction; the
// shot itself finishes at its first update, the particles live on.
class CPSparks : public CPShot {
public:
    explicit CPSparks(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override { return false; }
    // Particle name, count, size, speed, cone angle in degrees, fade flag,
    // lifetime, then the launch sound.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    virtual const char* GetShotKind() const { return "simple"; }

private:
    // False once no spark can be spawned.
    bool SpawnSpark(const plat::gfxx::D3DXMATRIX& turn) const;

    std::string particle_;
    int32_t count_ = 0;
    float size_ = 0.0f;
    float speed_ = 0.0f;
    float cone_ = 0.0f;
    uint8_t fade_ = 0;
    float lifetime_ = 0.0f;
};
