/*
 * Tests of CPGameObject, built by hand or by the scene_test helpers rather than loaded from files.
 * Add and Remove start and stop the object's tasks on the fixture's kernel (its script, its
 * looping animation, its particle system) and send add_object and delete_object to the script,
 * across the whole child tree. Transforms flow from parent to child and from an object to its
 * level-of-detail copies, with a flag telling whether anything moved. Further tests cover damage
 * reaching both script and enemy controller, script handles that die with the object, and
 * description documents read from data/descriptions. The fixture's TearDown gives back every
 * script reference Add took for objects made through ScriptedObject, then collects garbage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "game/ai/PEnemyController.h"
#include "platform/Random.h"
#include "scene/PGameObject.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using scene_test::BoxObject;
using scene_test::TakeCommands;

// A task that does nothing, used as a particle system whose running state the tests watch.
class IdleTask : public CPTask {
public:
    void Update() override {}
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "IdleTask"; }
};

// Records each controller callback as one text line, so a test can compare both the order of calls
// and their arguments.
class RecordingController : public CPEnemyController {
public:
    void OnDamage(const D3DXVECTOR3& source, const D3DXVECTOR3& direction, float amount, int32_t weaponKind,
                  bool silent) override {
        // std::to_string prints a float with six decimals (2.5 becomes "2.500000"), and the bool
        // goes through the int overload, giving "0" or "1".
        calls.push_back("damage " + std::to_string(source.x) + " " + std::to_string(direction.y) + " " +
                        std::to_string(amount) + " " + std::to_string(weaponKind) + " " + std::to_string(silent));
    }
    void OnAnimationEnd() override { calls.push_back("animation end"); }
    void OnAnimationReport() override { calls.push_back("report"); }

    std::vector<std::string> calls;
};

class GameObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Give back what Add took on behalf of the script.
        for (CPGameObject* object : scripted_) {
            // DropScriptReference is called until it reports nothing dropped, since the tests may
            // take more than one reference per object.
            while (CPScriptHandles::DropScriptReference(object)) {
            }
        }
        scripted_.clear();
        // Collected after the references are dropped, so objects the script held do not outlive
        // the test.
        CollectGarbage();
    }

    // An object with a script that has not started yet.
    CPRefPtr<CPGameObject> ScriptedObject(const std::string& name) {
        CPRefPtr<CPGameObject> object(new CPGameObject(name));
        object->SetScript(script);
        // Kept as a raw pointer so TearDown can reach the object after the test's own CPRefPtr is
        // gone.
        scripted_.push_back(object.Get());
        return object;
    }

    ScratchFolder folder;
    CPKernel kernel;
    CPScriptManager manager;
    // A default member initialiser runs in declaration order, so the script loads only after the
    // scratch folder, kernel and manager exist.
    CPRefPtr<CPLuaScript> script = LoadTestScript("watcher", "Update()");

private:
    std::vector<CPGameObject*> scripted_;
};

TEST_F(GameObjectTest, NamesItsTypeAfterItself) {
    const CPRefPtr<CPGameObject> object(new CPGameObject("block"));
    // The type name is "CPGameObject - " followed by the object's name, and the plain constructor
    // makes a group.
    EXPECT_STREQ(object->GetTypeName(), "CPGameObject - block");
    EXPECT_EQ(object->GetKind(), CPGameObject::KindGroup);
}

TEST_F(GameObjectTest, AddingTwiceStartsTheScriptAndAnnouncesOnce) {
    const CPRefPtr<CPGameObject> object = ScriptedObject("lamp");
    object->Add(600);
    // A second Add while already added changes nothing: the script still runs once under order key
    // 600, has one add_object command, and holds one reference.
    object->Add(600);
    EXPECT_TRUE(kernel.IsRunning(script.Get()));
    EXPECT_EQ(script->GetOrderKey(), 600);
    EXPECT_EQ(kernel.RunningCount(), 1u);
    const std::string handle = CPScriptHandles::Format(object.Get());
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"add_object(" + handle + ")"});
    EXPECT_EQ(CPScriptHandles::ScriptReferences(object.Get()), 1) << "the script holds the object";

    object->Remove();
    // A second Remove sends no second delete_object, and removal leaves the script running.
    object->Remove();
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"delete_object(" + handle + ")"});
    EXPECT_TRUE(script->IsRunning()) << "the script keeps running";
}

TEST_F(GameObjectTest, RemovingWhatWasNeverAddedSaysNothing) {
    // The script is begun first, so any command the removal sent would be recorded; the empty list
    // shows Remove of a never-added object sends nothing.
    script->Begin();
    const CPRefPtr<CPGameObject> object = ScriptedObject("lamp");
    object->Remove();
    EXPECT_TRUE(TakeCommands(*script).empty());
}

TEST_F(GameObjectTest, AddAndRemoveReachTheWholeTree) {
    script->Begin();
    const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
    const CPRefPtr<CPGameObject> child = ScriptedObject("child");
    root->AddChild(child);
    // Adding the unscripted root reaches its scripted child, whose script receives add_object and
    // then, on removal, delete_object with the child's handle.
    root->Add(500);
    EXPECT_TRUE(child->IsAdded());
    root->Remove();
    EXPECT_FALSE(child->IsAdded());
    const std::string handle = CPScriptHandles::Format(child.Get());
    EXPECT_EQ(TakeCommands(*script),
              (std::vector<std::string>{"add_object(" + handle + ")", "delete_object(" + handle + ")"}));
}

TEST_F(GameObjectTest, TheIdleAnimationRunsWhileTheObjectIsInTheWorld) {
    const CPRefPtr<CPGameObject> object(new CPGameObject("fan"));
    const CPRefPtr<CPPartAnimation> idle(new CPPartAnimation);
    const CPRefPtr<CPPartAnimation> spin(new CPPartAnimation);
    object->AddAnimation("spin", spin);
    // The animation named "idle" is the one set looping; "spin", added first, is not. Having any
    // animation makes the object non-static.
    object->AddAnimation("idle", idle);
    EXPECT_TRUE(object->IsAnimated());
    EXPECT_TRUE(idle->IsLooping());
    EXPECT_FALSE(spin->IsLooping());
    EXPECT_FALSE(object->IsStatic());
    EXPECT_EQ(object->FindAnimation("spin"), spin);

    // Add starts only the idle animation, under the object's order key of 300; Remove kills it,
    // and spin never runs.
    object->Add(300);
    EXPECT_TRUE(kernel.IsRunning(idle.Get()));
    EXPECT_EQ(idle->GetOrderKey(), 300);
    EXPECT_FALSE(spin->IsRunning());
    object->Remove();
    EXPECT_TRUE(idle->IsKilled());
}

TEST_F(GameObjectTest, AParticleHolderRunsItsSystemOnlyWhenVisible) {
    // Both visibilities in one test: the system starts on Add only when the holder is visible, and
    // it is stopped after Remove in both cases.
    for (const bool visible : {true, false}) {
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindParticles, "sparks"));
        const CPRefPtr<CPTask> system(new IdleTask);
        object->SetParticleSystem(system);
        object->SetVisible(visible);
        object->Add(200);
        EXPECT_EQ(system->IsRunning(), visible) << visible;
        object->Remove();
        EXPECT_FALSE(system->IsRunning()) << visible;
    }
}

TEST_F(GameObjectTest, AChildFollowsItsTurnedParent) {
    const CPRefPtr<CPGameObject> parent = BoxObject("parent", D3DXVECTOR3(10, 0, 0));
    const CPRefPtr<CPGameObject> child = BoxObject("child", D3DXVECTOR3(1, 0, 0));
    // A quarter turn about z maps the child's local offset (1, 0, 0) to (0, 1, 0), so its world
    // translation is (10, 1, 0).
    parent->SetRotation(scene_test::RotationZ(plat::gfxx::D3DX_PI / 2));
    parent->AddChild(child);
    parent->UpdateTransform();

    const D3DXMATRIX& world = child->GetWorldMatrix();
    EXPECT_NEAR(world._41, 10.0f, 1e-5f);
    EXPECT_NEAR(world._42, 1.0f, 1e-5f);
    EXPECT_NEAR(world._43, 0.0f, 1e-5f);
    EXPECT_EQ(child->GetParent(), parent);

    const BoundingBox& outer = parent->GetBoundsBox();
    const BoundingBox& inner = child->GetBoundsBox();
    EXPECT_NEAR(inner.centre.y, 1.0f, 1e-5f);
    EXPECT_LE(outer.minimum.y, inner.minimum.y);
    EXPECT_GE(outer.maximum.y, inner.maximum.y);
    // The parent's own box reaches y = 0.5, so an outer maximum of 1.5 can only come from the
    // child's box around y = 1 with half height 0.5. The pick box encloses the child the same way.
    EXPECT_NEAR(outer.maximum.y, 1.5f, 1e-5f);
    EXPECT_NEAR(parent->GetPickBox().maximum.y, 1.5f, 1e-5f);
}

TEST_F(GameObjectTest, ATransformUpdateRunsOnlyWhenSomethingMoved) {
    const CPRefPtr<CPGameObject> object = BoxObject("box", D3DXVECTOR3(1, 2, 3));
    EXPECT_FALSE(object->IsGeometryChanged()) << "a new position clears the flag";
    // After BoxObject places the box, UpdateTransform sets the flag, and the world matrix carries
    // the y of 2.
    object->UpdateTransform();
    EXPECT_TRUE(object->IsGeometryChanged());
    EXPECT_EQ(object->GetWorldMatrix()._42, 2.0f);

    object->ClearGeometryChanged();
    // With the flag cleared and nothing moved, an update leaves it cleared.
    object->UpdateTransform();
    EXPECT_FALSE(object->IsGeometryChanged()) << "nothing moved";

    object->SetPosition(D3DXVECTOR3(4, 5, 6));
    object->UpdateTransform();
    EXPECT_TRUE(object->IsGeometryChanged());
    EXPECT_EQ(object->GetWorldMatrix()._42, 5.0f);
}

TEST_F(GameObjectTest, UpdateBoundsPlacesByAMatrixAndKeepsTheLocalOne) {
    const CPRefPtr<CPGameObject> object = BoxObject("tile", D3DXVECTOR3(1, 0, 0));
    object->UpdateTransform();
    D3DXMATRIX placement;
    plat::gfxx::D3DXMatrixTranslation(&placement, 0, 8, 0);
    // The world matrix takes the placement's y of 8, the local matrix keeps its x of 1, and the
    // bounds centre follows the world matrix.
    object->UpdateBounds(placement);
    EXPECT_EQ(object->GetWorldMatrix()._42, 8.0f);
    EXPECT_EQ(object->GetLocalMatrix()._41, 1.0f);
    EXPECT_NEAR(object->GetBoundsBox().centre.y, 8.0f, 1e-5f);
}

TEST_F(GameObjectTest, ShadowedObjectsHaveFiniteBoundsBeforeAnyLevel) {
    const CPRefPtr<CPGameObject> object = BoxObject("house", D3DXVECTOR3(3, 4, 5));
    // The box has a shadow yet gets finite bounds without any level: centred on its position, half
    // width 0.5.
    ASSERT_TRUE(object->HasShadow());
    object->UpdateTransform();
    const BoundingBox& box = object->GetBoundsBox();
    EXPECT_EQ(box.centre, D3DXVECTOR3(3, 4, 5));
    EXPECT_NEAR(box.half.x, 0.5f, 1e-6f);
}

TEST_F(GameObjectTest, LevelOfDetailCopiesFollowTheObject) {
    const CPRefPtr<CPGameObject> object(new CPGameObject("tower"));
    const CPRefPtr<CPGameObject> itself(new CPGameObject("tower"));
    const CPRefPtr<CPGameObject> coarse(new CPGameObject("tower_lo"));
    object->AddLOD(itself, 0);
    object->AddLOD(nullptr, 20);
    object->AddLOD(coarse, 40);
    // Neither the distance-0 entry nor the null entry at 20 is listed; only the coarse copy is.
    EXPECT_EQ(object->GetLevelsOfDetail(), std::vector<CPRefPtr<CPGameObject>>{coarse});

    object->SetPosition(D3DXVECTOR3(7, 0, 0));
    object->SetRotation(scene_test::RotationZ(1.0f));
    object->SetStatic(0);
    // Position, rotation, the cleared static flag and the world matrix all pass to the coarse copy
    // during UpdateTransform.
    object->UpdateTransform();
    EXPECT_EQ(coarse->GetPosition(), D3DXVECTOR3(7, 0, 0));
    EXPECT_EQ(coarse->GetRotation(), object->GetRotation());
    EXPECT_FALSE(coarse->IsStatic());
    EXPECT_EQ(coarse->GetWorldMatrix()._41, 7.0f);
    EXPECT_EQ(itself->GetPosition(), D3DXVECTOR3(0, 0, 0)) << "entry 0 stands for the object itself";
    EXPECT_TRUE(itself->IsStatic());
}

TEST_F(GameObjectTest, FindChildPrefersADirectChild) {
    const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
    const CPRefPtr<CPGameObject> branch(new CPGameObject("branch"));
    const CPRefPtr<CPGameObject> deep(new CPGameObject("leaf"));
    const CPRefPtr<CPGameObject> shallow(new CPGameObject("leaf"));
    branch->AddChild(deep);
    root->AddChild(branch);
    // The search goes down through branch to the deep leaf until a direct child of the same name
    // exists; then the direct child wins.
    EXPECT_EQ(root->FindChild("leaf"), deep);
    root->AddChild(shallow);
    EXPECT_EQ(root->FindChild("leaf"), shallow);
    EXPECT_FALSE(root->FindChild("nothing"));

    std::vector<CPRefPtr<CPGameObject>> subtree;
    root->CollectSubtree(subtree);
    // The subtree comes in pre-order: each object before its children, children in the order they
    // were added.
    EXPECT_EQ(subtree, (std::vector<CPRefPtr<CPGameObject>>{root, branch, deep, shallow}));
}

TEST_F(GameObjectTest, AttachingAScriptMakesTheSubtreeMovable) {
    const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
    const CPRefPtr<CPGameObject> child(new CPGameObject("child"));
    root->AddChild(child);
    // Setting no script on an unscripted root leaves it static and without a script.
    root->SetScript(nullptr);
    EXPECT_TRUE(root->IsStatic());
    EXPECT_FALSE(root->GetScript());

    // Attaching a script clears the static flag on the root and on its child; setting none
    // afterwards keeps the attached script.
    root->SetScript(script);
    EXPECT_FALSE(root->IsStatic());
    EXPECT_FALSE(child->IsStatic());
    root->SetScript(nullptr);
    EXPECT_EQ(root->GetScript(), script) << "none keeps the script attached";
}

TEST_F(GameObjectTest, DamageReachesTheScriptAndTheController) {
    script->Begin();
    const CPRefPtr<CPGameObject> object = ScriptedObject("enemy");
    RecordingController controller;
    object->SetEnemyController(&controller);

    object->SendDamage(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 2, 0), 2.5f, 3, false);
    object->SendDamage(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 2, 0), 0.0f, 3, true);
    // The script receives one command, the first amount printed with two decimals; the silent
    // zero-amount hit sends it nothing, while the controller receives both hits with all their
    // arguments.
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"damage(2.50)"});
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"damage 1.000000 2.000000 2.500000 3 0",
                                                          "damage 1.000000 2.000000 0.000000 3 1"}));

    object->ControllerOnAnimationEnd();
    object->ControllerOnAnimationReport();
    // The Controller* calls forward to the controller, while OnAnimationEnd reaches only the
    // script: the controller's last call stays "report".
    object->OnAnimationEnd();
    EXPECT_EQ(controller.calls.back(), "report");
    EXPECT_EQ(TakeCommands(*script),
              std::vector<std::string>{"animation_end(" + CPScriptHandles::Format(object.Get()) + ")"});
}

TEST_F(GameObjectTest, TheGibFlagFollowsOddDraws) {
    const CPRefPtr<CPGameObject> object(new CPGameObject("enemy"));
    object->SetControllerFlagRandomly(true);  // without a controller: no effect, no crash
    RecordingController controller;
    object->SetEnemyController(&controller);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        // The first Rand after seeding tells what SetControllerFlagRandomly will draw, so the same
        // seed is set again before the call and the flag is reset to 0.
        plat::SeedRand(seed);
        const bool odd = plat::Rand() % 2 == 1;
        plat::SeedRand(seed);
        controller.SetGibFlag(0);
        object->SetControllerFlagRandomly(true);
        // The flag is set to 1 exactly when that draw is odd.
        EXPECT_EQ(controller.GetGibFlag(), odd ? 1 : 0) << seed;
    }
}

TEST_F(GameObjectTest, HandlesNameTheObjectOnlyWhileItLives) {
    CPRefPtr<CPGameObject> object(new CPGameObject("ring"));
    // Handles are positive, Find maps one back to its object, and Format writes it in decimal.
    const int32_t handle = CPScriptHandles::HandleOf(object.Get());
    EXPECT_GT(handle, 0);
    EXPECT_EQ(CPScriptHandles::Find<CPGameObject>(handle), object.Get());
    EXPECT_EQ(CPScriptHandles::Format(object.Get()), std::to_string(handle));
    object = nullptr;
    // Once the last reference is gone and garbage is collected, the handle finds nothing.
    CollectGarbage();
    EXPECT_EQ(CPScriptHandles::Find(handle), nullptr);
}

TEST_F(GameObjectTest, TheDescriptionLoadsFromTheDescriptionsFolder) {
    WriteBytes("data/descriptions/block.xml", Bytes("<block><camera dist=\"12\"/></block>"));
    const CPRefPtr<CPGameObject> object(new CPGameObject("block"));
    // The mixed-case name still reaches block.xml, the lower-case file written above.
    object->SetDescriptionFile("Block.XML");
    ASSERT_TRUE(object->LoadDescription());
    const TiXmlElement* const root = object->GetDescription().RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->FirstChildElement("camera")->Attribute("dist"), "12");
}

TEST_F(GameObjectTest, AnUnreadableDescriptionLeavesTheDocumentEmpty) {
    WriteBytes("data/descriptions/broken.xml", Bytes("<block><camera></block>"));
    WriteBytes("secret.xml", Bytes("<secret/>"));
    // Three ways to fail: no file, XML whose camera element is never closed, and a name that
    // climbs out of the descriptions folder to a file at the folder's root. Each returns false and
    // leaves the document without a root element.
    for (const char* file : {"missing.xml", "broken.xml", "..\\..\\secret.xml"}) {
        const CPRefPtr<CPGameObject> object(new CPGameObject("block"));
        object->SetDescriptionFile(file);
        EXPECT_FALSE(object->LoadDescription()) << file;
        EXPECT_EQ(object->GetDescription().RootElement(), nullptr) << file;
    }
}

}  // namespace

