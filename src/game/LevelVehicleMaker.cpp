/*
 * Gives the base vehicle maker its two non-empty defaults: a named copy of a body model, and a
 * weapon step passed on only when the player object is a CPPlayer.
 */
#include "game/LevelVehicleMaker.h"

#include "game/PPlayer.h"

CPRefPtr<CPGameObject> LevelVehicleMaker::MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body) {
    CPRefPtr<CPGameObject> vehicle(new CPGameObject(name));
    vehicle->CopyFrom(body);
    // Naming after CopyFrom makes the given name the one that holds.
    vehicle->SetName(name);
    return vehicle;
}

void LevelVehicleMaker::UpdateWeapon(const CPRefPtr<CPGameObject>& player, const plat::gfxx::D3DXVECTOR3& position,
                                     const CPRefPtr<CPGameObject>& object) {
    // A player object of any other type gets no weapon step.
    if (auto* const vehicle = dynamic_cast<CPPlayer*>(player.Get())) {
        vehicle->UpdateWeapon(position, object);
    }
}
