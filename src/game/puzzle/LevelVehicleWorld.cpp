/*
 * Presents the level to the vehicle code. It reads the level's opponents, player vehicle, respawn
 * spline, number and direction, and writes the camera heading. GetVehicles keeps only the
 * opponents that are CPPlayer objects.
 */
#include "game/puzzle/LevelVehicleWorld.h"

#include "game/puzzle/PLevel.h"

std::vector<CPPlayer*> LevelVehicleWorld::GetVehicles() const {
    std::vector<CPPlayer*> vehicles;
    for (const CPRefPtr<CPGameObject>& object : level_.Opponents) {
        if (auto* const vehicle = dynamic_cast<CPPlayer*>(object.Get())) {
            vehicles.push_back(vehicle);
        }
    }
    return vehicles;
}

CPPlayer* LevelVehicleWorld::GetPlayerVehicle() const { return level_.PlayerVehicle.Get(); }

CPRefPtr<CPSpline> LevelVehicleWorld::GetRespawnSpline() const { return level_.GetRespawnSpline(); }

int32_t LevelVehicleWorld::GetLevelNumber() const { return level_.LevelNumber; }

bool LevelVehicleWorld::IsReversed() const { return level_.Reversed; }

void LevelVehicleWorld::SetCameraHeading(float heading) {
    // Without a level camera the heading is dropped.
    if (const CPRefPtr<CPCamera> camera = level_.GetCamera()) {
        camera->ZAngle = heading;
    }
}
