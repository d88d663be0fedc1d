#pragma once

#include <cstddef>
#include <vector>

class CPGameObject;
class CPLevel;
class CPPlayer;

// The vehicles the script functions find in the level.

// The level's player vehicle, as the level last took it from its own
// vehicle; null without a level or such a vehicle.
CPPlayer* PlayerVehicle();
// The level's own vehicle when that is a vehicle; null otherwise.
CPPlayer* OwnVehicle();
// The vehicles among the first `count` entries of the level's vehicle list,
// in list order.
std::vector<CPPlayer*> ListedVehicles(const CPLevel& level, size_t count);
// The mass of the object's physics attachment; 0 without either.
float MassOf(const CPGameObject* object);
