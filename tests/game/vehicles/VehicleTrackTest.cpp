#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "game/vehicles/PCar.h"
#include "scene/PLine.h"
#include "scene/PPhysicData.h"
#include "scene/SceneObjects.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using track_test::kPass;
namespace input = plat::input;

constexpr float kPi = 3.14159265f;

// The test track as the level tool writes it, with its vehicles.
class VehicleTrackTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel());
        StartTrack();
    }

    // How far the point lies from a line of the race path, in the plane.
    static float Distance(const CPLine& line, const D3DXVECTOR3& p) {
        const D3DXVECTOR3 a = line.GetFirstPoint();
        const D3DXVECTOR3 b = line.GetSecondPoint();
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    }
    const CPLine& NearestLine(const D3DXVECTOR3& p) const {
        const CPLine* const first = level_->PathSpline->GetFirstNode();
        const CPLine* nearest = first;
        for (const CPLine* line = first; line != nullptr; line = line->GetNext() == first ? nullptr : line->GetNext()) {
            nearest = Distance(*line, p) < Distance(*nearest, p) ? line : nearest;
        }
        return *nearest;
    }
    float OffRoute(const D3DXVECTOR3& p) const { return Distance(NearestLine(p), p); }
    // The unit direction of the race path's line nearest the point.
    D3DXVECTOR3 RouteDirection(const D3DXVECTOR3& p) const {
        const CPLine& line = NearestLine(p);
        const D3DXVECTOR3 along = line.GetSecondPoint() - line.GetFirstPoint();
        return along / std::hypot(along.x, along.y);
    }
};

TEST_F(VehicleTrackTest, TheTrackMakesThreeVehiclesEachWithItsCarOnABody) {
    ASSERT_EQ(level_->Opponents.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CPPlayer& vehicle = Vehicle(i);
        ASSERT_NE(vehicle.GetCar(), nullptr) << i;
        EXPECT_NE(vehicle.GetPhysicData()->GetRigidBody(), nullptr) << i;
        EXPECT_TRUE(vehicle.IsAdded()) << i;
    }
    EXPECT_EQ(level_->Player, level_->Opponents[0]) << "the first vehicle is the player's";
    EXPECT_EQ(drivers_->GetDriver(0)->GetDrivenVehicle().Get(), nullptr);
    EXPECT_EQ(drivers_->GetDriver(1)->GetDrivenVehicle().Get(), &Vehicle(1));
    EXPECT_EQ(drivers_->GetDriver(2)->GetDrivenVehicle().Get(), &Vehicle(2));
}

// Up held for four seconds: the car sets off forward (towards -y, where it
// faces) and its speed levels off; Down then brakes it to a stop, where it
// stays without creeping or rocking on its springs.
TEST_F(VehicleTrackTest, FullThrottleSettlesAtATopSpeedAndTheBrakeStopsTheCar) {
    CPPlayer& car = Vehicle(0);
    Passes(5.0f);
    const D3DXVECTOR3 start = car.GetPosition();
    EXPECT_LT(Speed(car), 0.01f) << "at rest before the throttle";

    keys_->SetKey(input::DIK_UP, true);
    Passes(3.0f);
    const float atThree = Speed(car);
    Passes(1.0f);
    const float atFour = Speed(car);
    keys_->SetKey(input::DIK_UP, false);
    const D3DXVECTOR3 moved = car.GetPosition() - start;
    EXPECT_LT(moved.y, -50.0f) << "forward is -y";
    EXPECT_LT(std::fabs(moved.x), 0.05f * std::fabs(moved.y));
    EXPECT_GT(atFour, 10.0f);
    EXPECT_NEAR(atThree, atFour, 0.02f * atFour) << "the speed levels off";

    keys_->SetKey(input::DIK_DOWN, true);
    float seconds = 0.0f;
    while (Speed(car) > 0.01f && seconds < 10.0f) {
        Pass();
        seconds += kPass;
    }
    keys_->SetKey(input::DIK_DOWN, false);
    EXPECT_LT(seconds, 10.0f) << "braked to a stop";
    Passes(1.0f);
    const D3DXVECTOR3 stopped = car.GetPosition();
    float lowest = stopped.z;
    float highest = stopped.z;
    for (int i = 0; i < 120; ++i) {
        Pass();
        lowest = std::min(lowest, car.GetPosition().z);
        highest = std::max(highest, car.GetPosition().z);
    }
    const D3DXVECTOR3 crept = car.GetPosition() - stopped;
    EXPECT_LT(std::hypot(crept.x, crept.y), 0.01f);
    EXPECT_LT(highest - lowest, 0.005f);
}

