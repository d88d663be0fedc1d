#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/PScriptHandles.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/CarFixture.h"
#include "game/weapons/PWeaponsSystem.h"
#include "scene/SceneObjects.h"

namespace vehicle_script_test {

using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

// Vehicles on the fake physics kit (CarTest) in a level, the weapons
// system over a table of shots that keep where and how they were fired,
// and the scripts "main" (also of the category "main") and "gamemenu",
// whose commands the tests read. Scripts reach a vehicle through the text
// of its handle.
class VehicleScriptTest : public car_test::CarTest {
protected:
    static constexpr const char* kShots =
        "boom simple bullet.rdf;player;1;2;x;none\n"
        "super simple bullet.rdf;player;1;2;x;none\n"
        "bonus_a simple bullet.rdf;player;1;2;x;none\n"
        "bonus_b simple bullet.rdf;player;1;2;x;none\n";

    VehicleScriptTest() {
        scripts_.AddScript(main_, {"main"});
        scripts_.AddScript(gamemenu_, {});
        WriteBytes("data/weapons.dat", Bytes(kShots));
        EXPECT_TRUE(weapons_->Begin());
    }

    ~VehicleScriptTest() override {
        level_.reset();
        weapons_ = nullptr;
    }

    // A car of the model and faction at the position.
    CPRefPtr<CPPlayer> Vehicle(const std::string& model, int32_t faction, const D3DXVECTOR3& position = {0, 0, 1},
                           float mass = 1.0f) {
        CPRefPtr<CPPlayer> vehicle = MakeVehicle(car_test::kFullDescription, false, position, mass);
        vehicle->SetModelName(model);
        vehicle->SetFactionBits(faction);
        return vehicle;
    }

    // The level's own vehicle, with its car, taken as the player vehicle.
    CPRefPtr<CPPlayer> Player(const std::string& model = "player", int32_t faction = 0) {
        CPRefPtr<CPPlayer> player = Vehicle(model, faction);
        level_->Player = player;
        level_->TakePlayerVehicle();
        return player;
    }

    // The car's velocity as the car reads it from its body in a step.
    void Drive(const CPPlayer& vehicle, const kit::Vec3& velocity) {
        Body(vehicle).SetVelocity(velocity);
        Steps(1);
    }

    // "local v = <handle>" for the script.
    static std::string Local(const char* name, CPRefObject* object) {
        return "local " + std::string(name) + " = StringToPointer(\"" + CPScriptHandles::Format(object) + "\") ";
    }

    std::vector<std::string> MainCommands() const { return scene_test::TakeCommands(*main_); }
    std::vector<std::string> MenuCommands() const { return scene_test::TakeCommands(*gamemenu_); }

    struct Push {
        D3DXVECTOR3 impulse;
        D3DXVECTOR3 point;
    };

    // The impulses the vehicle's body took, in order.
    std::vector<Push> Pushes(const CPPlayer& vehicle) const {
        std::vector<Push> pushes;
        for (const auto& record : fake_->Impulses()) {
            if (record.body == &Body(vehicle)) {
                pushes.push_back({{record.impulse.x, record.impulse.y, record.impulse.z},
                                  {record.point.x, record.point.y, record.point.z}});
            }
        }
        return pushes;
    }

    std::vector<std::string> LiveShots() const {
        std::vector<std::string> names;
        for (const CPRefPtr<CPShot>& shot : weapons_->GetLiveShots()) {
            names.push_back(shot->GetWeaponName());
        }
        return names;
    }

    CPRefPtr<CPLuaScript> main_ = StartTestScript("main", "while true do Update() end");
    CPRefPtr<CPLuaScript> gamemenu_ = StartTestScript("gamemenu", "while true do Update() end");
    CPRefPtr<CPWeaponsSystem> weapons_{new CPWeaponsSystem};
    std::unique_ptr<CPLevel> level_ = std::make_unique<CPLevel>();
};

}  // namespace vehicle_script_test
