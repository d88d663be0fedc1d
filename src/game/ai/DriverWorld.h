#pragma once

#include <array>

#include "core/PRefPtr.h"
#include "scene/PSpline.h"

class CPLine;
class CPPlayer;

// What the computer drivers ask of the level they race in: its three
// routes, the course direction, the player's vehicle and the route segment
// the player is on.
class DriverWorld {
public:
    static constexpr int kRouteCount = 3;
    using Routes = std::array<CPRefPtr<CPSpline>, kRouteCount>;

    virtual ~DriverWorld() = default;

    // The first, second and third route; empty where the level has none.
    virtual Routes GetRoutes() const = 0;
    virtual bool IsReversed() const = 0;
    // Null while the level has none.
    virtual CPPlayer* GetPlayerVehicle() const = 0;
    // Null while nobody knows it.
    virtual CPLine* GetPlayerSegment() const = 0;
};
