// What both backends answer alike: poses, motion from impulses and momentum,
// the order and timing of sensing and controllers, and bad calls.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "core/Budgets.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/Quat.h"
#include "support/LogCapture.h"
#include "platform/physics/KitTestSupport.h"

namespace {

using namespace kit_test;

class KitInterface : public testing::TestWithParam<Backend> {
protected:
    // Without gravity nothing moves that a test does not move.
    std::unique_ptr<Simulator> sim_ = MakeSimulator(GetParam(), {});
};

TEST_P(KitInterface, PoseSetIsPoseReadWithAxesAsRows) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {1, 2, 3});
    AnimatedBody* animated = sim_->CreateAnimatedBody();
    const float s = std::sqrt(0.5f);
    for (Body* b : {static_cast<Body*>(body), static_cast<Body*>(animated)}) {
        b->SetPos({1, 2, 3});
        b->SetRotation({0, 0, 2, 2});  // a quarter turn about z, not yet unit length
        sim_->Advance(kStep);
        const Transform& t = b->GetTransform();
        ExpectNear(t.pos, {1, 2, 3}, 1e-5f);
        ExpectNear(t.rot.Row(0), {0, 1, 0}, 1e-5f);
        ExpectNear(t.rot.Row(1), {-1, 0, 0}, 1e-5f);
        const Quat q = b->GetRotationQ();
        EXPECT_NEAR(q.z, s, 1e-5f);
        EXPECT_NEAR(q.w, s, 1e-5f);
    }
}

TEST_P(KitInterface, ImpulseAtTheCentreGivesImpulseOverMass) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 4.0f, {0, 0, 5});
    body->ApplyImpulse({8, 0, -2}, {0, 0, 5});
    ExpectNear(body->GetVelocity(), {2, 0, -0.5f}, 1e-6f);
    ExpectNear(body->GetAngularVelocity(), {}, 1e-6f);
}

// The inverse inertia is taken in world axes: the body is turned a quarter
// about z, so the impulse's moment about world x meets the body's y inertia.
TEST_P(KitInterface, ImpulseOffCentreAlsoSpinsTheBody) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {0, 0, 0});
    body->SetInertiaTensor({1, 4, 8});
    body->SetRotation({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)});
    body->ApplyImpulse({0, 0, 2}, {0, -1, 0});  // moment (-2, 0, 0)
    ExpectNear(body->GetVelocity(), {0, 0, 1}, 1e-6f);
    ExpectNear(body->GetAngularVelocity(), {-0.5f, 0, 0}, 1e-5f);
    ExpectNear(body->GetAngularMomentum(), {-2, 0, 0}, 1e-5f);
    ExpectNear(body->GetVelocityAtPoint({0, -1, 0}), {0, 0, 1.5f}, 1e-5f);
}

TEST_P(KitInterface, ParticlesAndMasslessBodiesDoNotTurn) {
    RigidBody* particle = AddBox(*sim_, {1, 1, 1}, 1.0f, {0, 0, 0}, true);
    RigidBody* massless = AddBox(*sim_, {1, 1, 1}, 0.0f, {5, 0, 0});
    particle->ApplyImpulse({0, 0, 1}, {1, 0, 0});
    particle->SetAngularMomentum({3, 3, 3});
    massless->ApplyImpulse({0, 0, 1}, {6, 0, 0});
    ExpectNear(particle->GetVelocity(), {0, 0, 1}, 1e-6f);
    ExpectNear(particle->GetAngularVelocity(), {}, 0.0f);
    ExpectNear(massless->GetVelocity(), {}, 0.0f);
    ExpectNear(massless->GetAngularVelocity(), {}, 0.0f);
}

// Together the pushes of a step change the speed by no more than the
// step's bound: the one that passes it is cut to what is left along its own
// direction, later ones do nothing, and the next step has a bound of its
// own.
TEST_P(KitInterface, PushesOfOneStepChangeTheSpeedByNoMoreThanTheBound) {
    const auto most = static_cast<float>(kMostPushPerStepUnitsPerSecond);
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {});
    body->ApplyImpulse({1.2f * most, 0, 0}, {});
    body->ApplyImpulse({0, 0, -1.6f * most}, {});
    const Vec3 pushed{0.6f * most, 0, -0.4f * most};
    ExpectNear(body->GetVelocity(), pushed, 1e-3f);
    body->ApplyImpulse({0, 2.0f * most, 0}, {});
    ExpectNear(body->GetVelocity(), pushed, 1e-3f);

    sim_->Advance(kStep);
    const Vec3 stepped = body->GetVelocity();
    body->ApplyImpulse({0, 1e6f, 0}, body->GetPos());
    ExpectNear(body->GetVelocity(), stepped + Vec3{0, most, 0}, 1e-3f);
}

