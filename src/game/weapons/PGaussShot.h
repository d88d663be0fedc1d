#pragma once

#include <string>

#include "game/weapons/PRibbonShot.h"

// The gauss beam: the tail follows at a twentieth of the speed and the beam
// pierces, damaging everything on its line; it pushes nothing.
class CPGaussShot : public CPRibbonShot {
public:
    explicit CPGaussShot(const std::string& weaponName) : CPRibbonShot(weaponName, 0.05f, true, false) {}

    CPRefPtr<CPShot> Clone() override;
};
