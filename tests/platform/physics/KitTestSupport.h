/*
 * Shared helpers for the physics tests. They pick a backend by enum and build a Simulator over it,
 * add box bodies and a ground slab, compare vectors by component, and supply a controller callback
 * that counts its calls and can run a test's own code.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "platform/physics/BulletDynamics.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/Inertia.h"
#include "platform/physics/RigidBodyControllerCallback.h"
#include "platform/physics/Simulator.h"

namespace kit_test {

using namespace plat::physics;

enum class Backend { Bullet, Fake };

// Any value other than Bullet reads as Fake.
inline const char* BackendText(Backend backend) { return backend == Backend::Bullet ? "Bullet" : "Fake"; }

inline const char* BackendName(const testing::TestParamInfo<Backend>& info) { return BackendText(info.param); }

// The test list shows the backend by name.
inline void PrintTo(Backend backend, std::ostream* out) { *out << BackendText(backend); }

inline std::unique_ptr<Dynamics> MakeDynamics(Backend backend) {
    if (backend == Backend::Bullet) {
        return std::make_unique<BulletDynamics>();
    }
    return std::make_unique<FakeDynamics>();
}

// These sizes are {10, 10, 10}, while the fake-only fixture passes default sizes.
inline std::unique_ptr<Simulator> MakeSimulator(Backend backend, const Vec3& gravity) {
    return std::make_unique<Simulator>(SimulatorSizes{10, 10, 10}, gravity, MakeDynamics(backend));
}

// 150 steps make a second.
constexpr float kStep = 1.0f / 150.0f;
constexpr Vec3 kGravity{0.0f, 0.0f, -9.8f};

// A box body of full extents size and the kit helper's inertia.
inline RigidBody* AddBox(Simulator& sim, const Vec3& size, float mass, const Vec3& pos, bool particle = false) {
    // The inertia comes from the same size and mass as the geometry, so a zero mass gives a zero
    // tensor.
    RigidBody* body = particle ? sim.CreateRigidParticle() : sim.CreateRigidBody();
    body->AddGeometry()->SetBoxSize(size);
    body->UpdateBoundingInfo();
    body->SetMass(mass);
    body->SetInertiaTensor(BoxInertiaTensor(size, mass));
    body->SetPos(pos);
    return body;
}

// A static slab whose top face is the plane z = 0.
inline AnimatedBody* AddGround(Simulator& sim) {
    AnimatedBody* ground = sim.CreateAnimatedBody();
    // Its 2-unit height centred at z = −1 spans z from −2 to 0.
    ground->AddGeometry()->SetBoxSize(200.0f, 200.0f, 2.0f);
    ground->UpdateBoundingInfo();
    ground->SetPos({0.0f, 0.0f, -1.0f});
    return ground;
}

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Counts its calls and remembers the last step length; can set a force.
class RecordingController : public RigidBodyControllerCallback {
public:
    // The count is raised before onCall runs, so onCall sees 1 on the first call; the tests rely
    // on this when they act only when calls == 1. An empty onCall is skipped.
    void ControllerCallback(RigidBodyController& controller, float step) override {
        ++calls;
        lastStep = step;
        if (onCall) {
            onCall(controller);
        }
    }

    int calls = 0;
    float lastStep = 0.0f;
    std::function<void(RigidBodyController&)> onCall;
};

}  // namespace kit_test
