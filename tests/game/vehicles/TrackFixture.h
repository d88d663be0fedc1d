#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
// A body with a point of its shape below this over the ground has gone
// through it.
constexpr float kLowestZ = -(kGroundDepth + 1.0f);
// The world's top: no body is ever higher.
constexpr float kHighestZ = 500.0f;
// The fastest a body on the track may spin: the engine's bound, with the
// rounding of a float's length of the spin allowed.
constexpr float kFastestSpin =
    static_cast<float>(kMostSpinRadiansPerSecond) * (1.0f + 4.0f * std::numeric_limits<float>::epsilon());
// A car put back in the world stands on its wheels (its up axis within
// some 25 degrees of the world's) within this many seconds.
constexpr float kUprightWithin = 3.0f;
constexpr float kUpright = 0.9f;
// Lines the log may gain in any second of a watched run.
constexpr size_t kMostLinesPerSecond = 2;
// The weapon table of the track: one light gun.
constexpr const char* kTrackWeapons = "trasser11 trasser player;2000;5;0.08;error.tga;simple.fx;103;;0;none\n";

// The car of the track's vehicles: its body's mass and box edges as its
// mesh file gives them, and its description.
struct TrackCar {
    float mass = kCarMass;
    D3DXVECTOR3 edges{4.0f, 2.0f, 1.0f};
    std::string description = "<physics/>\n";
    // Where the collision box of the car's body sits from its origin.
    D3DXVECTOR3 boxAt{0.0f, 0.0f, -0.5f};
};

// A 2 x 4 x 1 car body of the car's mass and body edges with wheels w0..w3
// (front towards -y) and a light gun "mgun" on its roof.
inline meshwriter::P3dNode TrackCarNode(const TrackCar& track) {
    meshwriter::P3dNode car = cartest::CarNode("criminal", track.mass);
    car.body.size = track.edges;
    car.shapes.front().position = track.boxAt;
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

// How fast a body on the track may move and spin, and whether it must keep
// over the ground (a car no driver can steer may leave it at its side and
// fall from the world, which is not the fault of a push or a spring).
struct MotionLimits {
    float speed = std::numeric_limits<float>::infinity();
    float spin = kFastestSpin;
    bool overTheGround = true;
};

inline std::string Text(const plat::physics::Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The height of the lowest corner of the boxes round the body's shapes (of
// its position, without a shape).
inline float LowestPoint(const plat::physics::RigidBody& body) {
    namespace kit = plat::physics;
    float lowest = body.GetGeometries().empty() ? body.GetPos().z : std::numeric_limits<float>::infinity();
    for (const auto& geometry : body.GetGeometries()) {
        const bool box = geometry->GetKind() == kit::Geometry::Kind::Box;
        const float across = geometry->GetCylinderDiameter();
        const kit::Vec3 size =
            box ? geometry->GetBoxSize() : kit::Vec3{across, geometry->GetCylinderHeight(), across};
        for (int corner = 0; corner < 8; ++corner) {
            const kit::Vec3 local{size.x * ((corner & 1) != 0 ? 0.5f : -0.5f),
                                  size.y * ((corner & 2) != 0 ? 0.5f : -0.5f),
                                  size.z * ((corner & 4) != 0 ? 0.5f : -0.5f)};
            const kit::Vec3 inBody = kit::TransformPoint(geometry->GetTransform(), local);
            lowest = std::min(lowest, kit::TransformPoint(body.GetTransform(), inBody).z);
        }
    }
    return lowest;
}

// What is wrong with the body, or nothing: a pose or a motion that is not
// finite, and for a body that takes part in the simulation (a released one
// waits switched off far below) a shape reaching under the ground, a place
// above the world's top, or beside the ground unless the limits let it
// leave, or a speed or a spin past the limits.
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
    if (LowestPoint(body) < kLowestZ) {
        return "through the ground at " + Text(at) + ", its shape down to " + std::to_string(LowestPoint(body));
    }
    if (at.z > kHighestZ) {
        return "above the world's top at " + Text(at);
    }
    if (speed > limits.speed) {
        return "speed " + std::to_string(speed) + " past " + std::to_string(limits.speed) + " at " + Text(at);
    }
    if (spin > limits.spin) {
        return "spin " + std::to_string(spin) + " past " + std::to_string(limits.spin) + " at " + Text(at);
    }
    return {};
}

// The vehicle's local z in the world: (0, 0, 1) upright, z below 0 on its
// roof.
inline D3DXVECTOR3 UpOf(const CPGameObject& vehicle) {
    plat::gfxx::D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &vehicle.GetRotation());
    return D3DXVECTOR3(turn._31, turn._32, turn._33);
}

// What a watched run of passes holds the world to beyond each body's own
// bounds: a car put back in the world (it moved farther in a pass than its
// speed and a pass of the most pushes carry it) stands upright within
// kUprightWithin seconds, and the log gains no more than
// kMostLinesPerSecond lines in any second (beside the collector's report of
// what it freed, which every collection that frees something writes).
class WorldWatch {
public:
    WorldWatch() = default;
    // The watch begins with the cars where they are and the log holding
    // this many lines.
    WorldWatch(const std::vector<const CPPlayer*>& cars, size_t logLines) : lines_{0}, read_(logLines) {
        for (const CPPlayer* car : cars) {
            seen_[car] = {car->GetPosition(), Speed(*car)};
        }
    }

