// The test backend: nothing moves, sensors report what a test scripts, and
// forces and impulses are recorded for the test to read.
#include <gtest/gtest.h>

#include "platform/physics/KitTestSupport.h"

namespace {

using namespace kit_test;

// Each test gets a Simulator with default sizes and the fixture's gravity over a fresh
// FakeDynamics, and keeps a typed pointer so it can script sensors and read the fake's records.
class FakeKit : public testing::Test {
protected:
    FakeKit() {
        auto fake = std::make_unique<FakeDynamics>();
        // The raw pointer has to be taken before the move on the next line, because std::move
        // leaves fake empty; the test then reaches the backend only through fake_.
        fake_ = fake.get();
        sim_ = std::make_unique<Simulator>(SimulatorSizes{}, kGravity, std::move(fake));
    }

    FakeDynamics* fake_;
    std::unique_ptr<Simulator> sim_;
};

// Gravity is on, yet after Advance(0.5, 10) the pose, velocity and rotation are exactly as set,
// and the fake still counts ten steps.
TEST_F(FakeKit, StepsMoveNothing) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {1, 2, 3});
    body->SetVelocity({5, 0, 0});
    body->SetTorque({0, 0, 9});
    sim_->Advance(0.5f, 10);
    EXPECT_EQ(body->GetPos(), (Vec3{1, 2, 3}));
    EXPECT_EQ(body->GetVelocity(), (Vec3{5, 0, 0}));
    EXPECT_EQ(body->GetRotationQ(), Quat{});
    EXPECT_EQ(fake_->StepCount(), 10u);
}

// A script shows only after the next step, and a sensor with no script reads depth 0. Scripting an
// empty detection clears the reading from the following step on.
TEST_F(FakeKit, SensorsReportTheirScriptFromTheNextStep) {
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    Sensor* scripted = body->AddSensor();
    Sensor* plain = body->AddSensor();
    const SensorDetection ground{0.4f, {0, 0, 1}, {1, 2, 0}};
    fake_->ScriptSensor(scripted, ground);
    EXPECT_EQ(scripted->GetDetectedDepth(), 0.0f);
    sim_->Advance(kStep);
    EXPECT_EQ(scripted->GetDetectedDepth(), 0.4f);
    EXPECT_EQ(scripted->GetDetectedNormal(), ground.normal);
    EXPECT_EQ(scripted->GetDetectedContactPoint(), ground.contactPoint);
    EXPECT_EQ(plain->GetDetectedDepth(), 0.0f);
    fake_->ScriptSensor(scripted, {});
    sim_->Advance(kStep);
    EXPECT_EQ(scripted->GetDetectedDepth(), 0.0f);
}

// A sensor made later at a removed one's address must not inherit its script.
TEST_F(FakeKit, ScriptsGoWithTheirSensorsAndBodies) {
    // One script goes through RemoveSensor and the other through FreeRigidBody. The sensors made
    // afterwards on the old body and on a new body must both read depth 0.
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    RigidBody* other = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    Sensor* removed = body->AddSensor();
    fake_->ScriptSensor(removed, {1.0f, {0, 0, 1}, {}});
    fake_->ScriptSensor(other->AddSensor(), {1.0f, {0, 0, 1}, {}});
    body->RemoveSensor(removed);
    sim_->FreeRigidBody(other);
    RigidBody* fresh = AddBox(*sim_, {1, 1, 1}, 1.0f, {});
    Sensor* sensors[] = {body->AddSensor(), fresh->AddSensor()};
    sim_->Advance(kStep);
    for (const Sensor* sensor : sensors) {
        EXPECT_EQ(sensor->GetDetectedDepth(), 0.0f);
    }
}

// A force set at a point off the body's position also turns it.
TEST_F(FakeKit, RecordsImpulsesAndEachStepsForces) {
    // On step 0 the set force (0,0,3) and the controller's (1,0,0) add to (1,0,3). The torque is r
    // × F with r = (0,1,1) − (0,0,1) = (0,1,0), giving (3,0,0). The controller, added with 2, is
    // not called on step 1, so that step records only (0,0,3).
    RigidBody* body = AddBox(*sim_, {1, 1, 1}, 2.0f, {0, 0, 1});
    AddBox(*sim_, {1, 1, 1}, 2.0f, {5, 0, 0});  // without forces: not recorded
    body->ApplyImpulse({0, 4, 0}, {1, 0, 1});
    body->SetForce({0, 0, 3}, {0, 1, 1});
    RecordingController controller;
    controller.onCall = [](RigidBodyController& c) { c.SetControllerForce({1, 0, 0}); };
    body->AddController(controller, 2);
    sim_->Advance(kStep, 2);

    // The impulse is recorded once, with the point as given.
    ASSERT_EQ(fake_->Impulses().size(), 1u);
    EXPECT_EQ(fake_->Impulses()[0].body, body);
    EXPECT_EQ(fake_->Impulses()[0].impulse, (Vec3{0, 4, 0}));
    EXPECT_EQ(fake_->Impulses()[0].point, (Vec3{1, 0, 1}));
    ASSERT_EQ(fake_->Forces().size(), 2u);
    EXPECT_EQ(fake_->Forces()[0].force, (Vec3{1, 0, 3}));
    EXPECT_EQ(fake_->Forces()[0].torque, (Vec3{3, 0, 0}));
    EXPECT_EQ(fake_->Forces()[1].force, (Vec3{0, 0, 3}));
    EXPECT_EQ(fake_->Forces()[1].step, 1u);
    for (const auto& record : fake_->Forces()) {
        EXPECT_EQ(record.body, body);
    }
}

}  // namespace
