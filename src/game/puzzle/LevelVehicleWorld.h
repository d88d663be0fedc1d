#pragma once

#include "game/vehicles/VehicleWorld.h"

class CPLevel;

// The level as the world its vehicles respawn in: its vehicles, the player
// vehicle, its respawn route, number and course direction, and its camera.
class LevelVehicleWorld : public VehicleWorld {
public:
    explicit LevelVehicleWorld(CPLevel& level) : level_(level) {}

    std::vector<CPPlayer*> GetVehicles() const override;
    CPPlayer* GetPlayerVehicle() const override;
    CPRefPtr<CPSpline> GetRespawnSpline() const override;
    int32_t GetLevelNumber() const override;
    bool IsReversed() const override;
    // The level camera's heading, which it keeps for the scripts.
    void SetCameraHeading(float heading) override;

private:
    CPLevel& level_;
};
