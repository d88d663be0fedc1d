/*
 * Gives the level's default vehicle operations, each a thin call into the player, physics or AI
 * classes. Physics and AI calls are skipped when their service is absent. The shadow and weapon
 * steps act only on objects that are a CPPlayer.
 */
#include "game/puzzle/LevelVehicleMaker.h"

#include "game/ai/AI_Task.h"
#include "game/vehicles/PPlayer.h"
#include "game/vehicles/VehicleNames.h"
#include "scene/PPhysics.h"

CPRefPtr<CPGameObject> LevelVehicleMaker::MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body) {
    CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    // The name is set after the copy, and the body's name, not the new one, chooses both the model
    // name and the faction.
    vehicle->CopyFrom(body);
    vehicle->SetName(name);
    vehicle->SetModelName(body->GetName());
    vehicle->SetFactionBits(vehicle_names::FactionOfModel(body->GetName()));
    return vehicle;
}

void LevelVehicleMaker::CreateCar(const CPRefPtr<CPGameObject>& vehicle) {
    if (CPPhysics* const physics = GetPhysics()) {
        physics->CreateCar(vehicle, false);
    }
}

void LevelVehicleMaker::CreateShadow(const CPRefPtr<CPGameObject>& vehicle) {
    // An object that is not a CPPlayer gets no shadow, and nothing is reported.
    if (auto* const player = dynamic_cast<CPPlayer*>(vehicle.Get())) {
        player->CreateShadow();
    }
}

void LevelVehicleMaker::SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment) {
    if (AI_Task* const drivers = GetAITask()) {
        drivers->SetVehicleTarget(index, slot, segment);
    }
}

void LevelVehicleMaker::UpdateWeapon(const CPRefPtr<CPGameObject>& player, const plat::gfxx::D3DXVECTOR3& position,
                                     const CPRefPtr<CPGameObject>& object) {
    if (auto* const vehicle = dynamic_cast<CPPlayer*>(player.Get())) {
        vehicle->UpdateWeapon(position, object);
    }
}
