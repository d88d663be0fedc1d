/*
 * Runs CPPartAnimation by hand over a door whose keys slide it along x, one unit per key. Each
 * case checks the key index, the time spent within the current step, the animation_end commands
 * the door's script receives, and whether the animation ended. A key's time is how long the step
 * starting at that key lasts. A one-shot ends, and a loop starts again, on entering its last step.
 * DeltaTime is a global read by each update, so TearDown sets it back to zero.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "scene/PGameObject.h"
#include "scene/PPartAnimation.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using scene_test::TakeCommands;

// Key k moves the part to x = k.
std::vector<D3DXMATRIX> Slide(size_t count) {
    std::vector<D3DXMATRIX> keys(count);
    for (size_t k = 0; k < count; ++k) {
        plat::gfxx::D3DXMatrixTranslation(&keys[k], static_cast<float>(k), 0.0f, 0.0f);
    }
    return keys;
}

// key and elapsed are the expected step and the time within it, and ends counts the animation_end
// commands.
struct PartCase {
    const char* name;
    bool loop;
    std::vector<float> times;
    float deltaTime;
    int passes;
    int32_t key;
    float elapsed;
    size_t ends;
    bool ended;
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class PartAnimationTest : public ::testing::TestWithParam<PartCase> {
protected:
    void TearDown() override {
        DeltaTime = 0.0f;
        door = nullptr;
        CollectGarbage();
    }

    CPScriptManager scripts;
    CPRefPtr<CPLuaScript> script = StartTestScript("watcher", "Update()");
    CPRefPtr<CPGameObject> door{new CPGameObject(CPGameObject::KindMesh, "door")};
};

TEST_P(PartAnimationTest, StepsThroughItsKeys) {
    const PartCase& c = GetParam();
    door->SetScript(script);
    const CPRefPtr<CPPartAnimation> animation(new CPPartAnimation);
    animation->SetKeys(Slide(c.times.size()), c.times);
    animation->SetLooping(c.loop);
    animation->SetTarget(door.Get());
    animation->Begin();
    DeltaTime = c.deltaTime;
    for (int pass = 0; pass < c.passes; ++pass) {
        animation->Update();
    }
    EXPECT_EQ(animation->GetKeyIndex(), c.key);
    EXPECT_FLOAT_EQ(animation->GetElapsed(), c.elapsed);
    // The command names the target as CPScriptHandles formats it and reaches the script set on the
    // door.
    const std::string end = "animation_end(" + CPScriptHandles::Format(door.Get()) + ")";
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>(c.ends, end));
    EXPECT_EQ(animation->IsKilled(), c.ended);
}

// In ALongPassAdvancesSeveralKeys, 1.5 s spends 1 on key 0 and 0.25 on key 1, which leaves key 2
// at 0.25. A loop over {1,1,1,1} runs keys 0 and 1 for two seconds, so 6.25 s makes three runs
// with 0.25 over. In the last case the leftover 1e8 - 2 rounds to 1e8 in float.
INSTANTIATE_TEST_SUITE_P(
    Part, PartAnimationTest,
    ::testing::Values(PartCase{"HalfwayThroughTheFirstStep", false, {1, 1, 1, 1}, 0.5f, 1, 0, 0.5f, 0, false},
                      PartCase{"OneShotEndsEnteringItsLastStep", false, {1, 1, 1, 1}, 0.25f, 9, 2, 0.25f, 1, true},
                      PartCase{"LoopStartsAgainEnteringItsLastStep", true, {1, 1, 1, 1}, 0.25f, 9, 0, 0.25f, 1, false},
                      PartCase{"ALongPassAdvancesSeveralKeys", false, {1, 0.25f, 1, 1, 1}, 1.5f, 1, 2, 0.25f, 0, false},
                      PartCase{"ALoopEndsOncePerRunALongPassSpans", true, {1, 1, 1, 1}, 6.25f, 1, 0, 0.25f, 3, false},
                      PartCase{"LoopOfZeroTimesDoesNotHang", true, {0, 0, 0, 0}, 1.0f, 3, 0, 0.0f, 3, false},
                      PartCase{"OneShotOfTwoKeysEndsAtOnce", false, {1, 1}, 0.5f, 1, 0, 0.0f, 1, true},
                      PartCase{"LoopOfTwoKeysHolds", true, {1, 1}, 0.5f, 4, 0, 0.0f, 0, false},
                      // Past 256 steps a pass drops the time left: 128 runs
                      // of two steps, then the first step ends the pass.
                      PartCase{"ALoopStopsStepsInAFrameOfYears", true, {1, 1, 1, 1}, 1e8f, 1, 0, 1.0f, 128, false},
                      PartCase{"ALoopOfKeysFarBelowAFrameStops", true, {1e-10f, 1e-10f, 1e-10f, 1e-10f}, 0.02f, 1,
                               0, 1e-10f, 128, false},
                      PartCase{"AOneShotEndsInAFrameOfYears", false, {1, 1, 1, 1}, 1e8f, 1, 2, 1e8f, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Slide(4) puts key 1 at x = 1 and key 2 at x = 2; 1.5 s lands halfway between them, while the
// lid's own y of 5 stays in its world matrix.
TEST(PartAnimation, TheKeyPlacesItsTargetBeforeItsOwnPosition) {
    const CPRefPtr<CPGameObject> lid(new CPGameObject(CPGameObject::KindMesh, "lid"));
    lid->SetPosition(plat::gfxx::D3DXVECTOR3(0.0f, 5.0f, 0.0f));
    const CPRefPtr<CPPartAnimation> animation(new CPPartAnimation);
    animation->SetKeys(Slide(4), {1, 1, 1, 1});
    animation->SetTarget(lid.Get());
    DeltaTime = 1.5f;
    animation->Update();
    DeltaTime = 0.0f;
    EXPECT_FLOAT_EQ(animation->GetCurrentMatrix()._41, 1.5f);
    EXPECT_FLOAT_EQ(lid->GetWorldMatrix()._41, 1.5f);
    EXPECT_FLOAT_EQ(lid->GetWorldMatrix()._42, 5.0f);
}

}  // namespace
