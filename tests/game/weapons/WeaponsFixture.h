/*
 * A shared fixture for the weapons tests: a weapons system wired to a fake level and a fake model
 * loader, a particle manager loaded from small tables, a recording sound device and a script host,
 * with a fixed random seed. Tests load a table with Load, launch with Fire and advance time with
 * Pass, which writes the global DeltaTime before each update; TearDown puts that global and the
 * seed back. The fake level answers ray and area queries by testing each listed object in turn,
 * and it records the kind of each ray query, so side tests can check both the damage done and the
 * query used.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "Sound/NSoundCache.h"
#include "core/FrameValues.h"
#include "game/ai/PEnemyController.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/ShotWorld.h"
#include "platform/Random.h"
#include "platform/audio/RecordingMixer.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/RigidBody.h"
#include "scene/ModelLoader.h"
#include "scene/PParticlesManager.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"
#include "scene/ParticleData.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/WaveBytes.h"

namespace weapons_test {

using plat::gfxx::D3DXVECTOR3;

// A level made of a list of objects, each tested on its own.
class FakeWorld : public ShotWorld {
public:
    // The player and object ray queries test only the listed objects; only the interface query
    // also tests the player's vehicle.
    bool CrossPlayerRay(RayQuery& query) override {
        asked.push_back("player");
        return Cross(query, false);
    }
    bool CrossInterfaceRay(RayQuery& query) override {
        asked.push_back("interface");
        return Cross(query, true);
    }
    bool RayHitsObject(RayQuery& query) override {
        asked.push_back("object");
        return Cross(query, false);
    }
    void QueryObjectsNear(const D3DXVECTOR3& centre, float radius,
                          std::vector<CPRefPtr<CPGameObject>>& found) override {
        // The player's vehicle comes first in the result, then the objects in list order, each
        // kept when its bounds box meets the sphere.
        if (player && player->GetBoundsBox().IntersectsSphere(centre, radius)) {
            found.push_back(player);
        }
        for (const CPRefPtr<CPGameObject>& object : objects) {
            if (object->GetBoundsBox().IntersectsSphere(centre, radius)) {
                found.push_back(object);
            }
        }
    }
    void CollectObjectsBetweenLines(const D3DXVECTOR3& first, const D3DXVECTOR3& second,
                                    std::vector<CPRefPtr<CPGameObject>>& found) override {
        for (const CPRefPtr<CPGameObject>& object : objects) {
            const D3DXVECTOR3& p = object->GetPosition();
            // Each line is a triple: x and y coefficients, with the constant in z. An object is
            // collected when it lies on the positive side of the first line and the negative side
            // of the second; its own height plays no part.
            if (first.x * p.x + first.y * p.y + first.z > 0.0f && second.x * p.x + second.y * p.y + second.z < 0.0f) {
                found.push_back(object);
            }
        }
    }
    CPGameObject* GetPlayerVehicle() const override { return player.Get(); }
    void MendPlayerVehicle(float amount) const override {
        // Only a player that is a CPPlayer can be mended; any other object is left as it is.
        if (auto* const vehicle = dynamic_cast<CPPlayer*>(player.Get())) {
            vehicle->Mend(amount);
        }
    }
    bool GetCameraEye(D3DXVECTOR3& at) const override {
        // eye is written even when hasEye is false, so callers go by the return value.
        at = eye;
        return hasEye;
    }

    std::vector<CPRefPtr<CPGameObject>> objects;
    CPRefPtr<CPGameObject> player;
    bool hasEye = false;
    D3DXVECTOR3 eye;
    // Each ray query appends its kind, one entry per call, in call order.
    std::vector<std::string> asked;

private:
    bool Cross(RayQuery& query, bool withPlayer) const {
        bool hit = withPlayer && player && player->IntersectRay(query);
        for (const CPRefPtr<CPGameObject>& object : objects) {
            // IntersectRay is evaluated before the ||, so every object is tested even after an
            // earlier one has hit.
            hit = object->IntersectRay(query) || hit;
        }
        // The hit point is always rebuilt from the origin, the direction and whatever length the
        // query holds after the tests, whether or not anything was hit.
        query.hitPoint = query.origin + query.direction * query.length;
        return hit;
    }
};

// Notes the damage an object takes.
class DamageRecorder : public CPEnemyController {
public:
    struct Hit {
        D3DXVECTOR3 direction;
        float amount;
        bool silent;
    };

    // Keeps the direction, the amount and the silent flag; the position and the integer argument
    // are dropped.
    void OnDamage(const D3DXVECTOR3&, const D3DXVECTOR3& direction, float amount, int32_t, bool silent) override {
        hits.push_back({direction, amount, silent});
    }
    void OnAnimationEnd() override {}
    void OnAnimationReport() override {}

    std::vector<Hit> hits;
};

// A shot of one side: the level query it asks and whether it can hit the
// player's vehicle.
struct SideCase {
    std::string name;
    std::string weapon;
    bool hitsPlayer;
    std::string asked;
};

// Lets gtest print a side case by its name.
inline void PrintTo(const SideCase& c, std::ostream* out) { *out << c.name; }

// Every model is one triangle of the given material, named after the file.
class FakeModels : public ModelLoader {
public:
    // Records "name@layer" for each call, then builds a fresh object whose mesh is one triangle,
    // with its second corner moved to x 1 and its third to y 1, all sharing one material.
    CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layer) override {
        loaded.push_back(name + "@" + std::to_string(layer));
        CPRefPtr<CPGameObject> model(new CPGameObject(CPGameObject::KindMesh, name));
        CPRefPtr<CPRenderObject> mesh(new CPRenderObject(model.Get()));
        std::vector<CPVertex> corners(3);
        corners[1].x = 1.0f;
        corners[2].y = 1.0f;
        mesh->SetGeometry(corners, {0, 1, 2});
        mesh->SetMaterial(material);
        model->SetRenderable(mesh);
        return model;
    }

    CPRefPtr<CPMaterial> material;
    std::vector<std::string> loaded;
};

// The weapons system over a recording renderer, the particle manager, a
// recording sound device, a script host and the fake level, with a seeded
// random sequence.
class WeaponsTest : public rendertest::RendererFixture {
protected:
    // Four particle definitions and two spot definitions, alike apart from their names, so that
    // Particles can find each of them by name.
    static constexpr const char* kParticles =
        "spark error.tga simple.fx 1 1 1 0 0 \"\"\n"
        "puff error.tga simple.fx 1 1 1 0 0 \"\"\n"
        "fire error.tga simple.fx 1 1 1 0 0 \"\"\n"
        "smoke error.tga simple.fx 1 1 1 0 0 \"\"\n";
    static constexpr const char* kSpots =
        "scorch error.tga simple.fx 1 1 1 0 0 \"\"\n"
        "blood error.tga simple.fx 1 1 1 0 0 \"\"\n";

    void SetUp() override {
        Start(true);
        // The tables are written before Begin, which reads them.
        WriteBytes("data/particles.dat", Bytes(kParticles));
        WriteBytes("data/spots.dat", Bytes(kSpots));
        WriteBytes("data/particlesystems.dat", Bytes(""));
        WriteBytes("data/flames.dat", Bytes(""));
        particles_ = new CPParticlesManager;
        ASSERT_TRUE(particles_->Begin());
        // A short wave file, stored as boom.wav for any weapon or bank that names that file.
        const std::string wave = wavebytes::Riff(wavebytes::Fmt(1, 16, 22050) + wavebytes::Chunk("data", "abcd"));
        WriteBytes("data/sounds/boom.wav", Bytes(wave));
        // The mixer writes every voice into record_, where tests read it; device_ receives the
        // device that was made.
        plat::audio::Device::Create(std::make_unique<plat::audio::RecordingMixer>(record_), device_);
        sounds_ = std::make_unique<CNSoundCache>(device_.get());
        models_.material = Material(20);
        weapons_ = new CPWeaponsSystem;
        weapons_->SetWorld(&world_);
        weapons_->SetModelLoader(&models_);
        // A fixed seed makes random spreads repeat from run to run.
        plat::SeedRand(7);
    }

    void TearDown() override {
        // The weapons system and the level's references are released and collected first; the
        // physics and the particle manager follow in a second round.
        weapons_ = nullptr;
        world_.objects.clear();
        world_.player = nullptr;
        CollectGarbage();
        physics_ = nullptr;
        particles_ = nullptr;
        CollectGarbage();
        sounds_.reset();
        // Pass writes the global DeltaTime, so it is reset here, along with the seed, before the
        // next test.
        DeltaTime = 0.0f;
        plat::SeedRand(1);
        RendererFixture::TearDown();
    }

    bool Load(const std::string& table) {
        WriteBytes("data/weapons.dat", Bytes(table));
        // Returns Begin's result; a failed Begin leaves the task not running.
        return weapons_->Begin();
    }

    void Fire(const std::string& weapon, const D3DXVECTOR3& position = {}, const D3DXVECTOR3& direction = {0, 0, 1},
              float damage = -1.0f) {
        // Fires from the origin along +Z by default, and a damage of -1 is passed on unchanged.
        weapons_->Fire(weapon, position, direction, damage, nullptr);
    }

    // One pass of the weapons task.
    void Pass(float seconds) {
        // Update reads the frame length from the global DeltaTime.
        DeltaTime = seconds;
        weapons_->Update();
    }

    // The living particles of a definition.
    std::vector<QuadParticle> Particles(const std::string& name) const {
        const CPRefPtr<CPQuadList> definition = particles_->FindDefinition(name);
        // A name with no definition gives an empty list.
        return definition ? scene_test::Living(*definition) : std::vector<QuadParticle>();
    }

    // The live shots, as the class under test.
    template <class Shot>
    std::vector<CPRefPtr<Shot>> Live() const {
        std::vector<CPRefPtr<Shot>> shots;
        for (const CPRefPtr<CPShot>& shot : weapons_->GetLiveShots()) {
            // Keeps only the live shots of the requested class, in live order.
            if (auto* const typed = dynamic_cast<Shot*>(shot.Get())) {
                shots.emplace_back(typed);
            }
        }
        return shots;
    }

    // Fires the shot along +X at the player's vehicle, whose face stands at
    // x 4.5, and runs passes of 0.1 s.
    void ExpectSide(const SideCase& c, int passes) {
        DamageRecorder damage;
        // A box of half extent 0.5 centred at x 5, so its near face stands at 4.5.
        world_.player = scene_test::BoxObject("car", D3DXVECTOR3(5, 0, 0), 0.5f);
        world_.player->UpdateTransform();
        world_.player->SetEnemyController(&damage);
        Fire(c.weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
        for (int pass = 0; pass < passes; ++pass) {
            Pass(0.1f);
        }
        EXPECT_EQ(damage.hits.size(), c.hitsPlayer ? 1u : 0u);
        // Each pass must ask exactly one ray query, of the case's kind.
        EXPECT_EQ(world_.asked, std::vector<std::string>(static_cast<size_t>(passes), c.asked));
        // The recorder is a local, so it is detached before it goes out of scope.
        world_.player->SetEnemyController(nullptr);
    }

    std::vector<std::string> LiveNames() const {
        std::vector<std::string> names;
        for (const CPRefPtr<CPShot>& shot : weapons_->GetLiveShots()) {
            names.push_back(shot->GetWeaponName());
        }
        return names;
    }

    // A box of the half extent in the level, with a rigid body of mass 1 at
    // its place when asked for.
    CPRefPtr<CPGameObject> LevelObject(const std::string& name, const D3DXVECTOR3& position, float half = 0.5f,
                                       bool body = true) {
        CPRefPtr<CPGameObject> object = scene_test::BoxObject(name, position, half);
        if (body) {
            CPRefPtr<CPPhysicData> data(new CPPhysicData(object.Get()));
            // The box is twice the half extent on each side with mass 1; the object is added to
            // the physics before CreateBody makes the body.
            data->SetBoxMass(2 * half, 2 * half, 2 * half, 1.0f);
            data->AddBoxGeometry(D3DXVECTOR3(), plat::gfxx::D3DXQUATERNION(0, 0, 0, 1), 2 * half, 2 * half,
                                 2 * half, 1.0f);
            object->SetPhysicData(data);
            Physics().AddObject(object, true, 1);
            data->CreateBody();
        }
        object->UpdateTransform();
        world_.objects.push_back(object);
        return object;
    }

    static D3DXVECTOR3 Velocity(const CPGameObject& object) {
        // Only objects made with a body have a rigid body to read.
        const plat::physics::Vec3& v = object.GetPhysicData()->GetRigidBody()->GetVelocity();
        return {v.x, v.y, v.z};
    }

    CPPhysics& Physics() {
        // Physics is made on first use only, over fake dynamics, so tests without bodies never
        // create it.
        if (!physics_) {
            physics_ = new CPPhysics([] { return std::make_unique<plat::physics::FakeDynamics>(); });
        }
        return *physics_;
    }

    CPScriptManager scripts_;
    FakeWorld world_;
    FakeModels models_;
    std::shared_ptr<plat::audio::AudioRecord> record_ = std::make_shared<plat::audio::AudioRecord>();
    std::shared_ptr<plat::audio::Device> device_;
    std::unique_ptr<CNSoundCache> sounds_;
    CPRefPtr<CPParticlesManager> particles_;
    CPRefPtr<CPPhysics> physics_;
    CPRefPtr<CPWeaponsSystem> weapons_;
};

}  // namespace weapons_test
