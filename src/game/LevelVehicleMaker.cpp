#include "game/LevelVehicleMaker.h"

CPRefPtr<CPGameObject> LevelVehicleMaker::MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body) {
    CPRefPtr<CPGameObject> vehicle(new CPGameObject(name));
    vehicle->CopyFrom(body);
    vehicle->SetName(name);
    return vehicle;
}
