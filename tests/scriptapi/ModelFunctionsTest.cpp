/*
 * Tests the script functions for models and animation. LoadRenderObject loads a model file at a
 * layer and hands the script a handle holding the model's only reference. It falls back to another
 * file when the named one is missing, and it loads nothing for a layer out of range. SetAnimation
 * and StartAnimation start an animation on an object and every object below it, with a speed, a
 * loop limit, a reported frame and a listener to tell. SetAnimationTest builds that scene and
 * reads the drawn frame back as time passes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "scene/AnimationFixtures.h"
#include "scene/ModelFixture.h"
#include "scene/PAnimatedObject.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

// A Lua expression for the object's handle.
std::string Ref(CPRefObject* object) { return "StringToPointer('" + CPScriptHandles::Format(object) + "')"; }

struct LoadCase {
    const char* name;
    const char* file;
    const char* root;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadRenderObjectTest : public scene_test::ModelFixture, public ::testing::WithParamInterface<LoadCase> {};

// The model keeps exactly the scripts' reference until the script releases it.
TEST_P(LoadRenderObjectTest, TheScriptHoldsTheOnlyReference) {
    // wrong.rdf is what a missing file loads, so its root name tells the fallback apart.
    WritePlainModel("box.rdf", {scene_test::PlainTriangle("Lid")});
    WritePlainModel("wrong.rdf", {scene_test::PlainTriangle("wrong")});
    // The layer is passed as the text '120' and read as the number 120.
    const std::string handle =
        ProbeResult(std::string("result = PointerToString(LoadRenderObject('") + GetParam().file + "', '120'))");
    CPGameObject* const model = CPScriptHandles::Find<CPGameObject>(std::atoi(handle.c_str()));
    ASSERT_NE(model, nullptr);
    // The root named "Lid" in the file reads back as "lid".
    EXPECT_EQ(model->GetName(), GetParam().root);
    EXPECT_EQ(MaterialOf(CPRefPtr<CPGameObject>(model))->GetLayer(), 120);
    // The script's one reference is the model's whole count, so releasing it and collecting ends
    // the model.
    EXPECT_EQ(model->GetRefCount(), 1);
    EXPECT_EQ(CPScriptHandles::ScriptReferences(model), 1);
    RunProbe("Release(StringToPointer('" + handle + "'))");
    CollectGarbage();
    EXPECT_EQ(CPScriptHandles::Find<CPGameObject>(std::atoi(handle.c_str())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Models, LoadRenderObjectTest,
                         ::testing::Values(LoadCase{"ByName", "box.rdf", "lid"},
                                           LoadCase{"MissingGivesTheFallback", "missing.rdf", "wrong"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Beyond the layer range a layer loads nothing (the null handle), said
// with the file.
TEST_F(LoadRenderObjectTest, ALayerBeyondTheLayerRangeLoadsNothing) {
    WritePlainModel("box.rdf", {scene_test::PlainTriangle("Lid")}, "[lid]\ntype = 51\n");
    LogCapture log;
    // 2147483648 and -2147483649 lie outside 32 bits; 2147483647 and 1000001 lie only above
    // 1000000, the largest layer, which still loads below.
    for (const char* layer : {"2147483648", "2147483647", "-2147483649", "1000001"}) {
        EXPECT_EQ(ProbeResult(std::string("result = PointerToString(LoadRenderObject('box.rdf', ") + layer + "))"),
                  "0")
            << layer;
    }
    EXPECT_TRUE(log.Contains("box.rdf, field \"layer offset\""));
    EXPECT_EQ(ProbeResult("local box = LoadRenderObject('box.rdf', 1000000)\n"
                          "result = tostring(box ~= nil)\n"
                          "Release(box)"),
              "true");
}

TEST_F(LoadRenderObjectTest, ALayerThatIsNoNumberIsAnArgumentError) {
    WritePlainModel("box.rdf", {scene_test::PlainTriangle("Lid")});
    // A layer that Lua cannot read as a number makes the call raise an error.
    EXPECT_EQ(ProbeResult("result = tostring(pcall(LoadRenderObject, 'box.rdf', 'top'))"), "false");
}

// A man of two animations of ten frames, 0.1 s each, under a group; the
// man's script notes the commands it hears.
class SetAnimationTest : public ::testing::Test {
protected:
    SetAnimationTest() {
        GlobalTime = 100.0;
        auto* const animated = new CPAnimatedObject;
        animated->SetOwner(man.Get());
        for (const char* name : {"walk", "run"}) {
            scene_test::BytesReader reader(scene_test::AnimationBytes(scene_test::Frames(10)));
            animated->AddAnimation(name, registry.GetAnimation(std::string("man&") + name, reader.Get(), 0));
        }
        man->SetRenderable(animated);
        man->UpdateTransform();
        man->SetScript(listener);
        // The man is a child of the group, so a request made on the group reaches it.
        group->AddChild(man);
    }
    ~SetAnimationTest() override {
        // group and man are dropped before the listener, then garbage is collected and the clock
        // reset.
        group = man = nullptr;
        listener = nullptr;
        CollectGarbage();
        GlobalTime = 0.0;
    }

    // The frame drawn after the seconds pass.
    int32_t FrameAfter(double seconds) {
        GlobalTime += seconds;
        // Filling the vertices draws the animation at the current time; the frame's number is read
        // as the first vertex's x, and when nothing is drawn it reads -1.
        auto& animated = static_cast<CPAnimatedObject&>(*man->GetRenderable());
        std::vector<CPVertex> vertices(static_cast<size_t>(animated.GetVertexCount()));
        std::vector<uint16_t> indices(static_cast<size_t>(animated.GetIndexCount()));
        animated.FillVertices(vertices.data(), indices.data(), 0, 0);
        return vertices.empty() ? -1 : static_cast<int32_t>(vertices.front().x);
    }

    std::string Heard() {
        listener->Update();
        return ScriptGlobal(*listener, "seen");
    }

    ScratchFolder folder;
    CPScriptManager scripts;
    CPAnimationRegistry registry;
    CPRefPtr<CPLuaScript> listener = StartTestScript("listener", kCommandReader);
    CPRefPtr<CPGameObject> group{new CPGameObject("group")};
    CPRefPtr<CPGameObject> man{new CPGameObject(CPGameObject::KindAnimatedMesh, "man")};
};

TEST_F(SetAnimationTest, TheRequestReachesTheSubtreeWithItsSpeedLimitsAndListener) {
    RunProbe("SetAnimation(" + Ref(group.Get()) + ", 'run', 2, 1, 3, " + Ref(man.Get()) + ")");
    // At speed 2, 0.25 s covers 0.25 x 2 / 0.1 = 5 frames.
    EXPECT_EQ(FrameAfter(0.25), 5);
    int32_t frame = -1;
    // Half a second more would make 15 frames in all, past the ten-frame loop, but the limit of
    // one loop holds it.
    for (int step = 0; step < 10; ++step) {
        frame = FrameAfter(0.05);
    }
    EXPECT_EQ(frame, 8) << "one loop ends on the second-to-last frame";
    const std::string handle = CPScriptHandles::Format(man.Get());
    // Both the report and the stop are heard by man's script, the listener passed last.
    EXPECT_EQ(Heard(), "animation_report(" + handle + ");animation_stopped(" + handle + ");");
}

TEST_F(SetAnimationTest, WithoutReportFrameItReportsAtFrameZero) {
    RunProbe("SetAnimation(" + Ref(man.Get()) + ", 'run', 1, 0, nil, " + Ref(man.Get()) + ")");
    // At speed 1, 0.05 s stays on frame 0, where the report falls.
    FrameAfter(0.05);
    EXPECT_EQ(Heard(), "animation_report(" + CPScriptHandles::Format(man.Get()) + ");");
}

struct AgainCase {
    const char* name;
    const char* call;
    int32_t frame;
};

void PrintTo(const AgainCase& c, std::ostream* out) { *out << c.name; }

class SetAnimationAgainTest : public SetAnimationTest, public ::testing::WithParamInterface<AgainCase> {};

// Walking for 0.35 s, then the call: only another known name restarts.
TEST_P(SetAnimationAgainTest, OnlyAnotherKnownNameRestarts) {
    const std::string manRef = Ref(man.Get());
    RunProbe("SetAnimation(" + manRef + ", 'walk', 1)");
    // At speed 1, 0.35 s is frame 3.
    FrameAfter(0.35);
    RunProbe(std::string("local man = ") + manRef + "\n" + GetParam().call);
    // Only "run" sets the animation back to frame 0 with no time passed; the other calls leave
    // walk on frame 3.
    EXPECT_EQ(FrameAfter(0.0), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Animation, SetAnimationAgainTest,
                         ::testing::Values(AgainCase{"TheRunningName", "SetAnimation(man, 'walk', 1)", 3},
                                           AgainCase{"AnUnknownName", "SetAnimation(man, 'jump', 1)", 3},
                                           AgainCase{"ANameThatIsNoText", "SetAnimation(man, {}, 1)", 3},
                                           AgainCase{"TheNullHandle", "SetAnimation(nil, 'run', 1)", 3},
                                           AgainCase{"AnotherName", "SetAnimation(man, 'run', 1)", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LoopCase {
    const char* name;
    const char* limit;
    bool stopped;
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class StartAnimationTest : public SetAnimationTest, public ::testing::WithParamInterface<LoopCase> {};

// At speed 1 a loop takes about a second: after 2.5 s a limit of two loops
// has stopped the animation, a limit of three has not. Nothing reports a
// frame.
TEST_P(StartAnimationTest, TheLoopLimitIsTruncated) {
    RunProbe("StartAnimation(" + Ref(group.Get()) + ", 'run', " + GetParam().limit + ", " + Ref(man.Get()) + ")");
    // 50 steps of 0.05 s are 2.5 s, two and a half loops at speed 1.
    for (int step = 0; step < 50; ++step) {
        FrameAfter(0.05);
    }
    const std::string handle = CPScriptHandles::Format(man.Get());
    // '2.9' is cut to two loops, which end before 2.5 s; three loops do not, and nil sets no
    // limit.
    EXPECT_EQ(Heard(), GetParam().stopped ? "animation_stopped(" + handle + ");" : "");
}

INSTANTIATE_TEST_SUITE_P(Animation, StartAnimationTest,
                         ::testing::Values(LoopCase{"TwoPointNineIsTwo", "2.9", true},
                                           LoopCase{"Three", "3", false},
                                           LoopCase{"NoneLoopsWithoutLimit", "nil", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
