/*
 * Checks animated objects from reading through playback. Animation bytes made by the fixtures are
 * read into a CPAnimationRegistry, added by name to a CPAnimatedObject that the owner game object
 * renders, and started with an AnimationRequest. Time moves only when a test adds to GlobalTime.
 * Draw then asks for the vertex and index counts and fills buffers of exactly that size. Notices
 * that reach the owner's script are read back as the commands collected by the watcher script.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "scene/AnimationFixtures.h"
#include "scene/PAnimatedObject.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PGameObject.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::AnimationBytes;
using scene_test::BytesReader;
using scene_test::Frames;
using scene_test::TakeCommands;

// What one FillVertices wrote, sized by the counts asked just before.
struct Drawn {
    // Sized from the counts asked just before the fill, so the fill must never write more than
    // those counts say.
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    // The frame, told by the x of the first vertex; -1 when nothing.
    int32_t Frame() const { return vertices.empty() ? -1 : static_cast<int32_t>(vertices.front().x); }
};

// `base` is added to each written index, so a base of 100 gives indices 100, 101 and 102.
Drawn Draw(CPAnimatedObject& animated, uint16_t base = 0) {
    Drawn drawn;
    drawn.vertices.resize(static_cast<size_t>(animated.GetVertexCount()));
    drawn.indices.resize(static_cast<size_t>(animated.GetIndexCount()));
    animated.FillVertices(drawn.vertices.data(), drawn.indices.data(), base, 0);
    return drawn;
}

class AnimatedObjectTest : public ::testing::Test {
protected:
    // A nonzero start, so tests measure elapsed time from 100 s rather than from zero.
    void SetUp() override { GlobalTime = 100.0; }
    // The owner is released before collection so its animated object and animations can go too.
    // GlobalTime is reset so the next test starts clean.
    void TearDown() override {
        owner = nullptr;
        CollectGarbage();
        GlobalTime = 0.0;
    }

    CPRefPtr<CPAnimation> Read(const std::string& name, const meshwriter::VertexAnimation& animation) {
        BytesReader reader(AnimationBytes(animation));
        // The name is the registry key, so reading the same name again reaches the animation
        // already held.
        return registry.GetAnimation(name, reader.Get(), 0xFFFFFFFF);
    }

    // An animated object of ten 0.1 s frames named "walk", owned by owner.
    CPAnimatedObject& Walker(int32_t frames = 10) {
        // Created with new and handed to the owner through SetRenderable, so the returned
        // reference lives as long as the owner keeps it.
        auto* const animated = new CPAnimatedObject;
        animated->SetOwner(owner.Get());
        animated->AddAnimation("walk", Read("man&walk.bin", Frames(frames)));
        owner->SetRenderable(animated);
        owner->UpdateTransform();
        return *animated;
    }

    // Defaults to loop count 0 and report frame -1, with the owner as the object told.
    AnimationRequest Request(const std::string& name, int32_t loops = 0, int32_t report = -1) {
        AnimationRequest request;
        request.name = name;
        request.loopCount = loops;
        request.reportFrame = report;
        request.notify = owner;
        return request;
    }

    ScratchFolder folder;
    CPScriptManager scripts;
    CPAnimationRegistry registry;
    // Members are built in declaration order, so the folder and script manager exist before this
    // script starts.
    CPRefPtr<CPLuaScript> script = StartTestScript("watcher", "Update()");
    CPRefPtr<CPGameObject> owner{new CPGameObject(CPGameObject::KindAnimatedMesh, "man")};
};

// Ten 0.1 s frames give a 1.0 s duration. A centre and half extent of 4.5 in x mean the bounds
// cover x from 0 to 9 across all frames.
TEST_F(AnimatedObjectTest, ReadsFramesTimesAndBoundsOverAllFrames) {
    const CPRefPtr<CPAnimation> animation = Read("man&walk.bin", Frames(10));
    ASSERT_TRUE(animation);
    EXPECT_FLOAT_EQ(animation->GetFrameTime(), 0.1f);
    EXPECT_FLOAT_EQ(animation->GetDuration(), 1.0f);
    EXPECT_EQ(animation->GetFrameCount(), 10);
    EXPECT_EQ(animation->GetFrame(9).index, 9);
    EXPECT_EQ(animation->GetFrame(3).vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(animation->GetBoundingVolume().GetCentre().x, 4.5f);
    EXPECT_FLOAT_EQ(animation->GetBoundingVolume().GetHalfExtents().x, 4.5f);
    EXPECT_FLOAT_EQ(animation->GetBoundingVolume().GetHalfExtents().y, 1.0f);
}

// The first case cuts 7 bytes off a valid file. The second writes counts far larger than the few
// bytes behind them. Both reads must return null.
TEST_F(AnimatedObjectTest, ABlockLongerThanItsFileLeavesNoFrames) {
    std::vector<uint8_t> bytes = AnimationBytes(Frames(3));
    bytes.resize(bytes.size() - 7);
    BytesReader cut(bytes);
    EXPECT_FALSE(registry.GetAnimation("cut", cut.Get(), 0));

    meshwriter::MeshWriter lying;
    lying.Int(0x7FFFFFFF);
    lying.Float(240.0f);
    lying.Int(0x40000000);
    BytesReader huge(lying.Bytes(), "huge.bin");
    EXPECT_FALSE(registry.GetAnimation("huge", huge.Get(), 0));
}

// One time case: the play speed, the start offset in seconds, the time elapsed after Start, and
// the frame expected.
struct FrameCase {
    const char* name;
    float speed;
    float startOffset;
    double elapsed;
    int32_t frame;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class AnimationFrameChoiceTest : public AnimatedObjectTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AnimationFrameChoiceTest, ShowsTheFrameOfTheTime) {
    const FrameCase& c = GetParam();
    CPAnimatedObject& walker = Walker();
    AnimationRequest request = Request("walk");
    request.speed = c.speed;
    request.startOffset = c.startOffset;
    walker.Start(request, false);
    GlobalTime += c.elapsed;
    EXPECT_EQ(Draw(walker).Frame(), c.frame);
}

// With 0.1 s frames, 0.25 s at double speed is 0.5 s, which is frame 5. At 1.25 s double speed
// gives 2.5 s, which wraps to 0.5 s and frame 5 again. Exactly 1.0 s shows frame 9 instead of
// wrapping to 0. With a 0.5 s offset, 0.25 s still shows frame 0, and 0.75 s is 0.25 s in, which
// is frame 2.
INSTANTIATE_TEST_SUITE_P(Animation, AnimationFrameChoiceTest,
                         ::testing::Values(FrameCase{"DoubleSpeedQuarterSecond", 2.0f, 0.0f, 0.25, 5},
                                           FrameCase{"DoubleSpeedAfterOneLoop", 2.0f, 0.0f, 1.25, 5},
                                           FrameCase{"ExactlyTheDurationIsTheLastFrame", 1.0f, 0.0f, 1.0, 9},
                                           FrameCase{"BeforeAStartOffset", 1.0f, 0.5f, 0.25, 0},
                                           FrameCase{"AfterAStartOffset", 1.0f, 0.5f, 0.75, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thirty steps of 0.15 s add up to 4.5 s, well past two 1.0 s loops. The stop notice must still
// arrive exactly once.
TEST_F(AnimatedObjectTest, StopsOnTheLoopLimitAndTellsTheNotifyObjectOnce) {
    owner->SetScript(script);
    CPAnimatedObject& walker = Walker();
    walker.Start(Request("walk", 2), false);
    std::vector<int32_t> frames;
    for (int step = 0; step < 30; ++step) {
        GlobalTime += 0.15;
        frames.push_back(Draw(walker).Frame());
    }
    EXPECT_TRUE(walker.IsStopped());
    EXPECT_EQ(frames.back(), 8);
    EXPECT_EQ(TakeCommands(*script),
              std::vector<std::string>{"animation_stopped(" + CPScriptHandles::Format(owner.Get()) + ")"});

    // The name was cleared at the stop, so the same request starts again.
    EXPECT_TRUE(walker.Start(Request("walk", 2), false));
    EXPECT_FALSE(walker.IsStopped());
}

// The counts are asked at 1.05 s, in the same pass in which one loop ends. They must match what
// that pass writes.
TEST_F(AnimatedObjectTest, CountsMatchWhatIsWrittenInThePassThatStops) {
    CPAnimatedObject& walker = Walker();
    walker.Start(Request("walk", 1), false);
    GlobalTime += 0.95;
    Draw(walker);
    GlobalTime += 0.1;
    const int32_t vertexCount = walker.GetVertexCount();
    const Drawn drawn = Draw(walker);
    EXPECT_TRUE(walker.IsStopped());
    EXPECT_EQ(static_cast<size_t>(vertexCount), drawn.vertices.size());
    EXPECT_EQ(drawn.Frame(), 8);
}

// Forty steps of 0.05 s cover two full loops of an endless animation. Frame 3 is passed once in
// each loop, so two reports are expected.
TEST_F(AnimatedObjectTest, ReportsTheReportFrameOncePerLoop) {
    owner->SetScript(script);
    CPAnimatedObject& walker = Walker();
    walker.Start(Request("walk", 0, 3), false);
    for (int step = 0; step < 40; ++step) {
        GlobalTime += 0.05;
        Draw(walker);
    }
    const std::string report = "animation_report(" + CPScriptHandles::Format(owner.Get()) + ")";
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>(2, report));
}

// The script is set but notify is cleared, so neither the stop nor the frame-0 report may reach
// it.
TEST_F(AnimatedObjectTest, WithoutNotifyObjectNobodyIsTold) {
    owner->SetScript(script);
    CPAnimatedObject& walker = Walker();
    AnimationRequest request = Request("walk", 1, 0);
    request.notify = nullptr;
    walker.Start(request, false);
    for (int step = 0; step < 12; ++step) {
        GlobalTime += 0.1;
        Draw(walker);
    }
    EXPECT_TRUE(walker.IsStopped());
    EXPECT_TRUE(TakeCommands(*script).empty());
}

// Moving the owner to x = 10 moves the drawn vertices with it. Mirroring in x reverses the
// winding, so the last two indices swap to keep the triangle facing the same way.
TEST_F(AnimatedObjectTest, PlacesFramesByTheOwnerAndKeepsFacingWhenMirrored) {
    CPAnimatedObject& walker = Walker();
    walker.Start(Request("walk"), false);
    owner->SetPosition(D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    owner->UpdateTransform();
    Drawn drawn = Draw(walker, 100);
    EXPECT_FLOAT_EQ(drawn.vertices[1].x, 10.0f);
    EXPECT_EQ(drawn.indices, (std::vector<uint16_t>{100, 101, 102}));

    plat::gfxx::D3DXMATRIX mirror;
    plat::gfxx::D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
    owner->UpdateBounds(mirror);
    drawn = Draw(walker, 100);
    EXPECT_EQ(drawn.indices, (std::vector<uint16_t>{100, 102, 101}));
}

// At 0.35 s the walk shows frame 3. An unknown name fails even with force, and the playing name
// fails without force. Only a forced restart of "walk" goes back to frame 0.
TEST_F(AnimatedObjectTest, AnUnknownOrPlayingNameChangesNothingWithoutForce) {
    CPAnimatedObject& walker = Walker();
    EXPECT_TRUE(walker.Start(Request("walk"), false));
    GlobalTime += 0.35;
    EXPECT_FALSE(walker.Start(Request("run"), true));
    EXPECT_FALSE(walker.Start(Request("walk"), false));
    EXPECT_EQ(Draw(walker).Frame(), 3);
    EXPECT_TRUE(walker.Start(Request("walk"), true));
    EXPECT_EQ(Draw(walker).Frame(), 0);
}

// The second read under the same name refills the shared animation with two frames. The stopped
// object's held frame no longer exists, so Draw writes no vertices.
TEST_F(AnimatedObjectTest, LoadsOfOneMeshShareTheAnimationAndSurviveARead) {
    CPAnimatedObject& walker = Walker();
    walker.Start(Request("walk", 1), false);
    for (int step = 0; step < 12; ++step) {
        GlobalTime += 0.1;
        Draw(walker);
    }
    ASSERT_TRUE(walker.IsStopped());
    // A second load reads fewer frames into the same shared animation: the
    // stop frame is gone, and nothing is drawn rather than a stale frame.
    const CPRefPtr<CPAnimation> again = Read("man&walk.bin", Frames(2));
    EXPECT_EQ(again, walker.GetCurrentAnimation());
    EXPECT_EQ(Draw(walker).Frame(), -1);
}

// Only a raw pointer outlives the temporary reference, so collection removes the entry from the
// registry. The pointer is checked but never read through.
TEST_F(AnimatedObjectTest, AnAnimationLeavesTheRegistryWithItsLastHolder) {
    CPAnimation* const kept = Read("door&open.bin", Frames(2)).Get();
    CollectGarbage();
    EXPECT_EQ(registry.Find("door&open.bin"), nullptr);
    EXPECT_NE(kept, nullptr);
}

// Zero frames, and four frames of zero time, each played for 5 s with one loop. Neither may loop
// forever or stop. Only the four-frame case draws, and it shows frame 0.
TEST_F(AnimatedObjectTest, ZeroFramesOrZeroTimeNeitherHangNorDraw) {
    for (const auto& [frames, time] : {std::pair{0, 240.0f}, std::pair{4, 0.0f}}) {
        auto* const animated = new CPAnimatedObject;
        // This object is never given to the owner, so `keep` holds the only reference for the
        // pass.
        const CPRefPtr<CPRenderable> keep(animated);
        animated->SetOwner(owner.Get());
        animated->AddAnimation("still", Read("still" + std::to_string(frames), Frames(frames, time)));
        animated->Start(Request("still", 1, 0), false);
        GlobalTime += 5.0;
        EXPECT_EQ(Draw(*animated).Frame(), frames == 0 ? -1 : 0);
        EXPECT_FALSE(animated->IsStopped());
    }
}

// The group has no animated object of its own. The request must still reach the child owner's
// walker.
TEST_F(AnimatedObjectTest, SetAnimationReachesEveryAnimatedObjectOfTheSubtree) {
    CPAnimatedObject& walker = Walker();
    const CPRefPtr<CPGameObject> group(new CPGameObject("group"));
    group->AddChild(owner);
    group->SetAnimation(Request("walk"), false);
    EXPECT_EQ(walker.GetCurrentName(), "walk");
}

}  // namespace