// Both computer cars go once round the route's middle, never further than
// 3 units from the route.
TEST_F(VehicleTrackTest, EachComputerDriverCompletesALapCloseToTheRoute) {
    std::vector<float> turned(3, 0.0f);
    std::vector<float> last(3, 0.0f);
    std::vector<float> strayed(3, 0.0f);
    for (size_t i = 1; i < 3; ++i) {
        last[i] = std::atan2(Vehicle(i).GetPosition().y, Vehicle(i).GetPosition().x);
    }
    const auto lapped = [&] { return std::fabs(turned[1]) >= 2 * kPi && std::fabs(turned[2]) >= 2 * kPi; };
    for (int pass = 0; pass < 60 * 180 && !lapped(); ++pass) {
        Pass();
        for (size_t i = 1; i < 3; ++i) {
            const D3DXVECTOR3& p = Vehicle(i).GetPosition();
            const float angle = std::atan2(p.y, p.x);
            turned[i] += std::remainder(angle - last[i], 2 * kPi);
            last[i] = angle;
            strayed[i] = std::max(strayed[i], OffRoute(p));
        }
    }
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_LE(turned[i], -2 * kPi) << "driver " << i << " goes round clockwise, once";
        EXPECT_LT(strayed[i], 3.0f) << "driver " << i;
    }
}

TEST_F(VehicleTrackTest, StoppingTheLevelLeavesNoVehicleDriverOrBody) {
    Passes(1.0f);
    const CPRefPtr<CPGameObject> vehicle = level_->Opponents[1];
    const CPRefPtr<CPPlayer> player(&Vehicle(0));
    ASSERT_NE(player->GetWorld(), nullptr) << "the level is the world its vehicles respawn in";
    level_->Stop();
    EXPECT_EQ(player->GetWorld(), nullptr) << "nor after it stops";
    EXPECT_TRUE(level_->Opponents.empty());
    EXPECT_FALSE(level_->Player);
    EXPECT_FALSE(vehicle->IsAdded());
    EXPECT_FALSE(vehicle->GetPhysicData()->HasBody());
    EXPECT_FALSE(physics_->HasSimulator()) << "every body went with the simulator";
    EXPECT_FALSE(physics_->IsRunning());
    for (int32_t i = 0; i < 2 * AI_Task::kDriverCount; ++i) {
        EXPECT_EQ(drivers_->GetDriver(i)->GetDrivenVehicle().Get(), nullptr) << i;
        EXPECT_EQ(drivers_->GetDriver(i)->GetRouteCursor(0), nullptr) << i;
    }
    EXPECT_EQ(drivers_->GetWorld(), nullptr);
}

// The level going without a stop takes itself from its vehicles too: a
// respawn of a vehicle a script still holds finds no route, and nothing
// moves.
TEST_F(VehicleTrackTest, AVehicleOutlivingItsLevelRespawnsNowhere) {
    Passes(1.0f);
    const CPRefPtr<CPPlayer> vehicle(&Vehicle(1));
    level_.reset();
    EXPECT_EQ(vehicle->GetWorld(), nullptr);
    const D3DXVECTOR3 before = vehicle->GetPosition();
    vehicle->Spawn(true);
    EXPECT_EQ(vehicle->GetPosition(), before);
    EXPECT_TRUE(log_.Contains("the vehicle has no respawn route"));
}

// A route that has no node to put a car on: the respawn says so, moves
// nothing and takes no cooldown, so one on the level's route right after
// puts the car back.
TEST_F(VehicleTrackTest, ARespawnOnARouteWithoutNodesSaysSoAndKeepsTheCooldown) {
    CPPlayer& car = Vehicle(0);
    Passes(1.0f);
    car.SetPosition(car.GetPosition() + D3DXVECTOR3(30.0f, 0.0f, 0.0f));
    car.UpdateTransform();
    ASSERT_GT(OffRoute(car.GetPosition()), 10.0f) << "off the route";
    const D3DXVECTOR3 before = car.GetPosition();
    const CPRefPtr<CPSpline> route = level_->RespawnSpline;
    level_->RespawnSpline = CPRefPtr<CPSpline>(new CPSpline());
    car.Spawn(true);
    level_->RespawnSpline = route;
    EXPECT_EQ(car.GetPosition(), before);
    EXPECT_TRUE(log_.Contains("has no node to place the vehicle on"));

    car.Spawn(true);
    EXPECT_LT(OffRoute(car.GetPosition()), 0.01f) << "back on the route";
}

