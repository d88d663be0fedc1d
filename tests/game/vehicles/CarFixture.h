#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sound/NAudio.h"
#include "core/FrameValues.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/PCar.h"
#include "game/vehicles/PPlayer.h"
#include "platform/Random.h"
#include "platform/audio/RecordingMixer.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Sensor.h"
#include "platform/physics/Simulator.h"
#include "scene/PParticleSystem.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/WaveBytes.h"

namespace car_test {

using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

constexpr float kStep = CPPhysics::kStep;

// A description with every parameter of the car tree, several top-level
// elements side by side.
inline const char* const kFullDescription = R"(
<physics debug="false">
  <geometry><wheels count="4" x="0.25" y="0.3" length="1.2" radius="0.4"
             front_min_radius="0.2" back_min_radius="0.1" width="1.8" fixed="none"/></geometry>
  <params>
    <wheels spring1="141" spring2="151" damping="152"/>
    <speed max_front_speed="31" max_rear_speed="16" angle="0.5"/>
    <acceleration accel_front="1" accel_back="2" speed_front="3" speed_back="4.25"
                  front="101" back="102" brake="103"/>
    <friction front="104" back="241" slide="0.8"/>
    <inertion yaw="0.5" pitch="0.2"/>
  </params>
</physics>
<camera fov_div="1.5"/>
<render><shadow name="shadow_car.tga"/></render>
)";

// The offset of each wheel object from the car's centre: 0 and 1 in front
// (towards -y), 2 and 3 behind.
inline D3DXVECTOR3 WheelPlace(int i) { return {i % 2 == 0 ? 1.0f : -1.0f, i < 2 ? -1.5f : 1.5f, -0.2f}; }

// Vehicles on a physics service over the fake kit or Bullet, with a script
// "jeep" that keeps what it is told, a sound bank over the recording mixer
// holding the car's sounds, game data with the level started, and a seeded
// random sequence.
class CarTest : public testing::Test {
protected:
    explicit CarTest(bool bullet = false)
        : physics_(new CPPhysics([this, bullet]() -> std::unique_ptr<kit::Dynamics> {
              if (bullet) {
                  return std::make_unique<kit::BulletDynamics>();
              }
              auto fake = std::make_unique<kit::FakeDynamics>();
              fake_ = fake.get();
              return fake;
          })) {
        for (const char* name : {"main.wav", "vizg.wav", "nitro.wav", "police.wav", "police2.wav"}) {
            WriteBytes(std::string("data/sounds/") + name,
                       Bytes(wavebytes::Riff(wavebytes::Fmt(1, 16, 22050) + wavebytes::Chunk("data", "abcd"))));
        }
        plat::audio::Device::Create(std::make_unique<plat::audio::RecordingMixer>(record_), device_);
        bank_ = std::make_unique<CNAudio>([this](std::shared_ptr<plat::audio::Device>& made) {
            made = device_;
            return plat::S_OK;
        });
        bank_->Init(nullptr);
        jeep_ = StartTestScript("jeep", "while true do Update() end");
        scripts_.AddScript(jeep_, {});
        gameData_.LevelStarted = true;
        plat::SeedRand(3);
    }

    ~CarTest() override {
        vehicles_.clear();
        CollectGarbage();
        physics_ = nullptr;
        CollectGarbage();
        DeltaTime = 0.0f;
        FrameCounter = 0;
        FrameSpawnCount = 0;
        plat::SeedRand(1);
        ResetSettings();
    }

