#pragma once

#include "game/ai/DriverWorld.h"

class CPLevel;

// The level as the world its computer drivers race in: its race path and
// the left and right paths, the course direction, the player's vehicle and
// the player's segment of the race path.
class LevelDriverWorld : public DriverWorld {
public:
    explicit LevelDriverWorld(const CPLevel& level) : level_(level) {}

    Routes GetRoutes() const override;
    bool IsReversed() const override;
    CPPlayer* GetPlayerVehicle() const override;
    // The player's cursor, while it lies on the race path.
    CPLine* GetPlayerSegment() const override;

private:
    const CPLevel& level_;
};
