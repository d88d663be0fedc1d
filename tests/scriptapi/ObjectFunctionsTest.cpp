/*
 * Checks the script functions that reach game objects by running small Lua probes against a
 * three-level tree (root > arm > hand) that each test builds afresh. A probe gets an object from
 * the text of its handle through StringToPointer, writes its answer to the global "result", and
 * the test compares that with the handle text or a number. Each test drops its references and
 * collects garbage at the end, so objects never carry over. ObjectScriptTest adds a kernel, a
 * script manager and a listener script attached to arm, to check activation and commands against
 * that script.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// A small tree, root > arm > hand, with handles the scripts can name.
class ObjectFunctionsTest : public ::testing::Test {
protected:
    // Runs after the member initialisers have made the three objects, so every test starts with
    // the same two parent links.
    void SetUp() override {
        root->AddChild(arm);
        arm->AddChild(hand);
    }
    // All three references are cleared before collecting, so the whole tree can be freed inside
    // this test and not leak into the next.
    void TearDown() override {
        root = arm = hand = nullptr;
        CollectGarbage();
    }

    // The same text that PointerToString gives inside a script, so both sides can be compared as
    // strings.
    static std::string Handle(CPGameObject* object) { return CPScriptHandles::Format(object); }
    // A Lua expression for the object's handle.
    static std::string Ref(CPGameObject* object) { return "StringToPointer('" + Handle(object) + "')"; }

    // One Update runs the probe to its end or its first yield. A Lua error kills the script, so
    // the check reports which source failed.
    CPRefPtr<CPLuaScript> RunProbe(const std::string& source) {
        CPRefPtr<CPLuaScript> script = StartTestScript("probe", source);
        script->Update();
        EXPECT_FALSE(script->IsKilled()) << source;
        return script;
    }
    std::string ProbeResult(const std::string& source) { return ScriptGlobal(*RunProbe(source), "result"); }

    CPRefPtr<CPGameObject> root{new CPGameObject(CPGameObject::KindMesh, "root")};
    CPRefPtr<CPGameObject> arm{new CPGameObject(CPGameObject::KindMesh, "arm")};
    CPRefPtr<CPGameObject> hand{new CPGameObject(CPGameObject::KindMesh, "hand")};
    LogCapture log;
};

// GetChildObject also matches the object it starts from: 'root' finds root itself and 'hand' is
// found two levels down. An unknown name or a nil object both print as "0".
TEST_F(ObjectFunctionsTest, GetChildObjectSearchesTheSubtreeFromTheObjectItself) {
    const std::string source = "local root = " + Ref(root.Get()) +
                               "\nresult = PointerToString(GetChildObject(root, 'root')) .. ',' .."
                               " PointerToString(GetChildObject(root, 'hand')) .. ',' .."
                               " PointerToString(GetChildObject(root, 'nobody')) .. ',' .."
                               " PointerToString(GetChildObject(nil, 'root'))";
    EXPECT_EQ(ProbeResult(source), Handle(root.Get()) + "," + Handle(hand.Get()) + ",0,0");
}

// root has no parent, so its answer prints as "0", just as a missing object does.
TEST_F(ObjectFunctionsTest, GetParentObjectWalksUpToTheRoot) {
    const std::string source = "result = PointerToString(GetParentObject(" + Ref(hand.Get()) + ")) .. ',' .. " +
                               "PointerToString(GetParentObject(" + Ref(root.Get()) + "))";
    EXPECT_EQ(ProbeResult(source), Handle(arm.Get()) + ",0");
}

// A script keeps a part of a model and lets the model go: the part is a
// root from then on.
TEST_F(ObjectFunctionsTest, APartKeptByAScriptHasNoParentOnceItsModelIsGone) {
    // AddRef keeps hand alive past the test's own references; Update() yields, and the test frees
    // the rest of the tree before the script resumes. Release balances the AddRef.
    const CPRefPtr<CPLuaScript> keeper = StartTestScript(
        "keeper", "local hand = GetChildObject(" + Ref(root.Get()) + ", 'hand')\n"
                  "AddRef(hand)\n"
                  "Update()\n"
                  "result = PointerToString(GetParentObject(hand))\n"
                  "Release(hand)");
    keeper->Update();
    root = arm = hand = nullptr;
    CollectGarbage();
    // Resumes after the yield, when root and arm are already collected.
    keeper->Update();
    EXPECT_FALSE(keeper->IsKilled());
    EXPECT_EQ(ScriptGlobal(*keeper, "result"), "0");
}

TEST_F(ObjectFunctionsTest, HandleOfADeletedObjectReadsAsNull) {
    // The handle text is taken while hand is alive, because it cannot be formatted after deletion.
    const std::string handle = Handle(hand.Get());
    root = arm = hand = nullptr;
    CollectGarbage();
    EXPECT_EQ(ProbeResult("result = PointerToString(StringToPointer('" + handle + "'))"), "0");
}

// The child's point (1, 0, 0) is turned a quarter about y, to (0, 0, -1),
// and then moved by (10, 20, 30).
TEST_F(ObjectFunctionsTest, SetPTransformationTurnsThenMoves) {
    // The position is set first, so the transformation turns it: (1, 0, 0) becomes (0, 0, -1), and
    // adding (10, 20, 30) gives (10, 20, 29).
    arm->SetPosition(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    RunProbe("SetPTransformation(" + Ref(arm.Get()) + ", 10, 20, 30, math.pi / 2, 0, 0)");
    const plat::gfxx::D3DXMATRIX& world = arm->GetWorldMatrix();
    EXPECT_NEAR(world._41, 10.0f, 1e-5f);
    EXPECT_NEAR(world._42, 20.0f, 1e-5f);
    EXPECT_NEAR(world._43, 29.0f, 1e-5f);
    // hand has no offset of its own, so its world z equals arm's, 29, with no extra update call.
    EXPECT_NEAR(hand->GetWorldMatrix()._43, 29.0f, 1e-5f) << "children follow at once";
}

// Lua truth decides: 0 and 'no' are true, and only false and nil clear the flags. Every case
// reuses arm, so each false case must clear flags that the case before it set.
TEST_F(ObjectFunctionsTest, FlagsTakeAnyTrueValue) {
    struct Case {
        const char* value;
        bool set;
    };
    const Case cases[] = {{"true", true}, {"0", true}, {"'no'", true}, {"false", false}, {"nil", false}};
    for (const Case& c : cases) {
        RunProbe("SetVisible(" + Ref(arm.Get()) + ", " + c.value + ") SetCollision(" + Ref(arm.Get()) + ", " + c.value +
            ")");
        EXPECT_EQ(arm->IsVisible(), c.set) << c.value;
        EXPECT_EQ(arm->IsCollidable(), c.set) << c.value;
    }
}

// The listener is added to the manager and set as arm's script, so commands and activation that
// concern arm are delivered to it.
class ObjectScriptTest : public ObjectFunctionsTest {
protected:
    // The base SetUp runs first, so that arm exists when the script is attached to it.
    void SetUp() override {
        ObjectFunctionsTest::SetUp();
        listener = LoadTestScript("listener", kCommandReader);
        manager.AddScript(listener, {});
        arm->SetScript(listener);
    }
    // The listener reference is dropped before the base TearDown, so its garbage collection can
    // free the script too.
    void TearDown() override {
        listener = nullptr;
        ObjectFunctionsTest::TearDown();
    }
    // An Update lets the listener handle what was sent to it before "seen" is read.
    std::string Heard() {
        listener->Update();
        return ScriptGlobal(*listener, "seen");
    }

    CPKernel kernel;
    CPScriptManager manager;
    CPRefPtr<CPLuaScript> listener;
};

// Activating root with 300 adds the whole subtree and gives arm's script the order key 300.
// Deactivating arm and root removes hand as well, and the listener hears only arm's own add and
// delete, both with arm's handle.
TEST_F(ObjectScriptTest, ActivateAndDeactivateMoveTheObjectInAndOutOfTheWorld) {
    RunProbe("ActivateObject(" + Ref(root.Get()) + ", 300)");
    EXPECT_TRUE(hand->IsAdded());
    EXPECT_EQ(listener->GetOrderKey(), 300);
    RunProbe("DeactivateObject(" + Ref(arm.Get()) + ") DeactivateInterface(" + Ref(root.Get()) + ")");
    EXPECT_FALSE(root->IsAdded());
    EXPECT_FALSE(hand->IsAdded());
    const std::string handle = Handle(arm.Get());
    EXPECT_EQ(Heard(), "add_object(" + handle + ");delete_object(" + handle + ");");
}

TEST_F(ObjectScriptTest, SendCommandByObjectReachesTheObjectsOwnScript) {
    // The listener is started first so that it is running to receive the command.
    listener->Begin();
    // The argument text 'a,b' reaches the listener as a|b. hand has no script, so 'lost' is never
    // heard, and a nil object sends nothing.
    RunProbe("SendCommandByObject(" + Ref(arm.Get()) + ", 'hello', 'a,b') SendCommandByObject(" + Ref(hand.Get()) +
        ", 'lost', '') SendCommandByObject(nil)");
    EXPECT_EQ(Heard(), "hello(a|b);");
}

}  // namespace
