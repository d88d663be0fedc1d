#pragma once

#include <string>
#include <vector>

#include "game/weapons/PGibBase.h"

// A model thrown as a rigid body, carrying a particle system of the named
// definitions that goes on around it while it flies.
class CPGib : public CPGibBase {
public:
    static constexpr uint32_t kMaterial = 3;

    explicit CPGib(const std::string& weaponName) : CPGibBase(weaponName, kMaterial) {}

    CPRefPtr<CPShot> Clone() override;
    // Model file, emission interval, particle-system definitions separated
    // by ",", lifetime; there is no launch sound.
    bool Init(const std::vector<std::string>& params) override;

    const std::vector<std::string>& GetParticleSystems() const { return particleSystems_; }
    float GetEmissionInterval() const { return emissionInterval_; }

private:
    std::vector<std::string> particleSystems_;
    float emissionInterval_ = 0.0f;
};
