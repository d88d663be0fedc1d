/*
 * Answers each driver-world question directly from the level's fields, reading them afresh at
 * every call.
 */
#include "game/puzzle/LevelDriverWorld.h"

#include "game/puzzle/PLevel.h"

DriverWorld::Routes LevelDriverWorld::GetRoutes() const {
    return {level_.PathSpline, level_.LeftSpline, level_.RightSpline};
}

bool LevelDriverWorld::IsReversed() const { return level_.Reversed; }

CPPlayer* LevelDriverWorld::GetPlayerVehicle() const { return level_.PlayerVehicle.Get(); }

CPLine* LevelDriverWorld::GetPlayerSegment() const {
    // Without the null test, a missing cursor path would match a missing race path and the cursor
    // would be handed out.
    const bool onRacePath = level_.PlayerSplineCursorPath && level_.PlayerSplineCursorPath == level_.PathSpline;
    return onRacePath ? level_.PlayerSplineCursor : nullptr;
}
