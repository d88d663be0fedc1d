// 200 boxes falling onto a ground for 1,000 steps of 1/150 s through the
// physics kit over Bullet; reports simulated steps per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/physics/BulletDynamics.h"
#include "platform/physics/Inertia.h"
#include "platform/physics/Simulator.h"

namespace {

using namespace plat::physics;

constexpr int kBoxes = 200;
constexpr int kSteps = 1000;
constexpr float kStep = 1.0f / 150.0f;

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
        // A 10 x 20 grid, two layers high, each layer offset a little.
        const int layer = i / 100;
        box->SetPos({static_cast<float>(i % 10) * 1.5f + 0.3f * layer, static_cast<float>(i / 10 % 10) * 1.5f,
                     5.0f + 2.0f * layer});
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

}  // namespace

BENCHMARK_MAIN();
