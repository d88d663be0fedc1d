#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "CarNode.h"
#include "Input/NInput.h"
#include "Render/RendererFixture.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/weapons/PWeaponsSystem.h"
#include "meshwriter/MeshWriter.h"
#include "meshwriter/ShapeBuilder.h"
#include "platform/Random.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/RecordingDynamics.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PPhysics.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace track_test {

constexpr float kPass = 1.0f / 60.0f;
// The car body of the track's vehicles, as its mesh file gives it.
constexpr float kCarMass = 40.0f;
// The ground: slabs 2 units thick, their top at 0, covering this far each
// way from the middle. A body below kLowestZ over them has gone through.
constexpr float kGroundReach = 1500.0f;
constexpr float kLowestZ = -3.0f;

// A 2 x 4 x 1 car body of the mass with wheels w0..w3 (front towards -y)
// and a light gun "mgun" on its roof.
inline meshwriter::P3dNode TrackCarNode() {
    using plat::gfxx::D3DXVECTOR3;
    meshwriter::P3dNode car = cartest::CarNode("criminal", kCarMass);
    car.geometry = meshwriter::ShapeBuilder().BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 2.0f, 0.5f), 0.1f).Get();
    meshwriter::P3dNode gun;
    gun.name = "mgun";
    gun.position = D3DXVECTOR3(0.0f, -1.0f, 0.7f);
    gun.geometry = meshwriter::ShapeBuilder().BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(0.1f, 0.5f, 0.1f), 0.02f).Get();
    car.children.push_back(gun);
    return car;
}

// The test track of tests/data, loaded and started in a game folder of its
// own: the kernel with the input task over the scripted keyboard, the
// physics service over Bullet, the computer drivers, the weapons task over
// the weapon table given and the mesh library that loads the vehicles'
// model. Three vehicles: the player's first, then two computer cars.
class TrackTest : public rendertest::RendererFixture {
protected:
    explicit TrackTest(
        std::string weaponTable = "trasser11 trasser player;2000;5;0.08;error.tga;simple.fx;103;;0;none\n")
        : weaponTable_(std::move(weaponTable)) {}

    void SetUp() override {
        Start(true);
        g_AppActive = 1;
        plat::input::SetInputBackend(keys_);
        WriteBytes("Actions.cfg", Bytes(""));
        WriteBytes("data/levels/level13.lvl", ReadBytes(TestDataDir() + "/track/level13.lvl"));
        WriteBytes("data/meshes/criminal.p3d", meshwriter::MeshWriter::P3dFile({TrackCarNode()}));
        WriteBytes("data/meshes/criminal.rdf", Bytes("mesh = criminal.p3d\ndescription = criminal.xml\n"));
        WriteBytes("data/descriptions/criminal.xml", Bytes("<physics/>\n"));
        WriteBytes("data/weapons.dat", Bytes(weaponTable_));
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
        kernel_.KillAllTasks();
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

    CPPlayer& Vehicle(size_t i) const { return static_cast<CPPlayer&>(*level_->Opponents.at(i)); }

    // The level sets the shadow matrix; the game starts inactive.
    const plat::gfxx::D3DXMATRIX savedShadow_ = ShadowMatrix;
    const uint8_t savedActive_ = g_AppActive;
    const std::string weaponTable_;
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
        return std::make_unique<kit_test::RecordingDynamics>(&bodies_, std::make_unique<plat::physics::BulletDynamics>());
    })};
    CPRefPtr<AI_Task> drivers_{new AI_Task};
    CPRefPtr<CPWeaponsSystem> weapons_{new CPWeaponsSystem};
    std::unique_ptr<CPLevel> level_;
};

}  // namespace track_test
