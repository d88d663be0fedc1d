// The real backend's dynamics: gravity, contacts, integration, ray sensing,
// and the conversions of sizes, axes and matrices on the way to Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/physics/KitTestSupport.h"

namespace {

using namespace kit_test;

std::unique_ptr<Simulator> MakeBullet(const Vec3& gravity) { return MakeSimulator(Backend::Bullet, gravity); }

void RunSteps(Simulator& sim, int steps) {
    for (int i = 0; i < steps; ++i) {
        sim.Advance(kStep);
    }
}

TEST(BulletDynamics, BoxDroppedOntoTheGroundSettlesOnIt) {
    auto sim = MakeBullet(kGravity);
    AddGround(*sim);
    RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 10});
    RunSteps(*sim, 1500);
    ExpectNear(box->GetPos(), {0, 0, 0.5f}, 0.02f);
    ExpectNear(box->GetVelocity(), {}, 0.01f);
    EXPECT_NEAR(box->GetRotationQ().w, 1.0f, 1e-3f);
}

TEST(BulletDynamics, ImpulsesMoveAndTurnTheBodyFromThen) {
    auto sim = MakeBullet({});
    RigidBody* body = AddBox(*sim, {1, 1, 1}, 4.0f, {0, 0, 0});
    body->SetInertiaTensor({2, 2, 2});
    body->ApplyImpulse({0, 0, 4}, {0, -1, 0});  // 1 unit/s up, -2 rad/s about x
    RunSteps(*sim, 75);
    ExpectNear(body->GetPos(), {0, 0, 0.5f}, 1e-3f);
    const Quat q = body->GetRotationQ();
    EXPECT_NEAR(q.x, std::sin(-0.5f), 1e-3f);
    EXPECT_NEAR(q.w, std::cos(-0.5f), 1e-3f);
}

TEST(BulletDynamics, ControllerForceActsForItsStepOnly) {
    auto sim = MakeBullet({});
    RigidBody* body = AddBox(*sim, {1, 1, 1}, 2.0f, {});
    RecordingController controller;
    controller.onCall = [&](RigidBodyController& c) {
        if (controller.calls == 1) {
            c.SetControllerForce({3, 0, 0});
        }
    };
    body->AddController(controller, 0);
    sim->Advance(kStep);
    const float afterPush = 1.5f * kStep;
    EXPECT_NEAR(body->GetVelocity().x, afterPush, 1e-6f);
    RunSteps(*sim, 10);
    EXPECT_NEAR(body->GetVelocity().x, afterPush, 1e-6f);
}

TEST(BulletDynamics, RigidParticleNeverRotates) {
    auto sim = MakeBullet(kGravity);
    AddGround(*sim);
    RigidBody* particle = AddBox(*sim, {1, 2, 0.5f}, 1.0f, {0, 0, 2}, true);
    const Quat tilt = Normalize(Quat{0.3f, 0.1f, 0, 1});
    particle->SetRotation(tilt);
    particle->ApplyImpulse({0, 3, 0}, {0.5f, 0, 2.5f});
    particle->SetTorque({5, 5, 5});
    RunSteps(*sim, 300);
    const Quat q = particle->GetRotationQ();
    EXPECT_NEAR(q.x, tilt.x, 1e-6f);
    EXPECT_NEAR(q.y, tilt.y, 1e-6f);
    EXPECT_NEAR(q.w, tilt.w, 1e-6f);
    EXPECT_LT(particle->GetPos().z, 1.0f);  // it did land
}

TEST(BulletDynamics, AnimatedBodyMovedByCodePushesARigidBody) {
    auto sim = MakeBullet(kGravity);
    AddGround(*sim);
    RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 0.5f});
    AnimatedBody* pusher = sim->CreateAnimatedBody();
    pusher->AddGeometry()->SetBoxSize(0.5f, 4.0f, 2.0f);
    pusher->UpdateBoundingInfo();
    for (int i = 0; i <= 200; ++i) {
        pusher->SetPos({-2.0f + 0.02f * static_cast<float>(i), 0, 1.05f});
        sim->Advance(kStep);
    }
    EXPECT_GT(box->GetPos().x, 1.5f);
    EXPECT_NEAR(pusher->GetPos().x, 2.0f, 1e-5f);
}