// A push off the centre turns the body as well; the turns of one step
// change its spin by no more than the step's bound, a push that would pass
// it is cut whole (speed and spin alike), and the next step turns again.
TEST_P(KitInterface, PushesOfOneStepChangeTheSpinByNoMoreThanTheBound) {
    const auto most = static_cast<float>(kMostTurnPerStepRadiansPerSecond);
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {});
    body->SetInertiaTensor({1, 1, 1});
    body->ApplyImpulse({0, 0, 3.0f * most}, {0, -1, 0});  // spin 3 most about -x, speed 1.5 most
    ExpectNear(body->GetAngularVelocity(), {-most, 0, 0}, 1e-3f);
    ExpectNear(body->GetVelocity(), {0, 0, 0.5f * most}, 1e-3f);
    body->ApplyImpulse({0, 0, 1}, {1, 0, 0});
    ExpectNear(body->GetVelocity(), {0, 0, 0.5f * most}, 1e-3f);
    body->ApplyImpulse({0, 2, 0}, {});
    ExpectNear(body->GetVelocity(), {0, 1, 0.5f * most}, 1e-3f);

    sim_->Advance(kStep);
    const Vec3 spun = body->GetAngularVelocity();
    body->ApplyImpulse({0, 0, -1e6f}, {0, -1, 0});
    ExpectNear(body->GetAngularVelocity(), spun + Vec3{most, 0, 0}, 1e-2f);
}

// A velocity or angular momentum set gains no more speed or spin than the
// step has left; one that slows the body down is taken whole.
TEST_P(KitInterface, MotionSetGainsNoMoreThanTheStepHasLeft) {
    const auto speed = static_cast<float>(kMostPushPerStepUnitsPerSecond);
    const auto spin = static_cast<float>(kMostTurnPerStepRadiansPerSecond);
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {});
    body->SetInertiaTensor({1, 1, 1});
    body->ApplyImpulse({speed, 0, 0}, {});  // half the bound
    body->SetVelocity({0, 0, -1e6f});
    ExpectNear(body->GetVelocity(), {0, 0, -speed}, 1e-2f);
    body->SetAngularMomentum({0, 1e9f, 0});
    ExpectNear(body->GetAngularVelocity(), {0, spin, 0}, 1e-3f);
    body->SetVelocity({});
    body->SetAngularMomentum({});
    ExpectNear(body->GetVelocity(), {}, 0.0f);
    ExpectNear(body->GetAngularVelocity(), {}, 0.0f);
}

// A controller's force and torque act cut to what the step's pushes left
// of its bounds, along their own directions.
TEST_P(KitInterface, StepForcesAreCutToWhatTheStepsPushesLeft) {
    const auto speed = static_cast<float>(kMostPushPerStepUnitsPerSecond);
    const auto spin = static_cast<float>(kMostTurnPerStepRadiansPerSecond);
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {});
    body->SetInertiaTensor({1, 1, 1});
    RecordingController controller;
    controller.onCall = [](RigidBodyController& c) {
        c.SetControllerForce({1e9f, 0, 0});
        c.SetControllerTorque({0, 0, 1e9f});
    };
    body->AddController(controller, 1);
    body->ApplyImpulse({0, 0, speed}, {});  // half the speed bound
    sim_->Advance(kStep);
    if (auto* fake = dynamic_cast<FakeDynamics*>(&sim_->GetDynamics())) {
        ASSERT_EQ(fake->Forces().size(), 1u);
        ExpectNear(fake->Forces()[0].force * (kStep / 2.0f), {0.5f * speed, 0, 0}, 1e-2f);
        ExpectNear(fake->Forces()[0].torque * kStep, {0, 0, spin}, 1e-3f);
    } else {
        ExpectNear(body->GetVelocity(), {0.5f * speed, 0, 0.5f * speed}, 0.1f);
        ExpectNear(body->GetAngularVelocity(), {0, 0, spin}, 0.1f);
    }
}

// A refused push spends nothing: a push at the centre right after it still
// changes the speed by the whole bound. The body is heavy, slow to turn
// and spinning near the float range, so a push off its centre can leave
// its angular momentum beyond the floats (the kit's rule, on the fake:
// Bullet does not step such a body).
struct RefusedPush {
    const char* name;
    Vec3 impulse;
    Vec3 point;
};

void PrintTo(const RefusedPush& c, std::ostream* out) { *out << c.name; }

class RefusedPushes : public testing::TestWithParam<RefusedPush> {};

