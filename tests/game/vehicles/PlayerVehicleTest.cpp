/*
 * Tests how CPPlayer stores drive input, locks its car's controls, drives nitro and engine sounds,
 * passes impulses to its rigid body, and respawns onto the level's route. FakeVehicleWorld stands
 * in for the level: it answers with fields the tests set and records every camera heading it is
 * given. PlayerVehicle's SetUp writes a square path to the spline file, reads it back into the
 * respawn spline and builds the physics grid. LevelVehicle attaches each vehicle to that world, so
 * Spawn can see the route, the level, the player and the other vehicles. Parameterised suites
 * cover input flags, respawn yaw per level and respawn placement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "game/vehicles/CarFixture.h"
#include "game/vehicles/VehicleWorld.h"
#include "scene/PLine.h"
#include "scene/SplineFile.h"

namespace car_test {
namespace {

constexpr float kPi = plat::gfxx::D3DX_PI;

// A level of the given vehicles on a square respawn route of side 200.
class FakeVehicleWorld : public VehicleWorld {
public:
    // Returns raw pointers, while the vehicles field keeps the references that hold the vehicles
    // alive.
    std::vector<CPPlayer*> GetVehicles() const override {
        std::vector<CPPlayer*> listed;
        for (const CPRefPtr<CPPlayer>& vehicle : vehicles) {
            listed.push_back(vehicle.Get());
        }
        return listed;
    }
    CPPlayer* GetPlayerVehicle() const override { return player; }
    CPRefPtr<CPSpline> GetRespawnSpline() const override { return route; }
    int32_t GetLevelNumber() const override { return level; }
    bool IsReversed() const override { return reversed; }
    // Records each heading rather than moving a camera, so tests can count the calls and read the
    // last value.
    void SetCameraHeading(float heading) override { cameraHeadings.push_back(heading); }

    std::vector<CPRefPtr<CPPlayer>> vehicles;
    CPPlayer* player = nullptr;
    CPRefPtr<CPSpline> route;
    int32_t level = 1;
    // Starts reversed on level 1, which matches the first yaw case, where no turn is added.
    bool reversed = true;
    std::vector<float> cameraHeadings;
};

class PlayerVehicle : public CarTest {
protected:
    void SetUp() override {
        CPFileWriter writer(CPSpline::kFileName);
        // The square's corners are (0,0), (200,0), (200,200) and (0,200), all at z 0, so vehicles
        // placed at (50,3,2) lie 3 off the side from (0,0) to (200,0).
        scene_test::WritePathRecord(writer, scene_test::Polygon({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}}));
        ASSERT_EQ(writer.Save(), plat::S_OK);
        CPFileReader reader(CPSpline::kFileName);
        world_.route = new CPSpline();
        ASSERT_TRUE(world_.route->BuildMesh(reader));
        // The grid starts at (-300,-300), so the route's points fall on grid cells whose height
        // later tests can set.
        physics_->BuildGrid({-300.0f, -300.0f}, 100, 100);
    }

    // A vehicle of the level with its car, near the route's first side.
    CPRefPtr<CPPlayer> LevelVehicle(const D3DXVECTOR3& position) {
        CPRefPtr<CPPlayer> vehicle = MakeVehicle("", true, position);
        // Without the world, Spawn has no route, level or other vehicles to work with.
        vehicle->SetWorld(&world_);
        world_.vehicles.push_back(vehicle);
        return vehicle;
    }

    // The route's segment nearest the point and its heading.
    CPLine* Segment(const D3DXVECTOR3& point, float& heading) const {
        CPLine* node = world_.route->GetFirstNode();
        float radius = CPPlayer::kRespawnSearchRadius;
        heading = world_.route->FindNearestPoint(point, radius, 0, node);
        return node;
    }

    // Compares rotations by the absolute quaternion dot product, because q and -q are the same
    // rotation; a value of 1 means the same orientation.
    static void ExpectYaw(const CPGameObject& object, float yaw) {
        const plat::gfxx::D3DXQUATERNION expected = scene_test::RotationZ(yaw);
        const plat::gfxx::D3DXQUATERNION& actual = object.GetRotation();
        EXPECT_NEAR(std::fabs(plat::gfxx::D3DXQuaternionDot(&actual, &expected)), 1.0f, 1e-5f);
    }

    FakeVehicleWorld world_;
};

struct InputCase {
    const char* name;
    bool cut;
    bool locked;
    float throttle;
    float steering;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class PlayerDriveInput : public PlayerVehicle, public testing::WithParamInterface<InputCase> {};

// The first SetDriveInput stores 0.2 and -0.1. When free, the second call replaces both values. A
// throttle cut zeroes only the throttle, leaving steering at 0.3. A lock ignores the second call,
// so the first values remain.
TEST_P(PlayerDriveInput, IsStoredAsTheFlagsAllow) {
    const InputCase& c = GetParam();
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    vehicle->SetDriveInput(0.2f, -0.1f);
    if (c.cut) {
        vehicle->SetThrottleCut();
    }
    vehicle->SetInputLocked(c.locked);
    vehicle->SetDriveInput(0.8f, 0.3f);
    EXPECT_EQ(vehicle->GetThrottle(), c.throttle);
    EXPECT_EQ(vehicle->GetSteering(), c.steering);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDriveInput,
                         testing::Values(InputCase{"Free", false, false, 0.8f, 0.3f},
                                         InputCase{"ThrottleCut", true, false, 0.0f, 0.3f},
                                         InputCase{"Locked", false, true, 0.2f, -0.1f}),
                         [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// Even when input is locked, SetThrottleCut still raises the cut flag, but the throttle stored
// before the lock stays at 0.6.
TEST_F(PlayerVehicle, ThrottleCutWhileLockedKeepsTheStoredThrottle) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    vehicle->SetDriveInput(0.6f, 0.0f);
    vehicle->SetInputLocked(true);
    vehicle->SetThrottleCut();
    EXPECT_TRUE(vehicle->IsThrottleCut());
    EXPECT_EQ(vehicle->GetThrottle(), 0.6f);
}

// Full throttle gives a drive force of 100 after one step. Locking zeroes the force at once but
// keeps the 0.4 steering angle. While locked, brake and nitro requests never reach the car, even
// across a step. After unlocking, the brake reaches the car straight away, without a step.
TEST_F(PlayerVehicle, LockingStopsTheCarsDriveAndItsControls) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    CPCar& car = Car(*vehicle);
    vehicle->SetDriveInput(1.0f, 0.4f);
    vehicle->StepVehicle();
    EXPECT_EQ(car.GetDriveForce(), 100.0f);
    vehicle->SetInputLocked(true);
    EXPECT_EQ(car.GetDriveForce(), 0.0f);
    EXPECT_EQ(car.GetSteeringAngle(), 0.4f);
    EXPECT_TRUE(car.IsDriveLocked());
    vehicle->SetBrake(true);
    vehicle->SetNitro(1.0f);
    vehicle->StepVehicle();
    EXPECT_FALSE(car.IsBraking());
    EXPECT_EQ(car.GetNitroRequest(), 0.0f);
    EXPECT_EQ(car.GetDriveForce(), 0.0f);
    vehicle->SetInputLocked(false);
    EXPECT_FALSE(car.IsDriveLocked());
    vehicle->SetBrake(true);
    EXPECT_TRUE(car.IsBraking());
}

// A request of 2.5 is passed on unchanged and starts the nitro sound and the current siren, while
// the other of the two sirens (index 1 minus the current one) stays silent. A request of 0 stops
// all three.
TEST_F(PlayerVehicle, NitroPlaysItsSoundsUntilItStops) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    CPCar& car = Car(*vehicle);
    vehicle->SetNitro(2.5f);
    EXPECT_EQ(car.GetNitroRequest(), 2.5f);
    EXPECT_TRUE(Playing(car.GetNitroSound()) && Playing(car.GetCurrentSiren()));
    EXPECT_FALSE(Playing(car.GetSirenSound(1 - car.GetSirenIndex())));
    vehicle->SetNitro(0.0f);
    EXPECT_FALSE(Playing(car.GetNitroSound()) || Playing(car.GetSirenSound(0)) || Playing(car.GetSirenSound(1)));
}

// Seeding twice with 11 makes the vehicle draw the same first Rand() the test drew. With the
// reserve at zero, a new request is refused: the request drops to 0, all sounds stop, and the
// siren index becomes that draw modulo 2.
TEST_F(PlayerVehicle, NitroWithAnEmptyReserveStopsAndPicksANewSiren) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    CPCar& car = Car(*vehicle);
    vehicle->SetNitro(1.0f);
    car.SetNitroReserve(0.0f);
    plat::SeedRand(11);
    const int expectedSiren = plat::Rand() % 2;
    plat::SeedRand(11);
    vehicle->SetNitro(5.0f);
    EXPECT_EQ(car.GetNitroRequest(), 0.0f);
    EXPECT_FALSE(Playing(car.GetNitroSound()) || Playing(car.GetSirenSound(0)) || Playing(car.GetSirenSound(1)));
    EXPECT_EQ(car.GetSirenIndex(), expectedSiren);
}

TEST_F(PlayerVehicle, EngineVolumeReachesTheCarsSounds) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    vehicle->SetEngineVolume(0.5f);
    const CPCar& car = Car(*vehicle);
    // Checks every one of the three car sounds, since volume 0.5 must reach each as
    // VolumeToHundredths(0.5).
    for (const CPRefPtr<CNSound>* sound : {&car.GetEngineSound(), &car.GetSquealSound(), &car.GetNitroSound()}) {
        plat::audio::LONG volume = 0;
        (*sound)->GetBuffer()->GetVolume(&volume);
        EXPECT_EQ(volume, CNSound::VolumeToHundredths(0.5f));
    }
}

TEST_F(PlayerVehicle, ImpulsesAndVelocityGoThroughTheBody) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    // An impulse of twice the mass gives a velocity change of impulse over mass, which is 2 along
    // x.
    vehicle->ApplyImpulse({50, 3, 2}, {2 * Body(*vehicle).GetMass(), 0, 0});
    EXPECT_EQ(Body(*vehicle).GetVelocity(), (kit::Vec3{2, 0, 0}));
    Steps(1);
    const plat::gfxx::D3DXVECTOR4 velocity = vehicle->GetCarVelocity();
    EXPECT_EQ(velocity.x, 2.0f);
    EXPECT_EQ(velocity.w, 0.0f);
    // A CPPlayer with no car reads zero velocity. The test only requires that ApplyImpulse on it
    // returns.
    CPPlayer bare;
    EXPECT_EQ(bare.GetCarVelocity().x, 0.0f);
    bare.ApplyImpulse({}, {1, 0, 0});
}

struct YawCase {
    const char* name;
    int32_t level;
    bool reversed;
    float turn;
};

void PrintTo(const YawCase& c, std::ostream* out) { *out << c.name; }

class PlayerRespawnYaw : public PlayerVehicle, public testing::WithParamInterface<YawCase> {};

// The level and direction are set before the vehicle is made, and the vehicle is made the player,
// so Spawn also turns the camera. The expected yaw is the route heading plus the case's turn plus
// a quarter turn. Exactly two camera headings are recorded, and the last one is the angle without
// the quarter turn.
TEST_P(PlayerRespawnYaw, FollowsTheRouteTurnedForTheLevel) {
    world_.level = GetParam().level;
    world_.reversed = GetParam().reversed;
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    world_.player = vehicle.Get();
    vehicle->Spawn(false);
    float heading = 0.0f;
    Segment(vehicle->GetPosition(), heading);
    const float angle = heading + GetParam().turn;
    ExpectYaw(*vehicle, angle + kPi / 2.0f);
    ASSERT_EQ(world_.cameraHeadings.size(), 2u);
    EXPECT_FLOAT_EQ(world_.cameraHeadings.back(), angle);
}

// Turns by case: level 1 reversed adds 0, level 2 forward adds pi, level 5 forward adds 2 pi, and
// level 11 reversed adds -pi.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerRespawnYaw,
                         testing::Values(YawCase{"ReversedLevel", 1, true, 0.0f},
                                         YawCase{"ForwardLevel", 2, false, kPi},
                                         YawCase{"ForwardLevelFiveTurnsTwice", 5, false, 2.0f * kPi},
                                         YawCase{"ReversedLevelElevenTurnsBack", 11, true, -kPi}),
                         [](const testing::TestParamInfo<YawCase>& info) { return info.param.name; });

// The start cell's ground is raised to 3.5, and the vehicle lands at 5.5, 2 above it. Velocity,
// angular momentum and the step force and torque are all cleared. No camera heading is recorded,
// because world_.player is left null here. A respawn sets a one-second cooldown.
TEST_F(PlayerVehicle, RespawnLandsOnTheSegmentStartAboveTheGroundAndStill) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    float heading = 0.0f;
    const D3DXVECTOR3 start = Segment({50, 3, 2}, heading)->GetFirstPoint();
    const plat::gfxx::D3DXVECTOR2 cell = physics_->GetGridCoords(start);
    physics_->SetCellHeight(static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y), 3.5f);
    kit::RigidBody& body = Body(*vehicle);
    body.SetVelocity({1, 2, 3});
    body.SetAngularMomentum({0, 0, 4});
    body.SetForce({5, 0, 0}, body.GetPos() + kit::Vec3{0, 1, 0});
    body.SetTorque({0, 1, 0});
    vehicle->Spawn(true);
    EXPECT_EQ(vehicle->GetPosition(), D3DXVECTOR3(start.x, start.y, 5.5f));
    EXPECT_EQ(body.GetPos(), (kit::Vec3{start.x, start.y, 5.5f}));
    EXPECT_EQ(body.GetVelocity(), kit::Vec3{});
    EXPECT_EQ(body.GetAngularMomentum(), kit::Vec3{});
    EXPECT_EQ(body.GetStepForce(), kit::Vec3{});
    EXPECT_EQ(body.GetStepTorque(), kit::Vec3{});
    EXPECT_TRUE(world_.cameraHeadings.empty());
    EXPECT_EQ(vehicle->GetRespawnCooldown(), 1.0f);
}

// A locked vehicle is not moved and starts no cooldown. Once unlocked, the first Spawn places it,
// and a second right away is refused by the cooldown. Two steps of 0.6 s, 1.2 s in all, let the
// next Spawn put it back on the same spot.
TEST_F(PlayerVehicle, RespawnWaitsForItsCooldownAndIgnoresALockedVehicle) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    vehicle->SetInputLocked(true);
    vehicle->Spawn(true);
    EXPECT_EQ(vehicle->GetPosition(), D3DXVECTOR3(50, 3, 2));
    EXPECT_EQ(vehicle->GetRespawnCooldown(), 0.0f);
    vehicle->SetInputLocked(false);
    vehicle->Spawn(false);
    const D3DXVECTOR3 placed = vehicle->GetPosition();
    vehicle->SetPosition({50, 3, 2});
    vehicle->Spawn(false);
    EXPECT_EQ(vehicle->GetPosition(), D3DXVECTOR3(50, 3, 2));
    DeltaTime = 0.6f;
    vehicle->StepVehicle();
    vehicle->StepVehicle();
    vehicle->Spawn(false);
    EXPECT_EQ(vehicle->GetPosition(), placed);
}

// Where a respawn puts the vehicle: the route segment's start, its end, or
// (the end taken by another vehicle) the nearest clear spot round the end,
// as placement spreads cars put on one spot.
enum class Placed { AtTheStart, AtTheEnd, RoundTheEnd };
// Two cars of 2 x 4 this far apart in the plane do not touch.
constexpr float kSpacing = 5.0f;

// other is an offset from the segment's centre. A negative z instead puts the other vehicle on
// this vehicle's own starting point.
struct BlockCase {
    const char* name;
    D3DXVECTOR3 other;
    Placed placed;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

class PlayerRespawnPlace : public PlayerVehicle, public testing::WithParamInterface<BlockCase> {};

TEST_P(PlayerRespawnPlace, TakesTheFirstClearCandidateElseTheEnd) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    float heading = 0.0f;
    const CPLine* const segment = Segment({50, 3, 2}, heading);
    const D3DXVECTOR3 centre = segment->GetCentre();
    const D3DXVECTOR3& offset = GetParam().other;
    // The other vehicle goes either onto this vehicle's spot or relative to the segment centre, as
    // the case's z sign picks.
    const CPRefPtr<CPPlayer> other = LevelVehicle(offset.z < 0.0f ? D3DXVECTOR3(50, 3, 2) : centre + offset);
    vehicle->Spawn(false);
    const D3DXVECTOR3 placed = vehicle->GetPosition();
    const D3DXVECTOR3 end = segment->GetSecondPoint();
    switch (GetParam().placed) {
        case Placed::AtTheStart:
        case Placed::AtTheEnd: {
            const D3DXVECTOR3 expected = GetParam().placed == Placed::AtTheStart ? segment->GetFirstPoint() : end;
            EXPECT_EQ(placed.x, expected.x);
            EXPECT_EQ(placed.y, expected.y);
            break;
        }
        // The end is taken, so the spot must lie within the diagonal of a kSpacing square, about
        // 7.07, of the end, and at least kSpacing from the other vehicle.
        case Placed::RoundTheEnd:
            EXPECT_LE(std::hypot(placed.x - end.x, placed.y - end.y), std::hypot(kSpacing, kSpacing));
            EXPECT_GE(std::hypot(placed.x - other->GetPosition().x, placed.y - other->GetPosition().y), kSpacing);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRespawnPlace,
                         testing::Values(BlockCase{"OthersFarAway", {0, 60, 0}, Placed::AtTheStart},
                                         BlockCase{"AnotherNearEveryCandidate", {0, 0, 0}, Placed::AtTheEnd},
                                         BlockCase{"AnotherOverlappingThisVehicleBesideTheEnd", {0, 0, -1},
                                                   Placed::RoundTheEnd}),
                         [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// Without a route, Spawn neither moves the vehicle nor starts the cooldown.
TEST_F(PlayerVehicle, WithoutARouteNothingMoves) {
    const CPRefPtr<CPPlayer> vehicle = LevelVehicle({50, 3, 2});
    world_.route = nullptr;
    vehicle->Spawn(false);
    EXPECT_EQ(vehicle->GetPosition(), D3DXVECTOR3(50, 3, 2));
    EXPECT_EQ(vehicle->GetRespawnCooldown(), 0.0f);
}

}  // namespace
}  // namespace car_test
