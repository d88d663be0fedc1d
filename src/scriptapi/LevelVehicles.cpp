/*
 * Reads the current level from GetLevel to find the vehicles script functions act on. dynamic_cast
 * keeps only objects that really are CPPlayer. A missing level, object or physics data gives null,
 * an empty list or 0, not a failure, so callers need only check the result.
 */
#include "scriptapi/LevelVehicles.h"

#include <algorithm>

#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "scene/PPhysicData.h"

CPPlayer* PlayerVehicle() {
    const CPLevel* const level = GetLevel();
    return level != nullptr ? level->PlayerVehicle.Get() : nullptr;
}

CPPlayer* OwnVehicle() {
    const CPLevel* const level = GetLevel();
    return level != nullptr ? dynamic_cast<CPPlayer*>(level->Player.Get()) : nullptr;
}

std::vector<CPPlayer*> ListedVehicles(const CPLevel& level, size_t count) {
    std::vector<CPPlayer*> vehicles;
    const size_t end = std::min(count, level.Opponents.size());
    for (size_t i = 0; i < end; ++i) {
        if (auto* const vehicle = dynamic_cast<CPPlayer*>(level.Opponents[i].Get())) {
            vehicles.push_back(vehicle);
        }
    }
    return vehicles;
}

float MassOf(const CPGameObject* object) {
    const CPPhysicData* const data = object != nullptr ? object->GetPhysicData().Get() : nullptr;
    return data != nullptr ? data->GetBodyShape().mass : 0.0f;
}