TEST_P(RefusedPushes, LeaveTheStepsBudgetAsItWas) {
    const RefusedPush& c = GetParam();
    LogCapture log;
    std::unique_ptr<Simulator> sim = MakeSimulator(Backend::Fake, {});
    const auto spinBound = static_cast<float>(kMostTurnPerStepRadiansPerSecond);
    RigidBody* body = AddBox(*sim, {1, 1, 1}, 1e35f, {});
    body->SetInertiaTensor({1e37f, 1e37f, 1e37f});
    body->SetAngularMomentum({0, -spinBound * 1e37f, 0});
    sim->Advance(kStep);
    const Vec3 spin = body->GetAngularVelocity();
    body->ApplyImpulse(c.impulse, c.point);
    EXPECT_EQ(log.Lines().size(), 1u) << "refused with a line";
    ExpectNear(body->GetVelocity(), {}, 0.0f);
    ExpectNear(body->GetAngularVelocity(), spin, 0.0f);
    body->ApplyImpulse({1e38f, 0, 0}, {});
    ExpectNear(body->GetVelocity(), {static_cast<float>(kMostPushPerStepUnitsPerSecond), 0, 0}, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedPushes,
                         testing::Values(RefusedPush{"NotANumber", {NAN, 0, 0}, {}},
                                         RefusedPush{"AtAnEndlessPoint", {0, 0, 1e36f}, {INFINITY, 0, 0}},
                                         RefusedPush{"BeyondThePushesReach", {0, 0, 1e36f}, {100.5f, 0, 0}},
                                         RefusedPush{"SpinBeyondTheFloats", {0, 0, 2e36f}, {100, 0, 0}}),
                         [](const testing::TestParamInfo<RefusedPush>& info) { return info.param.name; });

TEST_P(KitInterface, ControllerIsCalledOncePerStepWithTheStepLength) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RecordingController every, everyThird;
    body->AddController(every, 0);
    body->AddController(everyThird, 3);
    sim_->Advance(kStep);
    EXPECT_EQ(every.calls, 1);
    EXPECT_FLOAT_EQ(every.lastStep, kStep);
    sim_->Advance(0.03f, 3);
    EXPECT_EQ(every.calls, 4);
    EXPECT_FLOAT_EQ(every.lastStep, 0.01f);
    EXPECT_EQ(everyThird.calls, 2);
}

TEST_P(KitInterface, SwitchedOffBodiesAndRemovedControllersAreNotCalled) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RecordingController kept, removed;
    body->AddController(kept, 1);
    body->RemoveController(body->AddController(removed, 1));
    body->SetActive(false);
    sim_->Advance(kStep);
    EXPECT_EQ(kept.calls, 0);
    body->SetActive(true);
    sim_->Advance(kStep);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(removed.calls, 0);
}

// A car removes its controller and frees bodies from inside its callback.
TEST_P(KitInterface, CallbacksMayRemoveControllersAndFreeBodies) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RigidBody* victim = AddBox(*sim_, {1, 1, 1}, 1.0f, {5, 0, 0});
    RecordingController self, other;
    body->AddController(self, 1);
    RigidBodyController* otherController = victim->AddController(other, 1);
    self.onCall = [&](RigidBodyController& controller) {
        controller.GetRigidBody().RemoveController(&controller);
        victim->RemoveController(otherController);
        sim_->FreeRigidBody(victim);
    };
    sim_->Advance(kStep);
    sim_->Advance(kStep);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(other.calls, 0);
}

// A script error unwinds through the callback; the next step still runs.
TEST_P(KitInterface, StepsGoOnAfterACallbackThrows) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RecordingController controller;
    controller.onCall = [&](RigidBodyController&) {
        if (controller.calls == 1) {
            throw std::runtime_error("script error");
        }
    };
    body->AddController(controller, 1);
    EXPECT_THROW(sim_->Advance(kStep), std::runtime_error);
    EXPECT_FALSE(sim_->IsStepping());
    sim_->Advance(kStep);
    EXPECT_EQ(controller.calls, 2);
}

TEST_P(KitInterface, ControllerForcesAddUpForTheirStepOnly) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RecordingController first, second;
    first.onCall = [&](RigidBodyController& c) {
        if (first.calls == 1) {
            c.SetControllerForce({1, 0, 0});
            c.SetControllerTorque({0, 0, 2});
        }
    };
    second.onCall = [](RigidBodyController& c) { c.SetControllerForce({0, 3, 0}); };
    body->AddController(first, 0);
    body->AddController(second, 0);
    body->SetTorque({0, 0, 1});
    sim_->Advance(kStep);
    ExpectNear(body->GetStepForce(), {1, 3, 0}, 0.0f);
    ExpectNear(body->GetStepTorque(), {0, 0, 3}, 0.0f);
    sim_->Advance(kStep);
    ExpectNear(body->GetStepForce(), {0, 3, 0}, 0.0f);
    ExpectNear(body->GetStepTorque(), {0, 0, 1}, 0.0f);
}