    // After a pass: the first fault, or nothing.
    std::string AfterPass(const std::vector<const CPPlayer*>& cars, const std::vector<std::string>& log) {
        ++pass_;
        std::string fault = LinesFault(log);
        for (const CPPlayer* car : cars) {
            const std::string carFault = CarFault(*car);
            fault = fault.empty() ? carFault : fault;
        }
        return fault;
    }
    // How many times a car came back into the world.
    int GetReturns() const { return returns_; }

private:
    static constexpr int kPassesASecond = 60;
    static constexpr const char* kCollectorLine = "неудаленный объект";
    // The farthest a pass of the most pushes carries a body beyond its speed.
    static constexpr float kPushedReach = 5.0f * static_cast<float>(kMostPushPerStepUnitsPerSecond) * kPass;

    struct Seen {
        D3DXVECTOR3 at;
        float speed = 0.0f;
        // The pass a return not yet followed by an upright pass came in.
        int back = -1;
    };

    std::string LinesFault(const std::vector<std::string>& log) {
        for (; read_ < log.size(); ++read_) {
            if (log[read_].rfind(kCollectorLine, 0) != 0) {
                ++counted_;
                last_ = log[read_];
            }
        }
        lines_.push_back(counted_);
        if (lines_.size() > kPassesASecond + 1) {
            lines_.pop_front();
        }
        const size_t gained = lines_.back() - lines_.front();
        if (gained <= kMostLinesPerSecond) {
            return {};
        }
        return std::to_string(gained) + " log lines in a second, the last \"" + last_ + "\"";
    }

    static float Speed(const CPPlayer& car) {
        const plat::physics::RigidBody* const body = car.GetPhysicData()->GetRigidBody();
        return body != nullptr ? plat::physics::Length(body->GetVelocity()) : 0.0f;
    }

    std::string CarFault(const CPPlayer& car) {
        if (car.GetPhysicData()->GetRigidBody() == nullptr) {
            return {};
        }
        const D3DXVECTOR3 at = car.GetPosition();
        const float speed = Speed(car);
        const auto found = seen_.find(&car);
        Seen now{at, speed, found != seen_.end() ? found->second.back : -1};
        if (found != seen_.end()) {
            const D3DXVECTOR3 moved = at - found->second.at;
            const float reach = std::max(speed, found->second.speed) * kPass + kPushedReach + 1.0f;
            if (plat::gfxx::D3DXVec3Length(&moved) > reach) {
                ++returns_;
                now.back = pass_;
            }
        }
        std::string fault;
        if (now.back >= 0 && UpOf(car).z >= kUpright) {
            now.back = -1;
        } else if (now.back >= 0 && pass_ - now.back > std::lround(kUprightWithin * kPassesASecond)) {
            fault = "a car not upright " + std::to_string(kUprightWithin) + " s after it came back, at " +
                    Text(plat::physics::Vec3{at.x, at.y, at.z});
        }
        seen_[&car] = now;
        return fault;
    }

    // Lines counted by the end of each of the last second's passes.
    std::deque<size_t> lines_;
    size_t read_ = 0;
    size_t counted_ = 0;
    std::string last_;
    std::map<const CPPlayer*, Seen> seen_;
    int pass_ = 0;
    int returns_ = 0;
};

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
    static D3DXVECTOR3 Up(const CPPlayer& vehicle) { return UpOf(vehicle); }

    // Every body that lives holds a finite pose and motion; every one that
    // takes part in the simulation stands over the ground, or not yet past
    // the margin where it leaves the world, and not below the ground's
    // underside (a released body waits switched off far below).
    void ExpectEveryBodyInTheWorld(const std::string& when, const MotionLimits& limits = {}) const {
        const std::string fault = WorldFault(limits);
        EXPECT_TRUE(fault.empty()) << when << ": a body " << fault;
    }

    // The level's vehicles while it lasts (a script may delete it).
    static std::vector<const CPPlayer*> Cars() {
        std::vector<const CPPlayer*> cars;
        if (const CPLevel* const level = GetLevel()) {
            for (const CPRefPtr<CPGameObject>& object : level->Opponents) {
                cars.push_back(static_cast<const CPPlayer*>(object.Get()));
            }
        }
        return cars;
    }

    // The watch of the passes to come begins.
    void BeginWatch() { watch_ = WorldWatch(Cars(), log_.Lines().size()); }
    // After a pass of a watched run: a body's fault against the limits, or
    // the world's against the watch, or nothing.
    std::string PassFault(const MotionLimits& limits = {}) {
        const std::string watched = watch_.AfterPass(Cars(), log_.Lines());
        const std::string fault = WorldFault(limits);
        return fault.empty() ? watched : "a body " + fault;
    }
    // A watched run of passes, the hook called before each; it stops at
    // the first fault, which fails the test.
    void WatchedPasses(float seconds, const MotionLimits& limits = {}, const std::function<void()>& before = {}) {
        BeginWatch();
        for (int pass = 0; pass < std::lround(seconds / kPass); ++pass) {
            if (before) {
                before();
            }
            Pass();
            const std::string fault = PassFault(limits);
            ASSERT_TRUE(fault.empty()) << "pass " << pass << ": " << fault;
        }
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
    WorldWatch watch_;
};

}  // namespace track_test
