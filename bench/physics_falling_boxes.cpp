// 200 boxes falling onto a ground for 1,000 steps of 1/150 s through the
// physics kit over Bullet, beside the same scene made and stepped with
// Bullet alone (the floor the kit's layer adds to); reports simulated steps
// per second.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/BulletDynamics.h"
#include "platform/physics/Inertia.h"
#include "platform/physics/Simulator.h"

namespace {

using namespace plat::physics;

constexpr int kBoxes = 200;
constexpr int kSteps = 1000;
constexpr float kStep = 1.0f / 150.0f;

// A 10 x 20 grid, two layers high, each layer offset a little.
Vec3 BoxStart(int i) {
    const int layer = i / 100;
    return {static_cast<float>(i % 10) * 1.5f + 0.3f * layer, static_cast<float>(i / 10 % 10) * 1.5f,
            5.0f + 2.0f * layer};
}

std::unique_ptr<Simulator> MakeScene() {
    auto sim = std::make_unique<Simulator>(SimulatorSizes{kBoxes, 0, 1}, Vec3{0, 0, -9.8f},
                                           std::make_unique<BulletDynamics>());
    AnimatedBody* ground = sim->CreateAnimatedBody();
    ground->AddGeometry()->SetBoxSize(200.0f, 200.0f, 2.0f);
    ground->UpdateBoundingInfo();
    ground->SetPos({0, 0, -1});
    const Vec3 size{1, 1, 1};
    for (int i = 0; i < kBoxes; ++i) {
        RigidBody* box = sim->CreateRigidBody();
        box->AddGeometry()->SetBoxSize(size);
        box->UpdateBoundingInfo();
        box->SetMass(1.0f);
        box->SetInertiaTensor(BoxInertiaTensor(size, 1.0f));
        box->SetPos(BoxStart(i));
        box->SetLinearDamping(0.01f);
        box->SetAngularDamping(0.005f);
    }
    return sim;
}

void BM_FallingBoxes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto sim = MakeScene();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            sim->Advance(kStep);
        }
        state.PauseTiming();
        sim.reset();
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond);

// The same scene in Bullet's own terms: a kinematic ground, boxes of the
// same mass, inertia, damping and margin, stepped the way the kit steps.
class PlainScene {
public:
    PlainScene() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, 0, -9.8f));
        ground_ = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape_);
        ground_->setCollisionFlags(ground_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        ground_->setActivationState(DISABLE_DEACTIVATION);
        ground_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -1)));
        world_.addRigidBody(ground_.get());
        const Vec3 inertia = BoxInertiaTensor({1, 1, 1}, 1.0f);
        for (int i = 0; i < kBoxes; ++i) {
            auto box = std::make_unique<btRigidBody>(1.0f, nullptr, &boxShape_,
                                                     btVector3(inertia.x, inertia.y, inertia.z));
            const Vec3 start = BoxStart(i);
            box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z)));
            box->setDamping(0.01f, 0.005f);
            world_.addRigidBody(box.get());
            boxes_.push_back(std::move(box));
        }
    }
    ~PlainScene() {
        for (const auto& box : boxes_) {
            world_.removeRigidBody(box.get());
        }
        world_.removeRigidBody(ground_.get());
    }

    void Step() { world_.stepSimulation(kStep, 0, kStep); }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_{btVector3(100.0f, 100.0f, 1.0f)};
    btBoxShape boxShape_{btVector3(0.5f, 0.5f, 0.5f)};
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btRigidBody>> boxes_;
};

void BM_FallingBoxesPlainBullet(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<PlainScene>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            scene->Step();
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FallingBoxesPlainBullet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
