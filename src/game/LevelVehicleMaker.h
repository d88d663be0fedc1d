#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

class CPLine;

// What the level asks of the vehicle side when it turns the level file's
// enemy records into opponents, and when the weapon position reaches the
// player. Each operation stands for one call into the vehicle and AI
// classes, which override them; this base makes plain copies of the body
// that nothing drives.
class LevelVehicleMaker {
public:
    virtual ~LevelVehicleMaker() = default;

    // A new vehicle that copies the body model and takes the name.
    virtual CPRefPtr<CPGameObject> MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body);
    // The placed vehicle with its physics body gets its car: body,
    // parameters and engine sounds.
    virtual void CreateCar(const CPRefPtr<CPGameObject>& vehicle) {}
    virtual void CreateShadow(const CPRefPtr<CPGameObject>& vehicle) {}
    // Points AI vehicle `index`'s target `slot` at a path segment.
    virtual void SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment) {}
    // The player's weapon at a position, aimed with an object: one weapon
    // step of a player that is a vehicle.
    virtual void UpdateWeapon(const CPRefPtr<CPGameObject>& player, const plat::gfxx::D3DXVECTOR3& position,
                              const CPRefPtr<CPGameObject>& object);
};