    // A 2 x 4 x 1 box of the mass with wheels w0..w3, lamps, signals and a
    // glass carrying two flames, at the position, with its car. The default
    // mass is the test track's, on which the suspension and the tipping
    // torques act in full.
    CPRefPtr<CPPlayer> MakeVehicle(const std::string& description, bool sound = false,
                                   const D3DXVECTOR3& position = {0.0f, 0.0f, 1.0f}, float mass = 40.0f) {
        WriteBytes("data/descriptions/car.xml", Bytes(description));
        CPRefPtr<CPPlayer> vehicle(new CPPlayer);
        vehicle->SetDescriptionFile("car.xml");
        vehicle->LoadDescription();
        for (int i = 0; i < 4; ++i) {
            vehicle->AddChild(scene_test::BoxObject("w" + std::to_string(i), WheelPlace(i), 0.3f));
        }
        for (const char* name : {"stoplights", "stoplights2", "backlights", "backlights2", "signal_left",
                                 "signal_left2", "signal_right", "signal_right2"}) {
            vehicle->AddChild(CPRefPtr<CPGameObject>(new CPGameObject(name)));
        }
        CPRefPtr<CPGameObject> glass(new CPGameObject("glass"));
        for (int i = 0; i < 2; ++i) {
            CPRefPtr<CPGameObject> flame(new CPGameObject(CPGameObject::KindParticles, "flame"));
            flame->SetParticleSystem(CPRefPtr<CPTask>(new CPParticleSystem(flame.Get(), {})));
            glass->AddChild(flame);
        }
        vehicle->AddChild(glass);
        const CPBoundingVolume volume(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 2.0f, 0.5f));
        vehicle->SetBoundingVolume(volume);
        vehicle->AddPartVolume(volume);
        CPRefPtr<CPPhysicData> data(new CPPhysicData(vehicle.Get()));
        data->SetBoxMass(4.0f, 2.0f, 1.0f, mass);
        data->AddBoxGeometry(D3DXVECTOR3(), plat::gfxx::D3DXQUATERNION(0, 0, 0, 1), 2.0f, 1.0f, 4.0f, mass);
        vehicle->SetPhysicData(data);
        vehicle->SetPosition(position);
        vehicle->UpdateTransform();
        physics_->AddObject(vehicle, true, 1);
        physics_->CreateCar(vehicle, sound);
        vehicles_.push_back(vehicle);
        return vehicle;
    }

    static kit::RigidBody& Body(const CPGameObject& vehicle) { return *vehicle.GetPhysicData()->GetRigidBody(); }
    static CPCar& Car(const CPPlayer& vehicle) { return *vehicle.GetCar(); }

    // The fake kit's wheel i finds ground at the depth, facing the normal.
    void Ground(const CPPlayer& vehicle, int wheel, float depth, const kit::Vec3& normal = {0.0f, 0.0f, 1.0f}) {
        const kit::Sensor* const sensor = Car(vehicle).GetSensor(wheel);
        fake_->ScriptSensor(sensor,
                            {depth, normal, kit::TransformPoint(Body(vehicle).GetTransform(), sensor->GetLineStart())});
    }

    // Steps of the kit within one frame.
    void Steps(int count) { physics_->GetSimulator().Advance(kStep * static_cast<float>(count), count); }

    // The force and torque the car handed the kit in the last step.
    kit::FakeDynamics::ForceRecord LastForces() const {
        return fake_->Forces().empty() ? kit::FakeDynamics::ForceRecord{} : fake_->Forces().back();
    }

    std::vector<std::string> JeepCommands() const { return scene_test::TakeCommands(*jeep_); }

    bool Playing(const CPRefPtr<CNSound>& sound) const { return sound && sound->IsPlaying(); }

    ScratchFolder folder_;
    LogCapture log_;
    CPGameData gameData_;
    CPScriptManager scripts_;
    CPRefPtr<CPLuaScript> jeep_;
    std::shared_ptr<plat::audio::AudioRecord> record_ = std::make_shared<plat::audio::AudioRecord>();
    std::shared_ptr<plat::audio::Device> device_;
    std::unique_ptr<CNAudio> bank_;
    kit::FakeDynamics* fake_ = nullptr;
    CPRefPtr<CPPhysics> physics_;
    std::vector<CPRefPtr<CPPlayer>> vehicles_;
};

}  // namespace car_test
