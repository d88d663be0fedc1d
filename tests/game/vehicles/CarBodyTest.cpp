/*
 * Tests CPCar as built by the CarTest fixture over the fake kit. It covers what the car reports to
 * the "jeep" script and which sounds it loads, the wheel sensors, lamp and signal visibility, the
 * steering clamp, the reverse lamp and drive force, the brake lights and the nitro flames. Each
 * test makes a vehicle with MakeVehicle, then drives it with SetDrive or SetBrakeLights or
 * advances the kit with Steps, and reads the result back through Car and Body. The parameterised
 * suites print and name each case by its name field.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/vehicles/CarFixture.h"

namespace car_test {
namespace {

class CarBody : public CarTest {};

TEST_F(CarBody, MadeWithSoundsItReportsToJeepAndLoadsItsSounds) {
    // Only a car created with sound sends commands to jeep; the values are printed with two
    // decimals, and the second command carries the description's speed_front 3 and speed_back
    // 4.25.
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription, true);
    EXPECT_EQ(JeepCommands(), (std::vector<std::string>{"set_car_params(0.50|1.50|1.00|2.00)",
                                                        "set_car_params2(3.00|4.25)"}));
    const CPCar& car = Car(*vehicle);
    EXPECT_TRUE(car.HasSounds());
    EXPECT_TRUE(car.GetEngineSound() && car.GetSquealSound() && car.GetNitroSound());
    EXPECT_TRUE(car.GetSirenSound(0) && car.GetSirenSound(1));
    // The engine sound must be an instance of its own rather than the bank's main.wav, whereas the
    // nitro sound must be the very object the bank hands out for nitro.wav.
    EXPECT_NE(car.GetEngineSound(), bank_->LoadSound("main.wav", false, false));
    EXPECT_EQ(car.GetNitroSound(), bank_->LoadSound("nitro.wav", false, false));
}

TEST_F(CarBody, MadeWithoutSoundsItIsSilent) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    EXPECT_TRUE(JeepCommands().empty());
    EXPECT_FALSE(Car(*vehicle).HasSounds());
    EXPECT_FALSE(Car(*vehicle).GetEngineSound() || Car(*vehicle).GetNitroSound() || Car(*vehicle).GetSirenSound(0));
    EXPECT_EQ(vehicle->GetCar()->GetTypeName(), std::string("CPCar"));
}

TEST_F(CarBody, EachWheelHangsADownwardSensorFromItsMount) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    const CPCar& car = Car(*vehicle);
    EXPECT_EQ(Body(*vehicle).GetSensors().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 place = WheelPlace(i);
        const kit::Sensor* const sensor = car.GetSensor(i);
        ASSERT_NE(sensor, nullptr);
        // The sensor line starts 0.25 inward in x and 0.3 high, and reaches 1.2 straight down,
        // matching the x, y and length of the description's wheels; with no ground the offset is
        // radius 0.4 minus length 1.2, giving -0.8.
        EXPECT_EQ(sensor->GetLineStart(), (kit::Vec3{place.x - 0.25f, place.y, 0.3f})) << i;
        EXPECT_EQ(sensor->GetLineVector(), (kit::Vec3{0.0f, 0.0f, -1.2f})) << i;
        EXPECT_FLOAT_EQ(car.GetWheelOffset(i), 0.4f - 1.2f) << i;
    }
}

// Unlit means the plain lamp objects are shown and their "2" forms hidden.
TEST_F(CarBody, LampsStartUnlit) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription, true);
    for (const char* lit : {"stoplights", "backlights"}) {
        EXPECT_TRUE(vehicle->FindChild(lit)->IsVisible()) << lit;
    }
    for (const char* dark : {"stoplights2", "backlights2"}) {
        EXPECT_FALSE(vehicle->FindChild(dark)->IsVisible()) << dark;
    }
}

// The description asks for six wheels, but only w0..w3 exist, so only four sensors are made and
// index 5 gives null; the two steps then run the car with those objectless wheels.
TEST_F(CarBody, WheelsWithoutObjectsGetNoSensors) {
    const CPRefPtr<CPPlayer> vehicle =
        MakeVehicle(R"(<physics><geometry><wheels count="6"/></geometry></physics>)");
    EXPECT_EQ(Body(*vehicle).GetSensors().size(), 4u);
    EXPECT_EQ(Car(*vehicle).GetSensor(5), nullptr);
    Steps(2);
}

// The steering produces one force record in the first step; once the car reference is dropped and
// collected, its sensors are gone, and a further step adds no record, so the count stays at 1.
TEST_F(CarBody, TheCarDrivesItsBodyUntilItGoes) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Car(*vehicle).SetDrive(0.0f, 0.5f);
    Body(*vehicle).SetVelocity({0.0f, -10.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(fake_->Forces().size(), 1u);
    vehicle->SetCarRef(nullptr);
    CollectGarbage();
    EXPECT_TRUE(Body(*vehicle).GetSensors().empty());
    Steps(1);
    EXPECT_EQ(fake_->Forces().size(), 1u);
}

struct SteeringCase {
    const char* name;
    float steering;
    float stored;
};

void PrintTo(const SteeringCase& c, std::ostream* out) { *out << c.name; }

class CarSteering : public CarTest, public testing::WithParamInterface<SteeringCase> {};

TEST_P(CarSteering, IsKeptWithinSevenTenths) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    Car(*vehicle).SetDrive(1.0f, GetParam().steering);
    EXPECT_EQ(Car(*vehicle).GetSteeringAngle(), GetParam().stored);
}

// Steering beyond ±0.7 is clamped, so 1.2 is stored as 0.7 and -3 as -0.7; values within the range
// are stored unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CarSteering,
                         testing::Values(SteeringCase{"FarRightIsSevenTenths", 1.2f, 0.7f},
                                         SteeringCase{"FarLeftIsMinusSevenTenths", -3.0f, -0.7f},
                                         SteeringCase{"WithinIsKept", 0.5f, 0.5f},
                                         SteeringCase{"ZeroStaysZero", 0.0f, 0.0f}),
                         [](const testing::TestParamInfo<SteeringCase>& info) { return info.param.name; });

struct ReverseCase {
    const char* name;
    float velocityY;  // +y rolls backward
    float throttle;
    // Expected visibility of backlights2; backlights must always show the opposite.
    bool reverseLamp;
    // Throttle times the description's back 102 when reversing and its front 101 when going
    // forward, so 0.5 gives 50.5.
    float driveForce;
};

void PrintTo(const ReverseCase& c, std::ostream* out) { *out << c.name; }

class CarReverseLamp : public CarTest, public testing::WithParamInterface<ReverseCase> {};

TEST_P(CarReverseLamp, ShowsOnlyWhileRollingBackward) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    // The velocity is set and stepped once before SetDrive, so the car has seen which way it rolls
    // when it chooses the lamp; the lamp shows only when the throttle is backward and the car
    // rolls backward.
    Body(*vehicle).SetVelocity({0.0f, GetParam().velocityY, 0.0f});
    Steps(1);
    Car(*vehicle).SetDrive(GetParam().throttle, 0.0f);
    EXPECT_EQ(vehicle->FindChild("backlights2")->IsVisible(), GetParam().reverseLamp);
    EXPECT_EQ(vehicle->FindChild("backlights")->IsVisible(), !GetParam().reverseLamp);
    EXPECT_FLOAT_EQ(Car(*vehicle).GetDriveForce(), GetParam().driveForce);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarReverseLamp,
                         testing::Values(ReverseCase{"BackwardThrottleRollingForward", -5.0f, -1.0f, false, -102.0f},
                                         ReverseCase{"BackwardThrottleRollingBackward", 5.0f, -1.0f, true, -102.0f},
                                         ReverseCase{"ForwardThrottleRollingBackward", 5.0f, 0.5f, false, 50.5f}),
                         [](const testing::TestParamInfo<ReverseCase>& info) { return info.param.name; });

TEST_F(CarBody, BrakeLightsSwitchOnlyOnAChange) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("");
    CPCar& car = Car(*vehicle);
    const CPRefPtr<CPGameObject> stop = vehicle->FindChild("stoplights");
    const CPRefPtr<CPGameObject> lit = vehicle->FindChild("stoplights2");
    car.SetBrakeLights(true);
    EXPECT_FALSE(stop->IsVisible());
    EXPECT_TRUE(lit->IsVisible());
    // The lit object is hidden by hand; a second SetBrakeLights(true) must leave it hidden,
    // because the objects are only touched when the braking state changes, while IsBraking still
    // reports true.
    lit->SetVisible(false);
    car.SetBrakeLights(true);
    EXPECT_FALSE(lit->IsVisible());
    EXPECT_TRUE(car.IsBraking());
    car.SetBrakeLights(false);
    EXPECT_TRUE(stop->IsVisible());
    EXPECT_FALSE(car.IsBraking());
}

// Strength of each of the glass's flames.
std::vector<float> FlameStrengths(const CPPlayer& vehicle) {
    // Reads the flames in the glass's child order; each child is cast to CPParticleSystem, as
    // MakeVehicle gives every flame one.
    std::vector<float> strengths;
    for (const CPRefPtr<CPGameObject>& flame : vehicle.FindChild("glass")->GetChildren()) {
        strengths.push_back(static_cast<const CPParticleSystem*>(flame->GetParticleSystem().Get())->GetStrength());
    }
    return strengths;
}

TEST_F(CarBody, NitroShowsOnTheFlamesAndSignals) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("", true);
    CPCar& car = Car(*vehicle);
    CPGameObject* const glass = vehicle->FindChild("glass").Get();
    // At rest each flame has strength -0.09.
    EXPECT_EQ(FlameStrengths(*vehicle), (std::vector<float>{-0.09f, -0.09f}));
    car.UpdateNitroEffects(glass, 1.0f);
    // At full nitro each flame falls between -(0.728 + 0.09) and -(0.728 + 18.2 + 0.09), the
    // spread coming from the fixture's seeded random sequence.
    for (const float strength : FlameStrengths(*vehicle)) {
        EXPECT_LE(strength, -0.728f - 0.09f);
        EXPECT_GE(strength, -(0.728f + 18.2f) - 0.09f);
    }
    EXPECT_TRUE(vehicle->FindChild("signal_left2")->IsVisible());
    EXPECT_FALSE(vehicle->FindChild("signal_right")->IsVisible());
    car.UpdateNitroEffects(glass, 0.0f);
    // Zero nitro returns the flames to -0.09 and shows signal_right again; a null glass at full
    // nitro leaves the flames untouched.
    EXPECT_EQ(FlameStrengths(*vehicle), (std::vector<float>{-0.09f, -0.09f}));
    EXPECT_TRUE(vehicle->FindChild("signal_right")->IsVisible());
    car.UpdateNitroEffects(nullptr, 1.0f);
    EXPECT_EQ(FlameStrengths(*vehicle), (std::vector<float>{-0.09f, -0.09f}));
}

}  // namespace
}  // namespace car_test