// The line starts in the body's frame: turned a quarter about z, the body's
// (0.3, 0.2) lies at world (-0.2, 0.3). The fake is scripted with what the
// ground below gives the real backend.
TEST_P(KitInterface, SensorsSenseBeforeTheControllersOfTheStep) {
    AddGround(*sim_);
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 0.0f, {5, 5, 1});
    body->SetRotation({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)});
    Sensor* sensor = body->AddSensor();
    sensor->SetLineSensor({0.3f, 0.2f, 0.0f}, {0, 0, -3});
    if (auto* fake = dynamic_cast<FakeDynamics*>(&sim_->GetDynamics())) {
        fake->ScriptSensor(sensor, {2.0f, {0, 0, 1}, {4.8f, 5.3f, 0}});
    }
    SensorDetection seen;
    RecordingController controller;
    controller.onCall = [&](RigidBodyController&) {
        seen = {sensor->GetDetectedDepth(), sensor->GetDetectedNormal(), sensor->GetDetectedContactPoint()};
    };
    body->AddController(controller, 1);
    sim_->Advance(kStep);
    EXPECT_NEAR(seen.depth, 2.0f, 2e-3f);
    ExpectNear(seen.normal, {0, 0, 1}, 1e-3f);
    ExpectNear(seen.contactPoint, {4.8f, 5.3f, 0}, 2e-3f);
    ExpectNear(sensor->GetLineUnitDirection(), {0, 0, -1}, 0.0f);
}

TEST_P(KitInterface, BadCallsAreLoggedAndChangeNothing) {
    LogCapture log;
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RecordingController controller;
    body->AddController(controller, 1);
    Simulator other({}, {}, MakeDynamics(GetParam()));
    RigidBody* foreign = other.CreateRigidBody();

    sim_->FreeRigidBody(foreign);
    sim_->FreeRigidBody(nullptr);
    sim_->FreeAnimatedBody(nullptr);
    body->RemoveSensor(foreign->AddSensor());
    body->RemoveController(nullptr);
    sim_->Advance(0.0f);
    sim_->Advance(kStep, 0);
    sim_->Advance(NAN);
    body->ApplyImpulse({NAN, 0, 0}, {});
    body->ApplyImpulse({0, 0, 1}, {INFINITY, 0, 0});
    body->ApplyImpulse({0, 0, 1}, {3e38f, 0, 0});
    EXPECT_EQ(controller.calls, 0);
    // The push at an endless point is refused in the episode the one that
    // is not a number opened.
    EXPECT_EQ(log.Lines().size(), 10u);
    ExpectNear(body->GetVelocity(), {}, 0.0f);
    ExpectNear(body->GetAngularVelocity(), {}, 0.0f);
    sim_->Advance(kStep);
    EXPECT_EQ(controller.calls, 1);
    EXPECT_EQ(foreign->GetSensors().size(), 1u);
}

// Refusals of a body's changes that could come every call (a push that is
// not finite, one too far from the body) leave one line an episode of each
// kind, every body's together; once none has come for a second, the next
// opens a new episode.
TEST_P(KitInterface, LikeRefusalsLeaveOneLineAnEpisode) {
    LogCapture log;
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RigidBody* other = AddBox(*sim_, {1, 1, 1}, 1.0f, {5, 0, 0});
    const auto refuse = [&] {
        for (RigidBody* pushed : {body, other}) {
            pushed->ApplyImpulse({0, 0, 1}, {0, 0, 1e6f});
            pushed->ApplyImpulse({NAN, 0, 0}, pushed->GetPos());
            pushed->SetVelocity({0, INFINITY, 0});
        }
    };
    for (int step = 0; step < 150; ++step) {
        refuse();
        sim_->Advance(kStep);
    }
    EXPECT_EQ(log.Lines().size(), 2u) << "a second of refusals of two kinds";
    for (int step = 0; step < 151; ++step) {
        sim_->Advance(kStep);
    }
    refuse();
    EXPECT_EQ(log.Lines().size(), 4u) << "after a quiet second";
}

INSTANTIATE_TEST_SUITE_P(Backends, KitInterface, testing::Values(Backend::Bullet, Backend::Fake), BackendName);

}  // namespace
