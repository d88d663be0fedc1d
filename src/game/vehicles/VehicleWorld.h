#pragma once

#include <cstdint>
#include <vector>

#include "core/PRefPtr.h"
#include "scene/PSpline.h"

class CPPlayer;

// What a vehicle asks of the level it drives in to be put back on the
// route: the level's vehicles, its player vehicle, the respawn route, the
// level number and course direction, and the level camera's heading.
class VehicleWorld {
public:
    virtual ~VehicleWorld() = default;

    // In the level's order; not counted.
    virtual std::vector<CPPlayer*> GetVehicles() const = 0;
    // Null while the level has none.
    virtual CPPlayer* GetPlayerVehicle() const = 0;
    // Empty while the level has none.
    virtual CPRefPtr<CPSpline> GetRespawnSpline() const = 0;
    virtual int32_t GetLevelNumber() const = 0;
    virtual bool IsReversed() const = 0;
    // The camera takes the heading and marks itself changed.
    virtual void SetCameraHeading(float heading) = 0;
};
