// 200 boxes falling onto a ground for 1,000 steps of 1/150 s through the
// physics kit over Bullet, beside the same scene made and stepped with
// Bullet alone (the floor the kit's layer adds to); reports simulated steps
// per second. Both scenes must end alike: each run reports how its scene
// ended (boxes at rest, boxes lying on others) and fails when the two
// differ, since a floor that ends otherwise has done other work.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FailingReporter.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/Inertia.h"
#include "platform/physics/Simulator.h"

namespace {

using namespace plat::physics;

constexpr int kBoxes = 200;
constexpr int kSteps = 1000;
constexpr float kStep = 1.0f / 150.0f;
// The share of its velocity a box loses each step, as the kit takes it.
constexpr float kLinearDamping = 0.01f;
constexpr float kAngularDamping = 0.005f;
// Slower than this, in units or radians a second, a box is at rest.
constexpr float kRestingSpeed = 0.05f;
// A box whose centre is higher than this lies on another.
constexpr float kOnTheGround = 1.0f;

// A 10 x 20 grid, two layers high, each layer offset a little.
Vec3 BoxStart(int i) {
    const int layer = i / 100;
    return {static_cast<float>(i % 10) * 1.5f + 0.3f * layer, static_cast<float>(i / 10 % 10) * 1.5f,
            5.0f + 2.0f * layer};
}

// Bullet takes damping as the share of the velocity a second takes away;
// the kit converts its share per step so, and the plain scene does too.
float PerSecond(float perStep) { return 1.0f - std::pow(1.0f - perStep, 1.0f / kStep); }

float Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// How a scene ended.
struct EndState {
    int resting = 0;
    int raised = 0;

    void Count(float height, float speed, float spin) {
        resting += speed < kRestingSpeed && spin < kRestingSpeed ? 1 : 0;
        raised += height > kOnTheGround ? 1 : 0;
    }

    bool operator==(const EndState&) const = default;

    std::string Text() const {
        return std::to_string(resting) + " of " + std::to_string(kBoxes) + " boxes at rest, " +
               std::to_string(raised) + " on others";
    }
};

class KitScene {
public:
    KitScene()
        : sim_(std::make_unique<Simulator>(SimulatorSizes{kBoxes, 0, 1}, Vec3{0, 0, -9.8f},
                                           std::make_unique<BulletDynamics>())) {
        AnimatedBody* ground = sim_->CreateAnimatedBody();
        ground->AddGeometry()->SetBoxSize(200.0f, 200.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0, 0, -1});
        const Vec3 size{1, 1, 1};
        for (int i = 0; i < kBoxes; ++i) {
            RigidBody* box = sim_->CreateRigidBody();
            box->AddGeometry()->SetBoxSize(size);
            box->UpdateBoundingInfo();
            box->SetMass(1.0f);
            box->SetInertiaTensor(BoxInertiaTensor(size, 1.0f));
            box->SetPos(BoxStart(i));
            box->SetLinearDamping(kLinearDamping);
            box->SetAngularDamping(kAngularDamping);
            boxes_.push_back(box);
        }
    }

    void Step() { sim_->Advance(kStep); }

    EndState End() const {
        EndState end;
        for (const RigidBody* box : boxes_) {
            const Vec3& v = box->GetVelocity();
            const Vec3& w = box->GetAngularVelocity();
            end.Count(box->GetPos().z, Length(v.x, v.y, v.z), Length(w.x, w.y, w.z));
        }
        return end;
    }

private:
    std::unique_ptr<Simulator> sim_;
    std::vector<const RigidBody*> boxes_;
};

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
            box->setDamping(PerSecond(kLinearDamping), PerSecond(kAngularDamping));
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

    EndState End() const {
        EndState end;
        for (const auto& box : boxes_) {
            const btVector3& v = box->getLinearVelocity();
            const btVector3& w = box->getAngularVelocity();
            end.Count(box->getWorldTransform().getOrigin().z(), Length(v.x(), v.y(), v.z()),
                      Length(w.x(), w.y(), w.z()));
        }
        return end;
    }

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

// How a whole run of the scene ends, untimed.
template <class Scene>
EndState EndOfRun() {
    Scene scene;
    for (int i = 0; i < kSteps; ++i) {
        scene.Step();
    }
    return scene.End();
}

// Empty when the two scenes end alike; found once for both benchmarks.
const std::string& ScenesDiffer() {
    static const std::string difference = [] {
        const EndState kit = EndOfRun<KitScene>();
        const EndState plain = EndOfRun<PlainScene>();
        return kit == plain ? std::string() : "the kit ends with " + kit.Text() + ", plain Bullet with " + plain.Text();
    }();
    return difference;
}

template <class Scene>
void RunScene(benchmark::State& state) {
    EndState end;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            scene->Step();
        }
        state.PauseTiming();
        end = scene->End();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["at_rest"] = end.resting;
    state.counters["on_others"] = end.raised;
    if (!ScenesDiffer().empty()) {
        state.SkipWithError(ScenesDiffer().c_str());
    }
}

void BM_FallingBoxes(benchmark::State& state) { RunScene<KitScene>(state); }
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond);

void BM_FallingBoxesPlainBullet(benchmark::State& state) { RunScene<PlainScene>(state); }
BENCHMARK(BM_FallingBoxesPlainBullet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