// Bullet would put a body resting on an immovable one to sleep; one with a
// controller must still fall when what held it up goes.
TEST(BulletDynamics, BodyWithAControllerNeverSleeps) {
    auto sim = MakeBullet(kGravity);
    RigidBody* ground = AddBox(*sim, {20, 20, 2}, 0.0f, {0, 0, -1});
    RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 0.5f});
    RecordingController controller;
    box->AddController(controller, 1);
    RunSteps(*sim, 600);
    ground->SetActive(false);
    RunSteps(*sim, 150);
    EXPECT_LT(box->GetPos().z, -3.0f);
    EXPECT_EQ(controller.calls, 750);
}

// Each way of taking away what a sleeping body rests on wakes it.
TEST(BulletDynamics, BodyFallsWhenWhatItRestsOnGoes) {
    enum class Way { SwitchedOff, Freed, Moved };
    for (const Way way : {Way::SwitchedOff, Way::Freed, Way::Moved}) {
        auto sim = MakeBullet(kGravity);
        RigidBody* ground = AddBox(*sim, {20, 20, 2}, 0.0f, {0, 0, -1});
        RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 0.5f});
        RunSteps(*sim, 600);
        switch (way) {
        case Way::SwitchedOff: ground->SetActive(false); break;
        case Way::Freed: sim->FreeRigidBody(ground); break;
        case Way::Moved: ground->SetPos({0, 0, -1000}); break;
        }
        RunSteps(*sim, 150);
        EXPECT_LT(box->GetPos().z, -3.0f) << static_cast<int>(way);
    }
}

// The first geometry's value names the material, also one set later.
TEST(BulletDynamics, MaterialsSetHowBodiesSlide) {
    const struct {
        const char* name;
        Material box;
        bool setBeforeBodies;
        float minX, maxX;  // after sliding off at 5 units/s for 1 s
    } cases[] = {
        {"no friction", {0.0f, 0.0f}, true, 4.9f, 5.1f},
        {"full friction", {1.0f, 0.0f}, true, 0.0f, 2.0f},
        {"set later", {0.0f, 0.0f}, false, 4.9f, 5.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = MakeBullet(kGravity);
        const Material ground{1.0f, 0.0f};
        if (c.setBeforeBodies) {
            sim->SetMaterial(1, ground);
            sim->SetMaterial(2, c.box);
        }
        AnimatedBody* floor = AddGround(*sim);
        RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 0.5f});
        floor->GetGeometries()[0]->SetUserData(1);
        box->GetGeometries()[0]->SetUserData(2);
        floor->UpdateBoundingInfo();
        box->UpdateBoundingInfo();
        if (!c.setBeforeBodies) {
            sim->SetMaterial(2, c.box);
            sim->SetMaterial(1, ground);
        }
        box->SetVelocity({5, 0, 0});
        RunSteps(*sim, 150);
        EXPECT_GE(box->GetPos().x, c.minX);
        EXPECT_LE(box->GetPos().x, c.maxX);
    }
}

TEST(BulletDynamics, BouncyMaterialsBounce) {
    auto sim = MakeBullet(kGravity);
    sim->SetMaterial(3, {0.5f, 0.9f});
    AnimatedBody* ground = AddGround(*sim);
    RigidBody* box = AddBox(*sim, {1, 1, 1}, 1.0f, {0, 0, 3});
    for (Body* body : {static_cast<Body*>(ground), static_cast<Body*>(box)}) {
        body->GetGeometries()[0]->SetUserData(3);
        body->UpdateBoundingInfo();
    }
    float lowest = 3.0f;
    float highestAfterLanding = 0.0f;
    for (int i = 0; i < 300; ++i) {
        sim->Advance(kStep);
        lowest = std::min(lowest, box->GetPos().z);
        if (lowest < 0.6f) {
            highestAfterLanding = std::max(highestAfterLanding, box->GetPos().z);
        }
    }
    EXPECT_GT(highestAfterLanding, 1.5f);
}

