#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "CarNode.h"
#include "Input/NInput.h"
#include "Render/RendererFixture.h"
#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/CarParameters.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "meshwriter/MeshWriter.h"
#include "meshwriter/ShapeBuilder.h"
#include "platform/Random.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/RecordingDynamics.h"
#include "platform/physics/RigidBody.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace track_test {

using plat::gfxx::D3DXVECTOR3;

constexpr float kPass = 1.0f / 60.0f;
// The car body of the track's vehicles, as its mesh file gives it.
constexpr float kCarMass = 40.0f;
// The track's ground: slabs 2 units thick whose tops lie at z 0, covering
// the level's 3000 x 3000 units round the middle.
constexpr float kGroundHalfSide = 1500.0f;
constexpr float kGroundDepth = 2.0f;
// A body below this over the ground has gone through it.
constexpr float kLowestZ = -(kGroundDepth + 1.0f);
// The weapon table of the track: one light gun.
constexpr const char* kTrackWeapons = "trasser11 trasser player;2000;5;0.08;error.tga;simple.fx;103;;0;none\n";

// The car of the track's vehicles: its body's mass and box edges as its
// mesh file gives them, and its description.
struct TrackCar {
    float mass = kCarMass;
    D3DXVECTOR3 edges{4.0f, 2.0f, 1.0f};
    std::string description = "<physics/>\n";
};

// A 2 x 4 x 1 car body of the car's mass and body edges with wheels w0..w3
// (front towards -y) and a light gun "mgun" on its roof.
inline meshwriter::P3dNode TrackCarNode(const TrackCar& track) {
    meshwriter::P3dNode car = cartest::CarNode("criminal", track.mass);
    car.body.size = track.edges;
    car.geometry = meshwriter::ShapeBuilder().BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 2.0f, 0.5f), 0.1f).Get();
    meshwriter::P3dNode gun;
    gun.name = "mgun";
    gun.position = D3DXVECTOR3(0.0f, -1.0f, 0.7f);
    gun.geometry = meshwriter::ShapeBuilder().BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(0.1f, 0.5f, 0.1f), 0.02f).Get();
    car.children.push_back(gun);
    return car;
}

// The fastest the car's engine drives a body of the mass on flat ground:
// every wheel's drive at its steepest (1 + 5 alpha, alpha up to a quarter
// turn) and the nitro, against the damping every body takes.
inline float EngineTopSpeed(const CarParameters& params, float mass) {
    constexpr float kQuarterTurn = 1.5707963f;
    const float dragRate = -std::log(1.0f - CPPhysicData::kLinearDamping) * (1.0f / CPPhysics::kStep);
    const float drive = std::max(params.frontAcceleration, params.rearAcceleration) * (1.0f + 5.0f * kQuarterTurn);
    const float nitro = 250.0f * params.frontAcceleration * CPPhysics::kStep;
    return (static_cast<float>(params.wheelCount) * drive + nitro) / (mass * dragRate);
}

// What a car gains falling from where the level puts it onto the ground.
const float kFallSpeed = std::sqrt(2.0f * 9.8f * CPPlayer::kRespawnHeight);
// The most a pass of five physics steps turns a body.
constexpr float kPassOfTurns = 5.0f * static_cast<float>(kMostTurnPerStepRadiansPerSecond);

// How fast a body on the track may move and spin, and whether it must keep
// over the ground (a car no driver can steer may leave it at its side and
// fall from the world, which is not the fault of a push or a spring).
struct MotionLimits {
    float speed = std::numeric_limits<float>::infinity();
    float spin = std::numeric_limits<float>::infinity();
    bool overTheGround = true;
};

