/*
 * Tests the camera script functions against a level with its cameras, in a game set up with cars.
 * The tests cover cycling camera modes and the engine volume each sets, following the player
 * vehicle's heading, random sides and pitches for new views, easing the field of view, reading
 * back place, heading and light, and stepping car tuning parameters. Each test drives the
 * functions through ProbeResult scripts that leave their answer in result, then checks the level,
 * camera or car directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/puzzle/PLevel.h"
#include "game/vehicles/CarFixture.h"

namespace car_test {
namespace {

constexpr float kPi = plat::gfxx::D3DX_PI;
// Degrees to radians: SetFOV takes degrees, while the views report their field of view in radians.
constexpr float kRadiansPerDegree = 0.017453292f;

// A level with its cameras (the first is the level camera) in a game with
// cars, sounds and seeded randomness.
class CameraFunctionsTest : public CarTest {
protected:
    void SetUp() override { level_->CreateCameras(); }

    CPCamera& Camera() const { return *level_->GetCamera(); }

    // Reads the engine sound buffer's current volume in the audio library's LONG units.
    static plat::audio::LONG EngineVolume(const CPPlayer& vehicle) {
        plat::audio::LONG volume = 0;
        Car(vehicle).GetEngineSound()->GetBuffer()->GetVolume(&volume);
        return volume;
    }

    std::unique_ptr<CPLevel> level_ = std::make_unique<CPLevel>();
};

TEST_F(CameraFunctionsTest, ChangeGameCameraCyclesTheModesAndTheEngineVolume) {
    g_Settings.soundVolume = 0.5f;
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription, true);
    level_->Player = vehicle;
    const struct {
        const char* mode;
        float share;
    } steps[] = {{"1", 0.35f}, {"2", 0.4f}, {"0", 0.3f}};
    for (const auto& step : steps) {
        EXPECT_EQ(ProbeResult("result = ChangeGameCamera()"), step.mode);
        EXPECT_EQ(EngineVolume(*vehicle), CNSound::VolumeToHundredths(0.5f * step.share)) << step.mode;
    }
    // A Player that is a vehicle becomes PlayerVehicle.
    EXPECT_EQ(level_->PlayerVehicle.Get(), vehicle.Get());
    EXPECT_TRUE(Camera().FixedView);
}

TEST_F(CameraFunctionsTest, CameraModesTakeTheirSetAndTheVehiclesHeading) {
    level_->CameraSets[0].Distance = 4.0f;
    level_->CameraSets[1].Distance = 12.0f;
    CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    level_->Player = vehicle;
    // The heading of the vehicle's forward axis (-y) turned about z.
    const struct {
        float turn;
        float heading;
    } cases[] = {{0.0f, -kPi / 2}, {kPi / 2, 0.0f}, {kPi, kPi / 2}, {-kPi / 4, -0.75f * kPi}};
    for (const auto& c : cases) {
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        plat::gfxx::D3DXQUATERNION turn;
        plat::gfxx::D3DXQuaternionRotationAxis(&turn, &up, c.turn);
        vehicle->SetRotation(turn);
        // Mode 1 takes the distance of camera set 1, 12 here; mode 0 takes that of set 0, 4.
        EXPECT_EQ(ProbeResult("SetCameraPlayer(true) result = GetCameraPlayer()"), "1");
        EXPECT_NEAR(Camera().ZAngle, c.heading, 1e-3f) << c.turn;
        EXPECT_EQ(level_->CameraParameters.Distance, 12.0f);
    }
    EXPECT_EQ(ProbeResult("SetCameraPlayer(nil) result = GetCameraPlayer()"), "0");
    EXPECT_EQ(level_->CameraParameters.Distance, 4.0f);

    EXPECT_EQ(ProbeResult("result = ChangeGameCamera()"), "1");
    Camera().ZAngle = 0.25f;
    EXPECT_EQ(ProbeResult("result = ChangeGameCamera()"), "2");
    EXPECT_EQ(Camera().ZAngle, 0.25f) << "mode 2 keeps the heading";
    EXPECT_EQ(level_->CameraParameters.Distance, 4.0f) << "mode 2 uses the set of mode 0";
}

TEST_F(CameraFunctionsTest, WithoutAVehicleAModeOnlyMakesTheCameraFollow) {
    // A plain game object as Player, so there is no vehicle.
    level_->Player = new CPGameObject("not a vehicle");
    EXPECT_EQ(ProbeResult("result = ChangeGameCamera()"), "1");
    EXPECT_FALSE(level_->PlayerVehicle);
    EXPECT_EQ(Camera().ZAngle, -kPi / 2);
    EXPECT_TRUE(Camera().FixedView);
}

TEST_F(CameraFunctionsTest, SetCameraPicksASideAndPitchForANewViewOnly) {
    Camera().Pitch = 7.0f;
    level_->CameraSide = 5.0f;
    // The view starts at 0, so SetCamera(false) asks for the view already in use.
    ProbeResult("SetCamera(false)");
    EXPECT_EQ(Camera().Pitch, 7.0f) << "the view in use changes nothing";
    EXPECT_EQ(level_->CameraSide, 5.0f);

    level_->StoredHeading = 1.5f;
    bool lookedAhead = false;
    bool lookedDown = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Seeding twice lets the test draw the two values SetCamera will draw, first the side and
        // then the pitch, and then reset so that SetCamera draws the same ones.
        plat::SeedRand(seed);
        const int side = plat::Rand();
        const int pitch = plat::Rand();
        plat::SeedRand(seed);
        Camera().ZAngle = 0.5f;
        level_->ViewTime = 3.0f;
        // Odd seeds ask for view 1 and even seeds for view 0, so every call changes the view and
        // counts as new.
        const bool view = seed % 2 == 1;
        ProbeResult(view ? "SetCamera(1)" : "SetCamera(false)");
        EXPECT_EQ(level_->CameraView, view ? 1 : 0);
        EXPECT_EQ(level_->ViewTime, 0.0f);
        // An odd side draw gives 1 and an even one −1; a pitch draw divisible by 4 gives the first
        // pitch, any other the second.
        EXPECT_EQ(level_->CameraSide, side % 2 == 1 ? 1.0f : -1.0f) << seed;
        EXPECT_EQ(Camera().Pitch, pitch % 4 == 0 ? -0.2617994f : -1.5707964f) << seed;
        EXPECT_EQ(Camera().ZAngle, view ? 0.5f : 1.5f) << "view 0 takes the stored heading";
        (pitch % 4 == 0 ? lookedAhead : lookedDown) = true;
    }
    // The twelve seeds must cover both pitch choices, or the loop would have tested only one.
    EXPECT_TRUE(lookedAhead && lookedDown);
}

TEST_F(CameraFunctionsTest, TheFirstFieldOfViewAppliesAtOnceLaterOnesAreEased) {
    ProbeResult("SetFOV(60) SetFOV(80)");
    EXPECT_FLOAT_EQ(Camera().View->GetFieldOfView(), 60.0f * kRadiansPerDegree);
    EXPECT_FLOAT_EQ(Camera().SecondView->GetFieldOfView(), 60.0f * kRadiansPerDegree);
    EXPECT_EQ(Camera().TargetFieldOfView, 80.0f);
    // Half a second moves the field of view 10 degrees, from 60 to 70; two more steps reach 80 and
    // stop there.
    DeltaTime = 0.5f;
    Camera().Update();
    EXPECT_FLOAT_EQ(Camera().FieldOfView, 70.0f);
    Camera().Update();
    Camera().Update();
    EXPECT_FLOAT_EQ(Camera().FieldOfView, 80.0f);
    EXPECT_FLOAT_EQ(Camera().View->GetFieldOfView(), 80.0f * kRadiansPerDegree);

    // Zero, negative, 180 and non-number values are refused, leaving the target at 80.
    ProbeResult("SetFOV(0) SetFOV(-5) SetFOV(180) SetFOV('x')");
    EXPECT_EQ(Camera().TargetFieldOfView, 80.0f) << "no projection has such a field of view";
}

TEST_F(CameraFunctionsTest, PlaceHeadingAndFieldsOfViewReadBack) {
    // The string '3' is taken as a number. GetCameraPositions returns six numbers, and the values
    // set come back as the last three; both fields of view read 50 here.
    EXPECT_EQ(ProbeResult("SetCameraPos(1, 2, '3') SetCameraZAngle(0.5) "
                          "result = table.concat({GetCameraPositions()}, ',') .. '|' .. GetCameraZAngle() .. "
                          "'|' .. GetFov1() .. ',' .. GetFov2()"),
              "0,0,0,1,2,3|0.5|50,50");
    Camera().SetView(D3DXVECTOR3(4.0f, 5.0f, 6.0f), D3DXVECTOR3(7.0f, 8.0f, 9.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    Camera().Update();
    Camera().FixedView = true;
    EXPECT_EQ(ProbeResult("result = table.concat({GetCameraPositions()}, ',')"), "4,5,6,7,8,9")
        << "a following camera tells its target";
}

TEST_F(CameraFunctionsTest, GetLightGivesBackWhatSetLightSet) {
    level_->Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    level_->Light.Range = 30.0f;
    const std::string values = "0.5,0.25,1,0,2,3,4,5,6,7,8,9,-1,0.5,0";
    // Fifteen values go in and the same fifteen come back in order, while SetLight leaves the
    // light's type and range as they were.
    EXPECT_EQ(ProbeResult("SetLight(" + values + ") result = table.concat({GetLight()}, ',')"), values);
    EXPECT_EQ(level_->Light.Type, plat::gfx::D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(level_->Light.Range, 30.0f);
}

TEST_F(CameraFunctionsTest, TuningStepsThePickedParameterOfThePlayersCar) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    level_->PlayerVehicle = vehicle;
    const CarParameters& params = Car(*vehicle).GetParams();
    const float damping = params.damping;
    // Index 0 is the lowest: two Pup calls leave it at 0, and thirty Pdown calls stop at 18.
    ProbeResult("Pup() Pup()");
    EXPECT_EQ(gameData_.TuningIndex, 0);
    ProbeResult("for i = 1, 30 do Pdown() end");
    EXPECT_EQ(gameData_.TuningIndex, 18);
    // Ten Pup calls from 18 give index 8, whose parameter is damping, stepped by 10 each way.
    ProbeResult("for i = 1, 10 do Pup() end Pright()");
    EXPECT_FLOAT_EQ(params.damping, damping + 10.0f);
    ProbeResult("Pleft() Pleft()");
    EXPECT_FLOAT_EQ(params.damping, damping - 10.0f);
    const float pitch = params.pitchFactor;
    // Back at index 18, the parameter is pitchFactor, stepped by 0.05.
    ProbeResult("for i = 1, 10 do Pdown() end Pright()");
    EXPECT_FLOAT_EQ(params.pitchFactor, pitch + 0.05f);
}

}  // namespace
}  // namespace car_test
