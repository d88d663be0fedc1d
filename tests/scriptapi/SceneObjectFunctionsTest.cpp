/*
 * Tests the scene-object script functions by running Lua probes against a fixture with two boxes:
 * a root at the origin and a child 100 units along x. Results are read back both as probe text and
 * as C++ state on the objects. Each test adds what it needs on top of the fixture: a rigid body
 * from the fake physics kit, a level with a path camera, or a script owner. The destructor drops
 * the level, physic data and references before CollectGarbage runs. CrossInterfaceRayTest adds a
 * script manager and an owner script for screen picks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/PScriptHandles.h"
#include "game/puzzle/PCamera.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "platform/physics/FakeDynamics.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "scene/PhysicsConversions.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

// A root box of half size 1 at the origin with a child box at (100, 0, 0).
class SceneObjectFunctionsTest : public ::testing::Test {
protected:
    // The child is attached before it is moved, and UpdateTransform on the root runs once, so the
    // world matrices already carry the child's offset of 100 when any test starts.
    SceneObjectFunctionsTest() {
        root->AddChild(child);
        child->SetPosition(D3DXVECTOR3(100, 0, 0));
        root->UpdateTransform();
    }
    // The level goes first, since it holds the camera and the near objects. Physic data is cleared
    // on both boxes before their references and the physics are dropped, so CollectGarbage runs
    // with nothing in the fixture still holding an object.
    ~SceneObjectFunctionsTest() override {
        level.reset();
        for (const CPRefPtr<CPGameObject>& object : {root, child}) {
            object->SetPhysicData(nullptr);
        }
        root = child = nullptr;
        physics = nullptr;
        CollectGarbage();
    }

    // The object with a rigid body of the fake kit.
    const CPPhysicData& WithRigidBody(CPGameObject& object) {
        // Each call builds a new CPPhysics whose factory yields the fake dynamics; the fixture
        // keeps it in physics so it lives until teardown.
        physics = new CPPhysics([] { return std::make_unique<kit::FakeDynamics>(); });
        CPRefPtr<CPPhysicData> data(new CPPhysicData(&object));
        data->SetBoxMass(2, 2, 2, 1.0f);
        object.SetPhysicData(data);
        // Activated only after being attached; the EXPECT_NE then confirms a rigid body exists,
        // which the speed and position tests read through it.
        data->Activate(1);
        EXPECT_NE(data->GetRigidBody(), nullptr);
        return *data;
    }

    // A mesh object whose part volume and bounding volume both span -1 to 1 on each axis around
    // its origin.
    static CPRefPtr<CPGameObject> Box(const std::string& name) {
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, name));
        const CPBoundingVolume volume(D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1));
        object->AddPartVolume(volume);
        object->SetBoundingVolume(volume);
        return object;
    }
    static std::string Handle(CPGameObject* object) { return CPScriptHandles::Format(object); }
    // A Lua expression for the object's handle.
    static std::string Ref(CPGameObject* object) { return "StringToPointer('" + Handle(object) + "')"; }

    // A level whose camera looks from the eye at the target, with no player
    // and the given object among its moving ones.
    void MakeLevel(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const CPRefPtr<CPGameObject>& object) {
        // Each call replaces any earlier level. The up vector is +z.
        level = std::make_unique<CPLevel>();
        level->PathCamera = new CPCamera();
        level->PathCamera->SetView(eye, target, D3DXVECTOR3(0, 0, 1));
        level->PathCamera->Update();
        level->NearObjects = {object};
    }

    // Declared first, so it is destroyed after every other member.
    LogCapture log;
    CPRefPtr<CPPhysics> physics;
    CPRefPtr<CPGameObject> root = Box("root");
    CPRefPtr<CPGameObject> child = Box("child");
    std::unique_ptr<CPLevel> level;
};

TEST_F(SceneObjectFunctionsTest, SetPositionMovesTheCopiesAndTheBodyAndGetPositionReadsItBack) {
    const CPRefPtr<CPGameObject> copy = Box("copy");
    // A null LOD entry sits before the copy, so SetPosition meets an empty entry before reaching
    // the copy at distance 50.
    root->AddLOD(nullptr, 0);
    root->AddLOD(copy, 50);
    const CPPhysicData& data = WithRigidBody(*root);
    // The y argument is a string, and it still lands as 2.
    RunProbe("SetPosition(" + Ref(root.Get()) + ", 1, '2', 3)");
    EXPECT_EQ(ProbeResults("GetPosition(" + Ref(root.Get()) + ")"), "1,2,3");
    EXPECT_EQ(copy->GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(FromKit(data.GetRigidBody()->GetTransform().pos), D3DXVECTOR3(1, 2, 3));
    // The child sits at 100 on x relative to the root, so after the move its world x is 1 + 100 =
    // 101.
    EXPECT_FLOAT_EQ(child->GetWorldMatrix()._41, 101.0f) << "the transform is brought up to date";
}

struct RotationCase {
    const char* name;
    const char* angles;
    // Expected quaternion, in x, y, z, w order.
    D3DXQUATERNION rotation;
    // Where the object's y axis points afterwards.
    D3DXVECTOR3 yAxis;
};

// Turning about X first, then Z: the y axis goes up and stays there.
TEST_F(SceneObjectFunctionsTest, SetRotationTurnsAboutXThenYThenZ) {
    // h is the sine and cosine of 45 degrees, the half angle of a quarter turn, so a quarter turn
    // about z is (0, 0, h, h).
    const float h = std::sqrt(0.5f);
    // For x then z, the product of the two quarter turns gives 0.5 in every component. The x turn
    // lifts y onto z, and the z turn leaves z alone.
    const RotationCase cases[] = {
        {"about z", "0, 0, math.pi / 2", {0, 0, h, h}, {-1, 0, 0}},
        {"about x", "math.pi / 2, 0, 0", {h, 0, 0, h}, {0, 0, 1}},
        {"x then z", "math.pi / 2, 0, math.pi / 2", {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunProbe("SetRotation(" + Ref(root.Get()) + ", " + c.angles + ")");
        const D3DXQUATERNION& q = root->GetRotation();
        EXPECT_NEAR(q.x, c.rotation.x, 1e-6f);
        EXPECT_NEAR(q.y, c.rotation.y, 1e-6f);
        EXPECT_NEAR(q.z, c.rotation.z, 1e-6f);
        EXPECT_NEAR(q.w, c.rotation.w, 1e-6f);
        // With D3DX row vectors, the second row of the world matrix is the object's y axis in
        // world space.
        const plat::gfxx::D3DXMATRIX& world = root->GetWorldMatrix();
        EXPECT_NEAR(world._21, c.yAxis.x, 1e-6f);
        EXPECT_NEAR(world._22, c.yAxis.y, 1e-6f);
        EXPECT_NEAR(world._23, c.yAxis.z, 1e-6f);
    }
}

TEST_F(SceneObjectFunctionsTest, TheBoxEnclosesTheChildrenButVisibilityTestsTheObjectAlone) {
    // The box is the world-space union. On x, the root's -1..1 and the child's 99..101 give
    // corners (-1,-1,-1) and (101,1,1), and the result lists centre, minimum, then maximum.
    EXPECT_EQ(ProbeResults("GetBBoxInfo(" + Ref(root.Get()) + ")"), "50,0,0,-1,-1,-1,101,1,1");
    EXPECT_EQ(ProbeResults("CheckVisible(" + Ref(child.Get()) + ")"), "false") << "no level";
    // The camera stands at (100,-50,0) looking at the child, so the child is seen while the root
    // lies far to one side. A nil object reads as not visible.
    MakeLevel(D3DXVECTOR3(100, -50, 0), D3DXVECTOR3(100, 0, 0), root);
    EXPECT_EQ(ProbeResults("CheckVisible(" + Ref(root.Get()) + "), CheckVisible(" + Ref(child.Get()) + "), " +
                      "CheckVisible(nil)"),
              "false,true,false");
}

TEST_F(SceneObjectFunctionsTest, SpeedAndRigidityComeFromTheRigidBody) {
    const CPPhysicData& data = WithRigidBody(*child);
    const std::string call = "GetObjectSpeed(" + Ref(child.Get()) + "), IsRigid(" + Ref(child.Get()) + ")";
    data.GetRigidBody()->SetVelocity(kit::Vec3(3, 0, 4));
    // A velocity of (3,0,4) has length 5.
    EXPECT_EQ(ProbeResults(call), "5,true");
    data.GetRigidBody()->SetVelocity(kit::Vec3(0.0009f, 0, 0));
    EXPECT_EQ(ProbeResults(call), "0,true") << "below the threshold it stands still";
    // The root has no physic data, so its speed reads 0 and it is not rigid.
    EXPECT_EQ(ProbeResults("GetObjectSpeed(" + Ref(root.Get()) + "), IsRigid(" + Ref(root.Get()) + ")"), "0,false");
}

TEST_F(SceneObjectFunctionsTest, SetObjectVisibleTakesAnyTrueValue) {
    // Lua truthiness applies: nil hides the object, while 0 is true in Lua and shows it.
    RunProbe("SetObjectVisible(" + Ref(child.Get()) + ", nil)");
    EXPECT_FALSE(child->IsVisible());
    RunProbe("SetObjectVisible(" + Ref(child.Get()) + ", 0)");
    EXPECT_TRUE(child->IsVisible());
}

TEST_F(SceneObjectFunctionsTest, FindObjectHandsOutAReferenceEachTime) {
    const std::string source = "local a = FindObject(" + Ref(root.Get()) + ", 'child')\n" +
                               "local b = FindObject(" + Ref(root.Get()) + ", 'child')\n" +
                               "result = tostring(a == b) .. ',' .. PointerToString(a) .. ',' .. " +
                               "PointerToString(FindObject(" + Ref(root.Get()) + ", 'nobody')) .. ',' .. " +
                               "PointerToString(FindObject(nil, 'child'))";
    // Both lookups return the same handle, so a == b. A missing name or a nil parent gives a null
    // handle, formatted as 0.
    EXPECT_EQ(ProbeResult(source), "true," + Handle(child.Get()) + ",0,0");
    // Each FindObject adds one script reference, so two calls leave 2 and take two Release calls
    // to clear.
    EXPECT_EQ(CPScriptHandles::ScriptReferences(child.Get()), 2);
    RunProbe("Release(" + Ref(child.Get()) + ") Release(" + Ref(child.Get()) + ")");
    EXPECT_EQ(CPScriptHandles::ScriptReferences(child.Get()), 0);
}

TEST_F(SceneObjectFunctionsTest, CloneMakesADeepCopyHeldByTheScript) {
    const std::string copyHandle = ProbeResult("local copy = Clone(" + Ref(root.Get()) + ")\n" +
                                               "SetPosition(FindObject(copy, 'child'), 0, 0, 0)\n" +
                                               "result = PointerToString(copy)");
    // The handle text is a decimal id, so stoi turns it back into the key Find takes.
    auto* const copy = CPScriptHandles::Find<CPGameObject>(std::stoi(copyHandle));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root.Get());
    EXPECT_EQ(copy->GetName(), "root");
    EXPECT_EQ(CPScriptHandles::ScriptReferences(copy), 1);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    // A different child object, moved to the origin while the original stays at 100, shows the
    // copy is deep.
    EXPECT_NE(copy->GetChildren().front().Get(), child.Get());
    EXPECT_EQ(copy->GetChildren().front()->GetPosition(), D3DXVECTOR3());
    EXPECT_EQ(child->GetPosition(), D3DXVECTOR3(100, 0, 0)) << "the original's child stays";
    // Clone(nil) returns no value at all, so the result list is empty.
    EXPECT_EQ(ProbeResults("Clone(nil)"), "");
}

TEST_F(SceneObjectFunctionsTest, IsDeadReadsTheLevelsPlayer) {
    EXPECT_EQ(ProbeResults("IsDead()"), "true") << "no level";
    level = std::make_unique<CPLevel>();
    // With a level but no player, IsDead returns nothing rather than true or false.
    EXPECT_EQ(ProbeResults("IsDead()"), "") << "no player";
    level->Player = new CPPlayer();
    EXPECT_EQ(ProbeResults("IsDead()"), "false");
}

struct SegmentCase {
    const char* name;
    bool withLevel;
    const char* arguments;
    const char* results;
};

// The box of the root blocks the segment along z through the origin.
TEST_F(SceneObjectFunctionsTest, CrossPlayerRayGivesTheVectorWhenClearAndItsDirectionWhenNot) {
    // The camera at (0,-10,0) looks at the origin, and the arguments are a start point and a
    // vector. From (5,5,-5) up by 10 the segment passes beside the box and the vector comes back.
    // From (0,0,-5) it meets the root's box and only the unit direction (0,0,1) is given. A zero
    // vector counts as clear. Without a level the ray reports blocked with the direction.
    const SegmentCase cases[] = {
        {"clear", true, "5, 5, -5, 0, 0, 10", "true,0,0,10"},
        {"blocked", true, "0, 0, -5, 0, 0, 10", "false,0,0,1"},
        {"zero vector", true, "0, 0, -5, 0, 0, 0", "true,0,0,0"},
        {"no level", false, "5, 5, -5, 0, 0, 10", "false,0,0,1"},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every case, so a case without a level truly has none.
        level.reset();
        if (c.withLevel) {
            MakeLevel(D3DXVECTOR3(0, -10, 0), D3DXVECTOR3(), root);
        }
        EXPECT_EQ(ProbeResults(std::string("CrossPlayerRay(") + c.arguments + ")"), c.results);
    }
}

class CrossInterfaceRayTest : public SceneObjectFunctionsTest {
protected:
    // The five results of a pick at the screen point, the second as text.
    std::vector<std::string> Pick(float x, float y) {
        // The probe stores all five results as globals, turning the object into its handle text so
        // it reads back as a string.
        const CPRefPtr<CPLuaScript> script =
            RunProbe("hit, object, gx, gy, gz = CrossInterfaceRay(" + std::to_string(x) + ", " + std::to_string(y) +
                     ") object = PointerToString(object)");
        std::vector<std::string> results;
        for (const char* name : {"hit", "object", "gx", "gy", "gz"}) {
            results.push_back(ScriptGlobal(*script, name));
        }
        return results;
    }

    CPScriptManager scripts;
    // Declared after scripts, so it is loaded once the manager exists and released before the
    // manager is destroyed.
    CPRefPtr<CPLuaScript> owner = LoadTestScript("owner", "");
};

// Looking down at the origin from (0, -20, 10): the centre of the screen
// hits the holder's small box and then the root's larger one round it, and
// the root's scripted parent is the one reported.
TEST_F(CrossInterfaceRayTest, TheScreenCentreCastsAlongTheViewAxis) {
    const CPRefPtr<CPGameObject> holder(new CPGameObject(CPGameObject::KindMesh, "holder"));
    // The holder's box is half the root's size, so it is hit first along the ray.
    holder->AddPartVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(0.5f, 0.5f, 0.5f)));
    holder->AddChild(root);
    // The script sits on the holder alone, so a hit on the root reports the holder's handle.
    holder->SetScript(owner);
    holder->UpdateTransform();
    MakeLevel(D3DXVECTOR3(0, -20, 10), D3DXVECTOR3(), holder);
    // Screen coordinates run from 0 to 1, so (0.5, 0.5) is the centre.
    const std::vector<std::string> results = Pick(0.5f, 0.5f);
    EXPECT_EQ(results[0], "true");
    EXPECT_EQ(results[1], Handle(holder.Get()));
    // The view axis meets z = 0 at the camera target, the origin.
    EXPECT_NEAR(std::stod(results[2]), 0.0, 1e-4);
    EXPECT_NEAR(std::stod(results[3]), 0.0, 1e-4);
    EXPECT_EQ(results[4], "0");
}

// Nothing scripted is hit, and a line level with the ground meets it
// nowhere: the eye's own ground point stands in.
TEST_F(CrossInterfaceRayTest, ALevelLookGivesTheEyesGroundPoint) {
    // Eye and target are both at height 10, so the view axis stays parallel to z = 0. The point
    // reported is the eye's x and y at height 0.
    MakeLevel(D3DXVECTOR3(0, -20, 10), D3DXVECTOR3(0, 0, 10), root);
    EXPECT_EQ(Pick(0.5f, 0.5f), (std::vector<std::string>{"false", "0", "0", "-20", "0"}));
    // With the script removed, a pick that hits the root still has no scripted object to report.
    root->SetScript(nullptr);
    MakeLevel(D3DXVECTOR3(0, -20, 10), D3DXVECTOR3(), root);
    EXPECT_EQ(Pick(0.5f, 0.5f)[1], "0") << "an object without a script reports no handle";
}

}  // namespace