inline std::string Text(const plat::physics::Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// What is wrong with the body, or nothing: a pose or a motion that is not
// finite, and for a body that takes part in the simulation (a released one
// waits switched off far below) a place under the ground, or beside it
// unless the limits let it leave, or a speed or a spin past the limits.
inline std::string BodyFault(const plat::physics::RigidBody& body, const MotionLimits& limits) {
    namespace kit = plat::physics;
    const kit::Vec3& at = body.GetPos();
    const float speed = kit::Length(body.GetVelocity());
    const float spin = kit::Length(body.GetAngularVelocity());
    if (!kit::IsFinite(at) || !std::isfinite(speed) || !std::isfinite(spin)) {
        return "not finite at " + Text(at);
    }
    if (!body.IsActive()) {
        return {};
    }
    const float edge = kGroundHalfSide + kOutOfWorldEdgeUnits;
    if (std::fabs(at.x) > edge || std::fabs(at.y) > edge) {
        return "past the world's edge at " + Text(at);
    }
    const bool over = std::fabs(at.x) <= kGroundHalfSide && std::fabs(at.y) <= kGroundHalfSide;
    if (!over && limits.overTheGround) {
        return "beside the ground at " + Text(at);
    }
    if (at.z < kLowestZ) {
        return "through the ground at " + Text(at);
    }
    if (speed > limits.speed) {
        return "speed " + std::to_string(speed) + " past " + std::to_string(limits.speed) + " at " + Text(at);
    }
    if (spin > limits.spin) {
        return "spin " + std::to_string(spin) + " past " + std::to_string(limits.spin) + " at " + Text(at);
    }
    return {};
}

// The records of the test track, built from its text as the level tool
// writes them.
inline LevelFileData TrackLevel() {
    const std::vector<uint8_t> text = ReadBytes(TestDataDir() + "/track/level13.txt");
    LevelDescription description;
    std::string error;
    EXPECT_TRUE(ParseLevelDescription(std::string(text.begin(), text.end()), description, error)) << error;
    return BuildLevelFile(description);
}

// The test track's vehicles on their level, loaded and started in a game
// folder of its own: the kernel with the input task over the scripted
// keyboard, the physics service over Bullet, the computer drivers, the
// weapons task and the mesh library that loads the vehicles' model.
class TrackFixture : public rendertest::RendererFixture {
protected:
    // The game folder of the track: its level file, the vehicles' model of
    // the car and their description.
    void WriteTrack(const LevelFileData& level, const TrackCar& car = {}) {
        WriteBytes("data/levels/level13.lvl", WriteLevelFile(level));
        WriteBytes("data/meshes/criminal.p3d", meshwriter::MeshWriter::P3dFile({TrackCarNode(car)}));
        WriteBytes("data/meshes/criminal.rdf", Bytes("mesh = criminal.p3d\ndescription = criminal.xml\n"));
        WriteBytes("data/descriptions/criminal.xml", Bytes(car.description));
    }

    // The engine's tasks over the weapon table, then the level of the track
    // already written.
    void StartTrack(const std::string& weapons = kTrackWeapons) {
        Start(true);
        g_AppActive = 1;
        plat::input::SetInputBackend(keys_);
        WriteBytes("Actions.cfg", Bytes(""));
        WriteBytes("data/weapons.dat", Bytes(weapons));
        kernel_.SetMessageSource(&messages_);
        kernel_.AddTask(input_);
        weapons_->SetOrderKey(CPWeaponsSystem::kOrderKey);
        kernel_.AddTask(weapons_);
        ASSERT_TRUE(weapons_->IsRunning());
        level_ = std::make_unique<CPLevel>();
        ASSERT_TRUE(level_->Load("level13", false, false));
        level_->Start();
    }

    void TearDown() override {
        level_.reset();
        // A pass ends the killed tasks and lets them go, so the physics
        // service is gone before the next test looks for one.
        kernel_.KillAllTasks();
        kernel_.RunPass();
        input_ = nullptr;
        drivers_ = nullptr;
        weapons_ = nullptr;
        physics_ = nullptr;
        plat::input::SetInputBackend(nullptr);
        DeltaTime = 0.0f;
        ShadowMatrix = savedShadow_;
        g_AppActive = savedActive_;
        plat::SeedRand(1);
        CollectGarbage();
        RendererFixture::TearDown();
    }

    void Pass() {
        DeltaTime = kPass;
        ASSERT_TRUE(kernel_.RunPass());
    }
    void Passes(float seconds) {
        for (int i = 0; i < std::lround(seconds / kPass); ++i) {
            Pass();
        }
    }

    // The first fault of a rigid body alive, or nothing.
    std::string WorldFault(const MotionLimits& limits = {}) const {
        for (const plat::physics::Body* body : bodies_.living) {
            if (body->GetKind() == plat::physics::BodyKind::Animated) {
                continue;
            }
            const std::string fault = BodyFault(static_cast<const plat::physics::RigidBody&>(*body), limits);
            if (!fault.empty()) {
                return fault;
            }
        }
        return {};
    }

    CPPlayer& Vehicle(size_t i) const { return static_cast<CPPlayer&>(*level_->Opponents.at(i)); }
    static float Speed(const CPPlayer& vehicle) {
        const plat::gfxx::D3DXVECTOR4 v = vehicle.GetCarVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    // The vehicle's local z in the world: (0, 0, 1) upright, z below 0 on
    // its roof.
    static D3DXVECTOR3 Up(const CPPlayer& vehicle) {
        plat::gfxx::D3DXMATRIX turn;
        plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &vehicle.GetRotation());
        return D3DXVECTOR3(turn._31, turn._32, turn._33);
    }

    // Every body that lives holds a finite pose and motion; every one that
    // takes part in the simulation stands over the ground, or not yet past
    // the margin where it leaves the world, and not below the ground's
    // underside (a released body waits switched off far below).
    void ExpectEveryBodyInTheWorld(const std::string& when, const MotionLimits& limits = {}) const {
        const std::string fault = WorldFault(limits);
        EXPECT_TRUE(fault.empty()) << when << ": a body " << fault;
    }

    // The level sets the shadow matrix; the game starts inactive.
    const plat::gfxx::D3DXMATRIX savedShadow_ = ShadowMatrix;
    const uint8_t savedActive_ = g_AppActive;
    LogCapture log_;
    std::shared_ptr<plat::input::ScriptedInputBackend> keys_ = std::make_shared<plat::input::ScriptedInputBackend>();
    plat::win::ScriptedMessageSource messages_;
    CPScriptManager scripts_;
    CPAnimationRegistry animations_;
    CPMeshLibrary meshes_;
    CPGameData gameData_;
    CPRefPtr<CNInput> input_{new CNInput};
    // What the physics service made in Bullet, and freed.
    kit_test::BodyLog bodies_;
    CPRefPtr<CPPhysics> physics_{new CPPhysics([this] {
        return std::make_unique<kit_test::RecordingDynamics>(&bodies_,
                                                             std::make_unique<plat::physics::BulletDynamics>());
    })};
    CPRefPtr<AI_Task> drivers_{new AI_Task};
    CPRefPtr<CPWeaponsSystem> weapons_{new CPWeaponsSystem};
    std::unique_ptr<CPLevel> level_;
};

}  // namespace track_test