// Pushed down a step's bound every step for 0.4 s, a body falls some 40
// units a step, twenty times the ground's depth, and still meets the
// ground: a box at its body's position, and a box below it as a car's is.
TEST(BulletDynamics, BodiesOfAnySpeedMeetTheGround) {
    auto sim = MakeBullet(kGravity);
    AddGround(*sim);
    Transform below;
    below.pos = {0, 0, -0.5f};
    const Transform places[] = {{}, below};
    std::vector<RigidBody*> bodies;
    for (const Transform& place : places) {
        RigidBody* body = sim->CreateRigidBody();
        Geometry* box = body->AddGeometry();
        box->SetBoxSize(2, 4, 1);
        box->SetTransform(place);
        body->UpdateBoundingInfo();
        body->SetMass(40.0f);
        body->SetInertiaTensor(BoxInertiaTensor({4, 2, 1}, 40.0f));
        body->SetPos({20.0f * static_cast<float>(bodies.size()), 0, 5000});
        bodies.push_back(body);
    }
    for (int step = 0; step < 600; ++step) {
        for (RigidBody* body : bodies) {
            if (step < 60) {
                body->ApplyImpulse({0, 0, -1e6f}, body->GetPos());
            }
        }
        sim->Advance(kStep);
        for (RigidBody* body : bodies) {
            ASSERT_GT(body->GetPos().z, -1.0f) << "step " << step << ", speed " << Length(body->GetVelocity());
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_NEAR(bodies[i]->GetPos().z, 0.5f - places[i].pos.z, 0.05f) << "resting on the ground";
    }
}

TEST(BulletDynamics, BodyGivenMassAfterBeingMasslessFalls) {
    auto sim = MakeBullet(kGravity);
    RigidBody* body = AddBox(*sim, {1, 1, 1}, 0.0f, {0, 0, 5});
    RunSteps(*sim, 30);
    EXPECT_FLOAT_EQ(body->GetPos().z, 5.0f);
    body->SetMass(1.0f);
    RunSteps(*sim, 30);
    EXPECT_LT(body->GetPos().z, 4.9f);
}

// Bullet finds a ray's hit on a curved face to within a few thousandths.
constexpr float kRayTolerance = 0.01f;

// Sizes, axes and local and body transforms, probed by a line straight down
// at (x, y) from z = 10: the height of the top face hit, or no hit.
TEST(BulletDynamics, GeometriesTakeTheKitsSizesAxesAndTransforms) {
    const float h = std::sqrt(0.5f);
    const Quat aboutX{h, 0, 0, h};
    Transform raised;
    raised.pos = {0, 0, 5};
    Transform turned;
    turned.rot = ToMatrix(aboutX);
    const struct {
        const char* name;
        bool cylinder;
        Vec3 size;  // box extents, or (diameter, height, unused)
        Transform local;
        Quat bodyRotation;
        float x, y;
        std::optional<float> top;
    } cases[] = {
        {"box full extents", false, {2, 4, 6}, {}, {}, 0.0f, 0.0f, 3.0f},
        {"box x extent", false, {2, 4, 6}, {}, {}, 0.9f, 0.0f, 3.0f},
        {"box past x", false, {2, 4, 6}, {}, {}, 1.1f, 0.0f, std::nullopt},
        {"box y extent", false, {2, 4, 6}, {}, {}, 0.0f, 1.9f, 3.0f},
        {"box past y", false, {2, 4, 6}, {}, {}, 0.0f, 2.1f, std::nullopt},
        {"box local offset", false, {2, 2, 2}, raised, {}, 0.0f, 0.0f, 6.0f},
        {"box local turn", false, {2, 4, 6}, turned, {}, 0.0f, 2.9f, 2.0f},
        {"box body turn", false, {2, 4, 6}, {}, aboutX, 0.0f, 2.9f, 2.0f},
        {"cylinder lies along y", true, {2, 4, 0}, {}, {}, 0.0f, 1.9f, 1.0f},
        {"cylinder ends", true, {2, 4, 0}, {}, {}, 0.0f, 2.1f, std::nullopt},
        {"cylinder round", true, {2, 4, 0}, {}, {}, 0.6f, 0.0f, 0.8f},
        {"cylinder past radius", true, {2, 4, 0}, {}, {}, 1.1f, 0.0f, std::nullopt},
        {"cylinder turned upright", true, {2, 4, 0}, {}, aboutX, 0.0f, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = MakeBullet({});
        AnimatedBody* target = sim->CreateAnimatedBody();
        Geometry* geometry = target->AddGeometry();
        if (c.cylinder) {
            geometry->SetCylinder(c.size.x, c.size.y);
        } else {
            geometry->SetBoxSize(c.size);
        }
        geometry->SetTransform(c.local);
        target->UpdateBoundingInfo();
        target->SetRotation(c.bodyRotation);
        RigidBody* probe = sim->CreateRigidBody();
        probe->SetMass(0.0f);
        probe->SetPos({c.x, c.y, 10});
        Sensor* sensor = probe->AddSensor();
        sensor->SetLineSensor({}, {0, 0, -20});
        sim->Advance(kStep);
        if (c.top) {
            EXPECT_NEAR(sensor->GetDetectedDepth(), 10.0f + *c.top, kRayTolerance);
            ExpectNear(sensor->GetDetectedContactPoint(), {c.x, c.y, *c.top}, kRayTolerance);
        } else {
            EXPECT_LE(sensor->GetDetectedDepth(), 0.0f);
        }
    }
}

// The sensor starts inside its own body's box and passes through it.
TEST(BulletDynamics, BodyNeverSensesItself) {
    auto sim = MakeBullet({});
    RigidBody* body = AddBox(*sim, {2, 2, 2}, 1.0f, {0, 0, 50});
    Sensor* sensor = body->AddSensor();
    sensor->SetLineSensor({0, 0, 0.5f}, {0, 0, -3});
    sim->Advance(kStep);
    EXPECT_LE(sensor->GetDetectedDepth(), 0.0f);
}

// A car's wheels sense a ground far larger than the car, to the millimetre.
TEST(BulletDynamics, SensorsMeasureALargeGroundExactly) {
    auto sim = MakeBullet({});
    AnimatedBody* ground = sim->CreateAnimatedBody();
    ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
    ground->UpdateBoundingInfo();
    ground->SetPos({0.0f, 0.0f, -1.0f});
    RigidBody* body = AddBox(*sim, {2, 4, 1}, 1.0f, {0, 0, 1.4f});
    for (const float x : {-1.0f, 0.0f, 1.0f, 37.5f}) {
        body->SetPos({x, 3.0f, 1.4f});
        Sensor* sensor = body->AddSensor();
        sensor->SetLineSensor({0.5f, -1.5f, 0.0f}, {0, 0, -1.5f});
        sim->Advance(kStep);
        EXPECT_NEAR(sensor->GetDetectedDepth(), 0.1f, 1e-3f) << x;
        EXPECT_NEAR(sensor->GetDetectedContactPoint().z, 0.0f, 1e-3f) << x;
        body->RemoveSensor(sensor);
    }
}

// Where two ground slabs meet, a line sees the flat ground of either, not
// the rounding Bullet keeps along a box's edges: a wheel driving fast across
// the seam takes no push forward and up from its spring and damper.
TEST(BulletDynamics, SensorsSeeFlatGroundWhereTwoSlabsMeet) {
    auto sim = MakeBullet({});
    for (const float y : {-100.0f, 100.0f}) {
        AnimatedBody* slab = sim->CreateAnimatedBody();
        slab->AddGeometry()->SetBoxSize(200.0f, 200.0f, 2.0f);
        slab->UpdateBoundingInfo();
        slab->SetPos({0.0f, y, -1.0f});
    }
    RigidBody* body = AddBox(*sim, {2, 4, 1}, 1.0f, {0, 0, 1.4f});
    Sensor* sensor = body->AddSensor();
    sensor->SetLineSensor({0.5f, -1.5f, 0.0f}, {0, 0, -1.5f});
    for (const float y : {-0.03f, -0.01f, 0.0f, 0.005f, 0.02f, 0.039f}) {
        body->SetPos({3.0f, y + 1.5f, 1.4f});
        sim->Advance(kStep);
        ExpectNear(sensor->GetDetectedNormal(), {0, 0, 1}, 1e-4f);
        EXPECT_NEAR(sensor->GetDetectedDepth(), 0.1f, 1e-3f) << y;
    }
}

}  // namespace