// The player's car dropped on its roof beside the route: a respawn puts it
// back on the route, stopped, upright and facing along it, the level camera
// turned to its heading; it lands on its wheels and drives on from there.
TEST_F(VehicleTrackTest, AnOverturnedCarComesBackOnTheRouteUprightAndDrivesOn) {
    CPPlayer& car = Vehicle(0);
    Passes(1.0f);
    const D3DXVECTOR3 roll(0.0f, 1.0f, 0.0f);
    plat::gfxx::D3DXQUATERNION onItsRoof;
    plat::gfxx::D3DXQuaternionRotationAxis(&onItsRoof, &roll, kPi);
    car.SetRotation(onItsRoof);
    car.SetPosition(car.GetPosition() + D3DXVECTOR3(0.0f, 0.0f, 3.0f));
    Passes(3.0f);
    ASSERT_LT(Up(car).z, -0.9f) << "on its roof";
    ASSERT_GT(OffRoute(car.GetPosition()), 10.0f) << "off the route";

    car.Spawn(true);
    const D3DXVECTOR3 placed = car.GetPosition();
    EXPECT_LT(OffRoute(placed), 0.01f) << "on the route";
    EXPECT_FLOAT_EQ(placed.z, CPPlayer::kRespawnHeight) << "above the ground at 0";
    EXPECT_NEAR(Up(car).z, 1.0f, 1e-5f) << "upright";
    EXPECT_LT(Speed(car), 1e-3f) << "stopped";
    const D3DXVECTOR3 forward = car.GetForwardDirection();
    const D3DXVECTOR3 along = RouteDirection(placed);
    EXPECT_GT(std::fabs(forward.x * along.x + forward.y * along.y), 0.999f) << "facing along the route";
    const float heading = level_->GetCamera()->ZAngle;
    EXPECT_NEAR(forward.x, std::cos(heading), 1e-4f) << "the camera takes the car's heading";
    EXPECT_NEAR(forward.y, std::sin(heading), 1e-4f);

    Passes(2.0f);
    EXPECT_GT(Up(car).z, 0.999f) << "landed on its wheels";
    const D3DXVECTOR3 landed = car.GetPosition();
    EXPECT_LT(OffRoute(landed), 0.1f);
    keys_->SetKey(input::DIK_UP, true);
    Passes(2.0f);
    keys_->SetKey(input::DIK_UP, false);
    const D3DXVECTOR3 moved = car.GetPosition() - landed;
    const float ahead = moved.x * forward.x + moved.y * forward.y;
    EXPECT_GT(ahead, 10.0f) << "drives on the way it faces";
    EXPECT_LT(std::fabs(moved.x * forward.y - moved.y * forward.x), 0.05f * ahead) << "straight on";
    EXPECT_GT(Up(car).z, 0.99f);
}

// StartLevel twice without a stop: one ground under the cars, the same
// three car bodies, vehicles, drivers and tasks.
TEST_F(VehicleTrackTest, ASecondStartLeavesOneGroundAndNothingElseTwice) {
    Pass();
    const int slabs = bodies_.Live(plat::physics::BodyKind::Animated);
    ASSERT_GT(slabs, 0);
    ASSERT_EQ(bodies_.Live(plat::physics::BodyKind::Rigid), 3);
    const size_t tasks = kernel_.RunningCount();

    level_->Start();
    Pass();
    EXPECT_EQ(bodies_.Live(plat::physics::BodyKind::Animated), slabs);
    EXPECT_EQ(bodies_.Live(plat::physics::BodyKind::Rigid), 3);
    EXPECT_EQ(level_->Opponents.size(), 3u);
    EXPECT_EQ(kernel_.RunningCount(), tasks);
    EXPECT_EQ(drivers_->GetDriver(1)->GetDrivenVehicle().Get(), &Vehicle(1));
    EXPECT_EQ(drivers_->GetDriver(2)->GetDrivenVehicle().Get(), &Vehicle(2));
}

// The player's light gun: Space held for a pass while the script aims at
// the computer car beside the player's; the tracer flies and that car's
// script hears the damage once. (The level tests what a shot passes only
// within 20 units of the player's car.)
TEST_F(VehicleTrackTest, APlayersShotHitsAComputerCarAndReportsItsDamageOnce) {
    gameData_.ActiveCar.Weapon1 = "mgun";
    PartRecord gun;
    gun.Name = "mgun";
    gun.Values = {1.0f, 0.0f, 0.0f, 5.0f, 0.0f, 20.0f, 5.0f};
    gameData_.WeaponCatalogue.Add(gun);
    const CPRefPtr<CPLuaScript> rival = StartTestScript("rival", "while true do Update() end");
    CPPlayer& target = Vehicle(1);
    target.SetScript(rival);
    Pass();
    CPPlayer& player = Vehicle(0);
    player.SelectWeapon();
    ASSERT_EQ(player.GetWeaponName(), "mgun");

    keys_->SetKey(input::DIK_SPACE, true);
    Pass();
    level_->SetWeaponPos(target.GetPosition(), CPRefPtr<CPGameObject>(&target));
    keys_->SetKey(input::DIK_SPACE, false);
    for (int i = 0; i < 60; ++i) {
        Pass();
        level_->SetWeaponPos(target.GetPosition(), CPRefPtr<CPGameObject>(&target));
    }
    EXPECT_EQ(scene_test::TakeCommands(*rival), std::vector<std::string>{"damage(5.00)"});
    target.SetScript(CPRefPtr<CPLuaScript>());
}

}  // namespace
