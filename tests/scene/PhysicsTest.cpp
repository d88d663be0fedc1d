/*
 * Tests for the physics service, `CPPhysics`, which turns game objects' attachments into bodies
 * and geometries of a physics kit. Each service makes its simulator only when first needed, from a
 * factory the fixture supplies. That factory wraps the Bullet backend in a recorder that notes
 * which bodies get freed. The tests cover the fixed-step loop driven by `DeltaTime`, the choice of
 * body kind by mass, and the parking and delayed freeing of released bodies. They also cover the
 * height grid, teardown, and how a `CPPhysicData`'s shape records become kit geometries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PRefObject.h"
#include "core/Settings.h"
#include "platform/physics/AnimatedBody.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/RecordingDynamics.h"
#include "platform/physics/Simulator.h"
#include "scene/PGameObject.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"
#include "scene/WorldBounds.h"

namespace {

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

// Every service made here reports the bodies it frees to `bodies`, so `WasFreed` can ask about a
// body pointer after the kit has let it go.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest()
        : physics(new CPPhysics([this] {
              return std::make_unique<kit_test::RecordingDynamics>(&bodies, std::make_unique<kit::BulletDynamics>());
          })) {}
    // `DeltaTime` and the settings are process-wide, so they are put back for the next test. The
    // fixture's objects are dropped before the service, and garbage is then collected so that
    // nothing outlives the test.
    ~PhysicsTest() override {
        DeltaTime = 0.0f;
        ResetSettings();
        objects.clear();
        physics = nullptr;
        CollectGarbage();
    }

    // An object whose attachment has a 2 x 4 x 6 box body shape of the mass
    // and one box geometry of those sizes.
    CPRefPtr<CPGameObject> Crate(float mass, const D3DXVECTOR3& position = {0, 0, 10}) {
        CPRefPtr<CPGameObject> object(new CPGameObject("crate"));
        CPRefPtr<CPPhysicData> data(new CPPhysicData(object.Get()));
        data->SetBoxMass(4, 2, 6, mass);
        data->AddBoxGeometry(D3DXVECTOR3(0, 0, 0), D3DXQUATERNION(0, 0, 0, 1), 2, 4, 6, mass);
        object->SetPhysicData(data);
        object->SetPosition(position);
        // The fixture holds a reference to every crate, so a crate lives until the fixture is
        // destroyed even if the test lets go of it.
        objects.push_back(object);
        return object;
    }

    // Passes of the service with the given frame time; the steps of each.
    std::vector<uint64_t> Run(float frame, int passes) {
        DeltaTime = frame;
        std::vector<uint64_t> steps;
        for (int i = 0; i < passes; ++i) {
            // `GetSimulator` is called only when a simulator already exists, because calling it
            // makes one. So a pass before any simulator exists counts zero steps and leaves none
            // behind.
            const uint64_t before = physics->HasSimulator() ? physics->GetSimulator().GetStepCount() : 0;
            physics->Update();
            steps.push_back((physics->HasSimulator() ? physics->GetSimulator().GetStepCount() : 0) - before);
        }
        return steps;
    }

    bool WasFreed(const kit::Body* body) const { return bodies.WasFreed(body); }

    kit_test::BodyLog bodies;
    CPRefPtr<CPPhysics> physics;
    std::vector<CPRefPtr<CPGameObject>> objects;
};

// `total` is the sum of steps over all passes, and `mostInAPass` is the largest count in any
// single pass.
struct StepCase {
    std::string name;
    float frame;
    int passes;
    uint64_t total;
    uint64_t mostInAPass;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class PhysicsStepTest : public PhysicsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsStepTest, StepsAFixed150thAtTwiceTheFrameTime) {
    const StepCase& c = GetParam();
    const std::vector<uint64_t> steps = Run(c.frame, c.passes);
    uint64_t total = 0;
    for (const uint64_t n : steps) {
        total += n;
    }
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), c.mostInAPass);
    // Whatever time is left over after the steps is carried to the next pass, and it stays below
    // one step.
    EXPECT_LT(physics->GetAccumulator(), CPPhysics::kStep);
}

// For the long frame, 0.2 s is capped to 0.05 s and doubled to 0.1 s, which is 15 steps of 1/150 s
// per pass. For the short frames, 2 × 0.0101 s is 3.03 steps per pass, so 10 passes give 30 steps,
// with the 0.3 step left over never completing a further one. Zero and negative frames give no
// steps at all.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsStepTest,
    // 32-bit floats leave the first capped pass a hair short of its 15th step.
    ::testing::Values(StepCase{"ALongFrameIsCappedAtATwentiethOfASecond", 0.2f, 10, 149, 15},
                      StepCase{"ShortFramesCarryTheirRemainder", 0.0101f, 10, 30, 3},
                      StepCase{"NoTimeNoSteps", 0.0f, 3, 0, 0}, StepCase{"NegativeTimeNoSteps", -1.0f, 3, 0, 0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, APassWithoutTimeChangesNothing) {
    const CPRefPtr<CPGameObject> crate = Crate(1);
    crate->GetPhysicData()->Activate(1);
    crate->GetPhysicData()->ReleaseBody();
    // Passes with no time neither step nor advance the release queue, so the released body stays
    // pending.
    Run(0.0f, 5);
    EXPECT_EQ(physics->GetPendingReleaseCount(), 1u);
    EXPECT_EQ(physics->GetAccumulator(), 0.0f);
}

TEST_F(PhysicsTest, AReleasedBodyIsParkedOffForTwoPassesAndFreedInTheThird) {
    const CPRefPtr<CPGameObject> crate = Crate(1);
    CPPhysicData& data = *crate->GetPhysicData();
    data.Activate(1);
    const kit::RigidBody* const body = data.GetRigidBody();
    ASSERT_NE(body, nullptr);
    // Releasing the body switches it off and parks it at depth -1000. It also clears the
    // back-pointer to its owner and detaches it from the data. The body is not freed yet.
    data.ReleaseBody();
    EXPECT_FALSE(data.HasBody());
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(body->GetPos(), (kit::Vec3{0, 0, -1000}));
    EXPECT_EQ(body->GetUserData(), nullptr);
    Run(0.02f, 2);
    EXPECT_FALSE(WasFreed(body));
    EXPECT_EQ(body->GetPos().z, -1000.0f) << "switched off, so it does not fall";
    // The body is freed only in the third pass that has time.
    Run(0.02f, 1);
    EXPECT_TRUE(WasFreed(body));
    EXPECT_EQ(physics->GetPendingReleaseCount(), 0u);
}

TEST_F(PhysicsTest, ParkingDepthsStepDownAndWrapAfterAHundredThousand) {
    const auto parkNext = [&] {
        const CPRefPtr<CPGameObject> crate = Crate(-1);
        crate->GetPhysicData()->Activate(1);
        const kit::AnimatedBody* const body = crate->GetPhysicData()->GetAnimatedBody();
        crate->GetPhysicData()->ReleaseBody();
        return body->GetPos().z;
    };
    // Each release parks its body 500 units deeper than the one before.
    EXPECT_EQ(parkNext(), -1000.0f);
    EXPECT_EQ(parkNext(), -1500.0f);
    CPPhysicData bodiless(nullptr);
    for (int i = 0; i < 196; ++i) {
        // Data without a body adds nothing to the pending queue but still uses up a depth. After 2
        // + 196 = 198 releases, the next depth is -1000 - 198 × 500 = -100000. The one after that
        // wraps back to -1000.
        physics->QueueBodyRelease(bodiless);  // the depth moves on all the same
    }
    EXPECT_EQ(physics->GetPendingReleaseCount(), 2u);
    EXPECT_EQ(parkNext(), -100000.0f);
    EXPECT_EQ(parkNext(), -1000.0f);
}

struct BodyCase {
    std::string name;
    float mass;
    bool particle;
    kit::BodyKind kind;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class PhysicsBodyTest : public PhysicsTest, public ::testing::WithParamInterface<BodyCase> {};

// A negative mass gives an animated body whatever the particle flag says. A zero or positive mass
// gives a rigid body, and a rigid one becomes a particle body when the flag is set.
TEST_P(PhysicsBodyTest, TheMassChoosesTheBodyAndItsGeometriesFollowTheShapes) {
    const BodyCase& c = GetParam();
    const CPRefPtr<CPGameObject> object = Crate(c.mass, {1, 2, 3});
    CPPhysicData& data = *object->GetPhysicData();
    data.SetParticle(c.particle);
    data.AddCylinderGeometry(D3DXVECTOR3(5, 6, 7), D3DXQUATERNION(0, 0, 0.6f, 0.8f), 1.5f, 3, 0);
    // The last argument becomes the user data of each geometry of the body (3 below).
    physics->AddObject(object, true, 3);

    const kit::Body* const body =
        data.GetAnimatedBody() != nullptr ? static_cast<const kit::Body*>(data.GetAnimatedBody()) : data.GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetKind(), c.kind);
    EXPECT_EQ(body->GetUserData(), object.Get());
    ASSERT_EQ(body->GetGeometries().size(), 2u);
    const kit::Geometry& box = *body->GetGeometries()[0];
    EXPECT_EQ(data.GetGeometries()[0].geometry, &box);
    // The crate's box was added as 2, 4, 6, and the kit holds it as 2, 6, 4, with the second and
    // third sizes swapped.
    EXPECT_EQ(box.GetBoxSize(), (kit::Vec3{2, 6, 4}));
    EXPECT_EQ(box.GetUserData(), 3u);
    const kit::Geometry& cylinder = *body->GetGeometries()[1];
    EXPECT_EQ(cylinder.GetKind(), kit::Geometry::Kind::Cylinder);
    EXPECT_EQ(cylinder.GetCylinderDiameter(), 1.5f);
    EXPECT_EQ(cylinder.GetCylinderHeight(), 3.0f);
    EXPECT_EQ(cylinder.GetTransform().pos, (kit::Vec3{5, 6, 7}));
    const kit::Quat turned = kit::ToQuat(cylinder.GetTransform().rot);
    // The cylinder was given a z of 0.6 and a w of 0.8, so z × w is 0.48. The kit's rotation gives
    // -0.48.
    EXPECT_NEAR(turned.z * turned.w, -0.48f, 1e-5f) << "the conjugate of the quaternion";
    const bool animated = c.kind == kit::BodyKind::Animated;
    // A rigid body is placed when it is configured.
    EXPECT_EQ(body->GetPos(), (animated ? kit::Vec3{1, 2, 3} : kit::Vec3{}));
    // A rigid body leaves its data active, while an animated one does not.
    EXPECT_EQ(data.IsActive(), !animated);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsBodyTest,
    ::testing::Values(BodyCase{"NegativeMassIsAnimated", -1, false, kit::BodyKind::Animated},
                      BodyCase{"NegativeMassIsAnimatedEvenAsAParticle", -1, true, kit::BodyKind::Animated},
                      BodyCase{"ZeroMassIsRigid", 0, false, kit::BodyKind::Rigid},
                      BodyCase{"PositiveMassIsRigid", 5, false, kit::BodyKind::Rigid},
                      BodyCase{"AParticleIsARigidParticle", 5, true, kit::BodyKind::Particle}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, DampingOfCreationIsReplacedWhenTheBodyIsConfigured) {
    const CPRefPtr<CPGameObject> object = Crate(2);
    CPPhysicData& data = *object->GetPhysicData();
    physics->AddObject(object, false, 1);
    ASSERT_NE(data.GetRigidBody(), nullptr);
    // These are the damping values set at creation. Calling `CreateBody` again on the same data
    // replaces them.
    EXPECT_EQ(data.GetRigidBody()->GetLinearDamping(), 0.01f);
    EXPECT_EQ(data.GetRigidBody()->GetAngularDamping(), 0.005f);
    data.CreateBody();
    EXPECT_EQ(data.GetRigidBody()->GetLinearDamping(), 0.005f);
    EXPECT_EQ(data.GetRigidBody()->GetAngularDamping(), 0.0125f);
}

TEST_F(PhysicsTest, AddingOrActivatingTwiceMakesNoSecondBody) {
    const CPRefPtr<CPGameObject> object = Crate(2);
    CPPhysicData& data = *object->GetPhysicData();
    data.Activate(1);
    const kit::RigidBody* const body = data.GetRigidBody();
    // Neither a second `Activate` nor `AddObject` replaces the body, so the user data of 1 from
    // the first activation stays.
    data.Activate(2);
    physics->AddObject(object, true, 2);
    EXPECT_EQ(data.GetRigidBody(), body);
    EXPECT_EQ(body->GetGeometries()[0]->GetUserData(), 1u);
}

TEST_F(PhysicsTest, ActiveObjectsFollowTheirRigidBodiesUntilDeactivated) {
    const CPRefPtr<CPGameObject> falling = Crate(1, {0, 0, 50});
    const CPRefPtr<CPGameObject> resting = Crate(1, {20, 0, 50});
    for (const auto& object : {falling, resting}) {
        object->GetPhysicData()->Activate(1);
        physics->ActivateObject(object);
    }
    // Activating an object a second time is harmless. Deactivating one switches off both its body
    // and its data.
    physics->ActivateObject(falling);
    physics->DeactivateObject(resting);
    EXPECT_FALSE(resting->GetPhysicData()->GetRigidBody()->IsActive());
    EXPECT_FALSE(resting->GetPhysicData()->IsActive());
    EXPECT_TRUE(physics->IsActiveObject(*falling));

    // Ten passes of 0.05 s step 1 s of simulated time in all. The active object follows its
    // falling body, both in position and in the z translation of its world matrix.
    Run(0.05f, 10);
    EXPECT_LT(falling->GetPosition().z, 48.0f);
    EXPECT_FLOAT_EQ(falling->GetWorldMatrix()._43, falling->GetPosition().z);
    EXPECT_EQ(resting->GetPosition().z, 50.0f);

    falling->GetPhysicData()->ReleaseBody();
    Run(0.05f, 1);  // still active, with nothing to follow
    EXPECT_LT(falling->GetPosition().z, 48.0f);
}

TEST_F(PhysicsTest, MovingAnObjectMovesItsBodyAndTurnsTheAnimatedOneFirst) {
    const CPRefPtr<CPGameObject> wall = Crate(-1);
    wall->GetPhysicData()->Activate(1);
    // This is a quarter turn about z.
    const D3DXQUATERNION quarter(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    wall->SetPosition(D3DXVECTOR3(4, 5, 6));
    wall->SetRotation(quarter);
    const kit::AnimatedBody& body = *wall->GetPhysicData()->GetAnimatedBody();
    // An animated body takes on the object's new position and rotation as soon as they are set.
    EXPECT_EQ(body.GetPos(), (kit::Vec3{4, 5, 6}));
    EXPECT_NEAR(body.GetRotationQ().z, quarter.z, 1e-6f);
    EXPECT_EQ(wall->GetPhysicData()->GetRigidBody(), nullptr);
}

struct InertiaCase {
    std::string name;
    int32_t weightDiv;
    float mass;
    float enteredMass;
    kit::Vec3 inertia;
};

void PrintTo(const InertiaCase& c, std::ostream* out) { *out << c.name; }

class PhysicsInertiaTest : public PhysicsTest, public ::testing::WithParamInterface<InertiaCase> {};

TEST_P(PhysicsInertiaTest, MassAndInertiaOfTheBodyShape) {
    const InertiaCase& c = GetParam();
    // The mass in the body record is divided by `weight_div` unless that is 0.
    g_Settings.weight_div = c.weightDiv;
    const CPRefPtr<CPGameObject> object(new CPGameObject("shape"));
    objects.push_back(object);
    CPRefPtr<CPPhysicData> data(new CPPhysicData(object.Get()));
    object->SetPhysicData(data);
    MeshCollisionRecord record;
    record.size[0] = 1;
    record.size[1] = 2;
    record.size[2] = 3;
    record.mass = c.mass;
    data->SetBodyRecord(record);
    EXPECT_FLOAT_EQ(data->GetBodyShape().mass, c.enteredMass);
    // The record's sizes 1, 2, 3 come out in the body shape with the first two swapped.
    EXPECT_EQ(data->GetBodyShape().size[0], 2.0f);
    EXPECT_EQ(data->GetBodyShape().size[1], 1.0f);
    data->Activate(1);
    const kit::RigidBody& body = *data->GetRigidBody();
    EXPECT_FLOAT_EQ(body.GetMass(), c.enteredMass);
    EXPECT_FLOAT_EQ(body.GetInertiaTensor().x, c.inertia.x);
    EXPECT_FLOAT_EQ(body.GetInertiaTensor().y, c.inertia.y);
    EXPECT_FLOAT_EQ(body.GetInertiaTensor().z, c.inertia.z);
}

// With the largest side of 3, the tensor is 6 × mass on every axis: mass 2 gives 12, 30 / 10 = 3
// gives 18, and an undivided 30 gives 180. A zero mass leaves the kit's tensor of 1s.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsInertiaTest,
    // A box of largest side 3: 2 * 9 * m / 3 on each axis.
    ::testing::Values(InertiaCase{"BoxByItsLargestSide", 1, 2, 2, {12, 12, 12}},
                      InertiaCase{"MassDividedByTheSetting", 10, 30, 3, {18, 18, 18}},
                      InertiaCase{"ASettingOfZeroDividesNothing", 0, 30, 30, {180, 180, 180}},
                      InertiaCase{"ZeroMassSetsNoTensor", 1, 0, 0, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<InertiaCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, ShapeRecordsOfAMeshBecomeGeometries) {
    CPPhysicData data(nullptr);
    MeshCollisionRecord box;
    box.kind = MeshCollisionRecord::KindBox;
    box.size[0] = 1;
    box.size[1] = 4;
    box.size[2] = 3;
    box.position = D3DXVECTOR3(1, 2, 3);
    box.rotation = D3DXQUATERNION(0.6f, 0, 0, 0.8f);
    MeshCollisionRecord cylinder = box;
    cylinder.kind = MeshCollisionRecord::KindCylinder;
    cylinder.diameter = 2;
    MeshCollisionRecord unknown = box;
    // Kind 7 is neither a box nor a cylinder, so this record adds no geometry.
    unknown.kind = 7;
    for (const MeshCollisionRecord& record : {box, cylinder, unknown}) {
        data.AddShapeRecord(record);
    }
    ASSERT_EQ(data.GetGeometries().size(), 2u);
    const CollisionGeometry& b = data.GetGeometries()[0];
    // The box record's size[1] of 4 lifts it by 2, from z 3 to 5. Its rotation is kept as it is.
    EXPECT_EQ(b.position, D3DXVECTOR3(1, 2, 5)) << "raised by half its height";
    EXPECT_EQ(b.rotation, box.rotation);
    const CollisionGeometry& c = data.GetGeometries()[1];
    EXPECT_EQ(c.position, D3DXVECTOR3(1, 2, 3));
    // A cylinder keeps its position, but its rotation is conjugated.
    EXPECT_EQ(c.rotation, D3DXQUATERNION(-0.6f, 0, 0, 0.8f));
    EXPECT_EQ(c.diameter, 2.0f);
    EXPECT_EQ(c.size[0], 5.0f);
    EXPECT_EQ(c.size[1], 4.0f);
    EXPECT_EQ(c.size[2], 5.0f);

    data.Activate(1);  // no owner, so no body
    CPPhysicData copy(nullptr);
    // Copying takes the shape records but not their kit geometries.
    copy.CopyShapeFrom(data);
    ASSERT_EQ(copy.GetGeometries().size(), 2u);
    EXPECT_EQ(copy.GetGeometries()[1].rotation, c.rotation);
    EXPECT_EQ(copy.GetGeometries()[1].geometry, nullptr);
}

TEST_F(PhysicsTest, StoredMotionIsAppliedEveryStepOnlyWhileFlagged) {
    // The old service is dropped and collected before a replacement backed by the fake dynamics is
    // made.
    physics = nullptr;
    CollectGarbage();
    physics = new CPPhysics([] { return std::make_unique<kit::FakeDynamics>(); });
    const CPRefPtr<CPGameObject> object = Crate(1);
    CPPhysicData& data = *object->GetPhysicData();
    data.SetControllerFlag(true);
    data.SetStoredMotion(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 2, 3));
    data.Activate(1);
    ASSERT_NE(data.GetController(), nullptr);
    // With only the controller flag set, the stored velocity is not applied.
    Run(0.01f, 1);
    EXPECT_EQ(data.GetRigidBody()->GetVelocity(), (kit::Vec3{}));
    // Once the motion flag is set, the next step gives the body the stored velocity (1, 2, 3).
    data.SetMotionFlag(true);
    Run(0.01f, 1);
    EXPECT_EQ(data.GetRigidBody()->GetVelocity(), (kit::Vec3{1, 2, 3}));
}

TEST_F(PhysicsTest, TeardownLeavesNoHandleBehindAndALaterUseStartsAfresh) {
    const CPRefPtr<CPGameObject> object = Crate(1);
    CPPhysicData& data = *object->GetPhysicData();
    data.Activate(1);
    physics->ActivateObject(object);
    physics->BuildGrid(D3DXVECTOR2(0, 0), 2, 2);
    // `End` removes the simulator and every body and geometry handle, clears the active objects,
    // and marks the service killed.
    physics->End();
    EXPECT_FALSE(physics->HasSimulator());
    EXPECT_FALSE(data.HasBody());
    EXPECT_EQ(data.GetGeometries()[0].geometry, nullptr);
    EXPECT_FALSE(physics->IsActiveObject(*object));
    EXPECT_TRUE(physics->IsKilled());
    object->SetPosition(D3DXVECTOR3(1, 1, 1));  // no body to move

    // Activating after `End` makes a new simulator and a new body.
    data.Activate(1);
    EXPECT_TRUE(physics->HasSimulator());
    EXPECT_NE(data.GetRigidBody(), nullptr);
}

// What a level handed the service (its ground above all) is let go at
// teardown, whether or not anything ever made a simulator.
class PhysicsTeardownTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsTeardownTest, LetsGoOfWhatTheLevelHandedIt) {
    const CPRefPtr<CPRenderObject> ground(new CPRenderObject(nullptr));
    physics->AddStaticRenderObject(ground);
    const CPRefPtr<CPGameObject> object = Crate(1);
    physics->ActivateObject(object);
    physics->BuildGrid(D3DXVECTOR2(0, 0), 2, 2);
    physics->SetCellHeight(1, 1, 5.0f);
    physics->SetWorldBounds(WorldBounds(100.0f, 100.0f, 2.0f));
    // With the parameter set, a simulator is made before teardown, which covers both paths.
    if (GetParam()) {
        physics->GetSimulator();
    }
    physics->Teardown();
    // After teardown, the ground render object is referenced only by this test.
    EXPECT_EQ(ground->GetRefCount(), 1);
    // The service no longer holds the object.
    EXPECT_EQ(object->GetRefCount(), 2) << "the test's and the fixture's";
    EXPECT_FALSE(physics->IsActiveObject(*object));
    EXPECT_EQ(physics->GetGridCell(D3DXVECTOR2(1, 1)).height, 0.0f);
    EXPECT_FALSE(physics->GetWorldBounds().HasGround());
}

INSTANTIATE_TEST_SUITE_P(Simulators, PhysicsTeardownTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithASimulator" : "WithoutASimulator");
                         });

TEST_F(PhysicsTest, AnAttachmentDeletedWithItsBodyHandsItBack) {
    CPRefPtr<CPGameObject> object = Crate(1);
    object->GetPhysicData()->SetControllerFlag(true);
    object->GetPhysicData()->Activate(1);
    const kit::RigidBody* const body = object->GetPhysicData()->GetRigidBody();
    // Once every reference is dropped, collecting garbage deletes the object. Its data then queues
    // the body for release and switches it off.
    objects.clear();
    object = nullptr;
    CollectGarbage();
    EXPECT_EQ(physics->GetPendingReleaseCount(), 1u);
    EXPECT_FALSE(body->IsActive());
    // Three passes with time free the body, as with an explicit release, even though the
    // controller's owner is gone.
    Run(0.05f, 3);  // steps with the controller's owner gone
    EXPECT_TRUE(WasFreed(body));
}

struct GridCase {
    std::string name;
    D3DXVECTOR3 point;
    D3DXVECTOR2 coords;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class PhysicsGridTest : public PhysicsTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(PhysicsGridTest, CoordinatesAreClampedToTheGrid) {
    // The grid starts at (-30, 12) and has 10 columns and 4 rows. Its cells are six units wide, as
    // the Inside point assumes.
    physics->BuildGrid(D3DXVECTOR2(-30, 12), 10, 4);
    physics->SetCellHeight(9, 3, 7.5f);
    const D3DXVECTOR2 coords = physics->GetGridCoords(GetParam().point);
    EXPECT_EQ(coords.x, GetParam().coords.x);
    EXPECT_EQ(coords.y, GetParam().coords.y);
    // Only cell (9, 3) was given a height, so every other clamped cell reads 0.
    EXPECT_EQ(physics->GetGridCell(coords).height, coords == D3DXVECTOR2(9, 3) ? 7.5f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsGridTest,
    ::testing::Values(GridCase{"Inside", {-30 + 6 * 4.5f, 12 + 6 * 2.9f, 0}, {4, 2}},
                      GridCase{"LeftAndBelow", {-100, -5, 0}, {0, 0}},
                      GridCase{"JustLeftTruncatesToZero", {-33, 11, 0}, {0, 0}},
                      GridCase{"BeyondTheLastColumnAndRow", {1000, 1000, 0}, {9, 3}},
                      GridCase{"FarBeyond", {3e38f, -3e38f, 0}, {9, 0}},
                      GridCase{"NotANumber", {std::nanf(""), 13, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, WithoutAGridEveryCellIsFlat) {
    const D3DXVECTOR2 coords = physics->GetGridCoords(D3DXVECTOR3(50, 50, 0));
    EXPECT_EQ(coords, D3DXVECTOR2(0, 0));
    EXPECT_EQ(physics->GetGridCell(coords).height, 0.0f);
    // Without a grid, even a far out-of-range cell reads as flat.
    EXPECT_EQ(physics->GetGridCell(D3DXVECTOR2(-4, 1e30f)).height, 0.0f);
}

TEST_F(PhysicsTest, TheServiceIsALevelTaskPublishedWhileItLives) {
    // The service is the one `GetPhysics` returns for as long as it lives.
    EXPECT_EQ(GetPhysics(), physics.Get());
    EXPECT_STREQ(physics->GetTypeName(), "CPPhysics");
    EXPECT_EQ(physics->GetKind(), CPTask::KindLevel);
    EXPECT_EQ(physics->GetOrderKey(), CPTask::kDefaultOrderKey);
    EXPECT_FALSE(physics->HasSimulator()) << "made when first needed";
    // Once the last reference is gone and garbage is collected, `GetPhysics` returns null again.
    physics = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetPhysics(), nullptr);
}

}  // namespace
