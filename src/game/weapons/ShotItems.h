#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/CheckedItems.h"
#include "game/weapons/WeaponTable.h"

// The items of a weapon's line as a shot's Init reads them, a number out of
// its range logged with the weapon table, the weapon and the field; an
// unusable line refuses the weapon.
class ShotItems : public CheckedItems {
public:
    // Any count of 0 or less spawns nothing.
    static constexpr NumberRange kParticleCount{kLeastWhole, kMostParticlesPerShot};

    ShotItems(const std::string& weapon, const std::vector<std::string>& params)
        : CheckedItems(kWeaponTableFile, weapon, params) {}

    // The side word: "enemy" marks an enemy's shot.
    bool IsPlayerSide(size_t index) const { return Text(index) != "enemy"; }
};
