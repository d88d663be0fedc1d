#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

class CPLine;

// What the level asks of the vehicle side when it turns the level file's
// enemy records into vehicles, and when the weapon position reaches the
// player. Each operation is one call into the vehicle, physics and AI
// classes; tests override them to see what the level asked.
class LevelVehicleMaker {
public:
    virtual ~LevelVehicleMaker() = default;

    // A new vehicle (CPPlayer) that copies the body model and takes the
    // name; its model name and faction are the body's.
    virtual CPRefPtr<CPGameObject> MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body);
    // The placed vehicle with its physics body gets its car from the physics
    // service: body, parameters from its description, no sounds.
    virtual void CreateCar(const CPRefPtr<CPGameObject>& vehicle);
    virtual void CreateShadow(const CPRefPtr<CPGameObject>& vehicle);
    // Points AI vehicle `index`'s target `slot` at a path segment.
    virtual void SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment);
    // The player's weapon at a position, aimed with an object: one weapon
    // step of a player that is a vehicle.
    virtual void UpdateWeapon(const CPRefPtr<CPGameObject>& player, const plat::gfxx::D3DXVECTOR3& position,
                              const CPRefPtr<CPGameObject>& object);
};
