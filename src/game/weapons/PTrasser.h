#pragma once

#include <string>

#include "game/weapons/PRibbonShot.h"

// A tracer: the tail follows at a fifth of the speed; a hit pushes the
// object along the flight and stops the streak.
class CPTrasser : public CPRibbonShot {
public:
    explicit CPTrasser(const std::string& weaponName) : CPRibbonShot(weaponName, 0.2f, false, true) {}

    CPRefPtr<CPShot> Clone() override;
};
