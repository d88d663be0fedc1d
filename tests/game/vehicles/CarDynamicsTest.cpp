/*
 * Tests CPCar's per-step force model over the fake kit, where the car hands its force and torque
 * to the kit at each step. Ground scripts what a wheel's sensor hits, Steps advances the
 * simulator, and LastForces reads the force and torque from the last step. An empty description
 * gives the default parameters: springs 140 in front and 150 behind, drive 100 per wheel, damping
 * 150, mass 40. Other tests set DeltaTime and FrameCounter to check the work done once per frame,
 * covering the nitro reserve, engine pitch and sounds, as well as the dust spawn limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "game/vehicles/CarFixture.h"

namespace car_test {
namespace {

// Compares each component separately, within 1e-4 by default.
void ExpectNear(const kit::Vec3& actual, const kit::Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CarDynamics : public CarTest {};

struct SpringCase {
    const char* name;
    int wheel;
    float depth;
    float force;
    bool contact;
};

void PrintTo(const SpringCase& c, std::ostream* out) { *out << c.name; }

class CarSuspension : public CarTest, public testing::WithParamInterface<SpringCase> {};

TEST_P(CarSuspension, PushesAlongTheNormalByDepthTimesSpring) {
    const SpringCase& c = GetParam();
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Ground(*vehicle, c.wheel, c.depth);
    Steps(2);
    ExpectNear(LastForces().force, {0.0f, 0.0f, c.force});
    EXPECT_EQ(Car(*vehicle).IsInContact(c.wheel), c.contact);
    EXPECT_FLOAT_EQ(Car(*vehicle).GetWheelOffset(c.wheel), c.contact ? std::min(-1.0f + c.depth, 0.0f) : -1.0f);
}

// The force is spring times depth: front 140 × 0.1 = 14, rear 150 × 0.1 = 15, and 140 × 1.5 = 210
// at the line's full depth. A depth of zero or beyond the line counts as no ground, leaving the
// free offset -1; in contact the offset is -1 + depth, capped at 0.
INSTANTIATE_TEST_SUITE_P(Cases, CarSuspension,
                         testing::Values(SpringCase{"FrontWheelAtOneTenth", 0, 0.1f, 14.0f, true},
                                         SpringCase{"RearWheelAtOneTenth", 2, 0.1f, 15.0f, true},
                                         SpringCase{"DepthOfTheWholeLineStillTouches", 1, 1.5f, 210.0f, true},
                                         SpringCase{"ZeroDepthIsNoGround", 0, 0.0f, 0.0f, false},
                                         SpringCase{"DepthBeyondTheLineIsNoGround", 3, 1.6f, 0.0f, false}),
                         [](const testing::TestParamInfo<SpringCase>& info) { return info.param.name; });

TEST_F(CarDynamics, DamperResistsTheSpeedAlongTheNormal) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Ground(*vehicle, 0, 0.1f);
    Body(*vehicle).SetVelocity({0.0f, 0.0f, -0.2f});
    Steps(2);
    // The damper adds damping 150 times the downward speed 0.2, giving 30 on top of the spring's
    // 14.
    ExpectNear(LastForces().force, {0.0f, 0.0f, 14.0f + 150.0f * 0.2f});
}

TEST_F(CarDynamics, BrakingAtSpeedSlidesToTheLimitAndLosesSideGrip) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    for (int i = 0; i < 4; ++i) {
        Ground(*vehicle, i, 0.1f);
    }
    Body(*vehicle).SetVelocity({5.0f, -10.0f, 0.0f});
    Car(*vehicle).SetBrakeLights(true);
    Steps(2);
    // The sideways velocity of +5 must meet an opposing side force while braking.
    EXPECT_LT(LastForces().force.x, 0.0f);
    Steps(43);
    // Forty-five steps bring the slide to its 0.9 limit, where it stays. The force left is only
    // the four springs, 2 × 14 + 2 × 15 = 58, so side grip is gone. Once the brake is released, 46
    // steps take the slide back to 0.
    EXPECT_NEAR(Car(*vehicle).GetSlideAmount(), 0.9f, 1e-5f);
    Steps(3);
    EXPECT_EQ(Car(*vehicle).GetSlideAmount(), 0.9f);
    ExpectNear(LastForces().force, {0.0f, 0.0f, 58.0f});
    Car(*vehicle).SetBrakeLights(false);
    Steps(46);
    EXPECT_EQ(Car(*vehicle).GetSlideAmount(), 0.0f);
}

struct TurnCase {
    const char* name;
    float steering;
    bool brake;
    float torque;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class CarSteeringTorque : public CarTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(CarSteeringTorque, GrowsWithAngleAndSpeed) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Body(*vehicle).SetVelocity({0.0f, -10.0f, 0.0f});
    Car(*vehicle).SetBrakeLights(GetParam().brake);
    Car(*vehicle).SetDrive(0.0f, GetParam().steering);
    Steps(1);
    ExpectNear(LastForces().torque, {0.0f, 0.0f, GetParam().torque});
}

// At speed 10, half a radian of steering gives a yaw torque of -3, and braking lowers it to -2.
INSTANTIATE_TEST_SUITE_P(Cases, CarSteeringTorque,
                         testing::Values(TurnCase{"Straight", 0.0f, false, 0.0f},
                                         TurnCase{"HalfRadianAtSpeedTen", 0.5f, false, -3.0f},
                                         TurnCase{"HalfRadianBraking", 0.5f, true, -2.0f}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

struct DriveCase {
    const char* name;
    bool locked;
    float forward;
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }

class CarDrive : public CarTest, public testing::WithParamInterface<DriveCase> {};

TEST_P(CarDrive, PushesEveryGroundedWheelForwardUnlessLocked) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    for (int i = 0; i < 4; ++i) {
        Ground(*vehicle, i, 0.1f);
    }
    Car(*vehicle).SetDrive(1.0f, 0.0f);
    Car(*vehicle).SetDriveLocked(GetParam().locked);
    Steps(2);
    ExpectNear(LastForces().force, {0.0f, -GetParam().forward, 58.0f});
}

// Full throttle pushes each of the four grounded wheels by 100 toward -y, 400 in total, on top of
// the 58 from the springs; locking the drive leaves only the springs.
INSTANTIATE_TEST_SUITE_P(Cases, CarDrive,
                         testing::Values(DriveCase{"Free", false, 400.0f}, DriveCase{"Locked", true, 0.0f}),
                         [](const testing::TestParamInfo<DriveCase>& info) { return info.param.name; });

TEST_F(CarDynamics, DriveUpASlopeGrowsByFiveTimesItsAngle) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    const float slope = 0.3f;
    const kit::Vec3 normal{0.0f, std::sin(slope), std::cos(slope)};
    Ground(*vehicle, 2, 0.1f, normal);
    Car(*vehicle).SetDrive(1.0f, 0.0f);
    Steps(2);
    const kit::Vec3 uphill{0.0f, -std::cos(slope), std::sin(slope)};
    // Only rear wheel 2 is grounded: its spring gives 150 × 0.1 = 15 along the tilted normal, and
    // its drive of 100 × (1 + 5 × 0.3) = 250 acts along the uphill direction, which lies at right
    // angles to the normal.
    ExpectNear(LastForces().force, normal * 15.0f + uphill * ((1.0f + 5.0f * slope) * 100.0f), 1e-3f);
}

TEST_F(CarDynamics, WheelsInTheAirSpinByTheDriveExceptBrakedRearWheels) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    CPCar& car = Car(*vehicle);
    car.SetDrive(1.0f, 0.0f);
    car.SetBrakeLights(true);
    Steps(1);
    // A wheel in the air spins by the drive, -kStep × 100 per step, but a braked rear wheel does
    // not turn; once the brake is released, rear wheel 3 spins like the front ones.
    EXPECT_FLOAT_EQ(car.GetSpinAngle(0), -kStep * 100.0f);
    EXPECT_EQ(car.GetSpinAngle(2), 0.0f);
    car.SetBrakeLights(false);
    Steps(1);
    EXPECT_FLOAT_EQ(car.GetSpinAngle(3), -kStep * 100.0f);
}

TEST_F(CarDynamics, WheelObjectsRollWithTheGroundAndHangAtTheirOffset) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Ground(*vehicle, 0, 0.4f);
    Body(*vehicle).SetVelocity({0.0f, -5.0f, 0.0f});
    Car(*vehicle).SetDrive(0.0f, 0.25f);
    Steps(1);
    CPCar& car = Car(*vehicle);
    // Rolling speed 5 over the wheel's radius of 0.25 gives the spin per step. The object hangs at
    // the offset -1 + 0.4 = -0.6, and its steer angle is the negated steering.
    EXPECT_FLOAT_EQ(car.GetRollingSpeed(0), 5.0f);
    EXPECT_FLOAT_EQ(car.GetSpinAngle(0), kStep * 5.0f / 0.25f);
    const CPRefPtr<CPGameObject> wheel = vehicle->FindChild("w0");
    EXPECT_FLOAT_EQ(wheel->GetPosition().z, -0.6f);
    const plat::gfxx::D3DXQUATERNION expected = MakeWheelRotation(kStep * 5.0f / 0.25f, -0.25f);
    EXPECT_FLOAT_EQ(wheel->GetRotation().x, expected.x);
    EXPECT_FLOAT_EQ(wheel->GetRotation().z, expected.z);
}

TEST_F(CarDynamics, WheelRotationSpinsAboutXThenSteersAboutZ) {
    // Quaternions of half the angle: spinning 0.5 about x gives x = sin 0.25 and w = cos 0.25, and
    // steering 0.5 about z gives z = sin 0.25 with no x part.
    const plat::gfxx::D3DXQUATERNION spin = MakeWheelRotation(0.5f, 0.0f);
    EXPECT_NEAR(spin.x, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(spin.w, std::cos(0.25f), 1e-6f);
    const plat::gfxx::D3DXQUATERNION steer = MakeWheelRotation(0.0f, 0.5f);
    EXPECT_NEAR(steer.z, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(steer.x, 0.0f, 1e-6f);
}

TEST_F(CarDynamics, NitroPushesForwardByItsRequest) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Car(*vehicle).SetNitroRequest(0.5f);
    Steps(1);
    // Nitro pushes toward -y by 250 × 100 × request × kStep, here 12500 × kStep, with no wheel
    // grounded.
    ExpectNear(LastForces().force, {0.0f, -250.0f * 100.0f * 0.5f * kStep, 0.0f});
}

TEST_F(CarDynamics, FrameWorkRunsOncePerFrameAndOnlyInALevel) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("", true);
    CPCar& car = Car(*vehicle);
    car.SetNitroRequest(1.0f);
    DeltaTime = 0.1f;
    FrameCounter = 1;
    Steps(3);
    // All three steps fall within frame 1, yet the reserve ends at 99, so the nitro is spent once
    // per frame. In frame 2, with the level no longer started, it stays at 99.
    EXPECT_FLOAT_EQ(car.GetNitroReserve(), 99.0f);
    EXPECT_TRUE(Playing(car.GetEngineSound()));
    gameData_.LevelStarted = false;
    FrameCounter = 2;
    Steps(3);
    EXPECT_FLOAT_EQ(car.GetNitroReserve(), 99.0f);
}

TEST_F(CarDynamics, ReserveRunningOutEndsNitroAndItsSounds) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("", true);
    CPCar& car = Car(*vehicle);
    car.SetNitroReserve(0.5f);
    vehicle->SetNitro(1.0f);
    // The siren is captured before the steps, since the current siren is read from the car.
    const CPRefPtr<CNSound> siren = car.GetCurrentSiren();
    ASSERT_TRUE(Playing(car.GetNitroSound()) && Playing(siren));
    DeltaTime = 0.04f;
    FrameCounter = 1;
    Steps(1);
    // In frame 1 the reserve of 0.5 is not yet used up; in frame 2 it reaches 0, which clears the
    // request and stops both the nitro sound and the captured siren.
    EXPECT_EQ(car.GetNitroRequest(), 1.0f);
    FrameCounter = 2;
    Steps(1);
    EXPECT_EQ(car.GetNitroReserve(), 0.0f);
    EXPECT_EQ(car.GetNitroRequest(), 0.0f);
    EXPECT_FALSE(Playing(car.GetNitroSound()) || Playing(siren));
}

TEST_F(CarDynamics, EnginePitchAimsAtMostTenAndAHalf) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("", true);
    CPCar& car = Car(*vehicle);
    car.SetEngineMoment(1000.0f);
    DeltaTime = 0.2f;
    FrameCounter = 1;
    Steps(1);
    // A large engine moment drives the pitch to its cap of 10.5 in frame 1; after wheel 3 is
    // grounded, the pitch in frame 2 is 10.
    EXPECT_FLOAT_EQ(car.GetEnginePitch(), 10.5f);
    Ground(*vehicle, 3, 0.1f);
    FrameCounter = 2;
    Steps(2);
    EXPECT_FLOAT_EQ(car.GetEnginePitch(), 10.0f);
}

TEST_F(CarDynamics, DustStopsAtTwentyPuffsAPass) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    for (int i = 0; i < 4; ++i) {
        Ground(*vehicle, i, 0.1f);
    }
    Body(*vehicle).SetVelocity({0.0f, -10.0f, 0.0f});
    Car(*vehicle).SetBrakeLights(true);
    // The frame has already spawned 18 puffs; braking at speed on four grounded wheels would spawn
    // more, but the count stops at 20.
    FrameSpawnCount = 18;
    Steps(1);
    EXPECT_EQ(FrameSpawnCount, 20u);
}

}  // namespace
}  // namespace car_test
