/*
 * Drives the render functions a script can call through a renderer fixture that records graphics
 * calls, and checks what each call leaves in the renderer or in the next frame's recorded draws.
 * ScriptedEffect is a stepped effect whose answers are fixed in advance, so the path UpdateTrasser
 * takes through Advance can be followed one step at a time. IndexedDrawsOfFrame empties the
 * recording before it runs a frame, so each count belongs to that frame alone. Each test runs
 * script text through RunProbe or ProbeResult and then reads the renderer's getters or the
 * recording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "core/PScriptHandles.h"
#include "game/puzzle/PLevel.h"
#include "game/weapons/SteppedEffect.h"
#include "support/ScriptRun.h"

namespace {

// An effect that answers each step with the next scripted status, and
// strikes the object given when it answers 0.
class ScriptedEffect : public CPGameObject, public SteppedEffect {
public:
    // The statuses are handed out in order, one for each call to Advance.
    explicit ScriptedEffect(std::vector<int32_t> statuses)
        : CPGameObject(CPGameObject::KindMesh, "effect"), statuses_(std::move(statuses)) {}

    int32_t Advance(CPRefPtr<CPGameObject>& struck) override {
        // at() throws std::out_of_range when more steps are asked for than statuses were given, so
        // a test that steps the effect too often fails rather than reading past the vector.
        const int32_t status = statuses_.at(steps_++);
        // struck is written only on a strike and is left as the caller passed it otherwise; when
        // target is null, a strike hands back a null object.
        if (status == kStruck) {
            struck = target;
        }
        return status;
    }

    // A test may reset this to null between steps to get a strike that names no object.
    CPRefPtr<CPGameObject> target;

private:
    std::vector<int32_t> statuses_;
    size_t steps_ = 0;
};

class RenderFunctionsTest : public rendertest::RendererFixture {
protected:
    void SetUp() override { Start(true); }

    size_t IndexedDrawsOfFrame() {
        // Only the draws made by this one frame are counted, and only the indexed ones, so draws
        // from setup or from earlier frames never add to a count.
        recording_.draws.clear();
        Frame();
        return std::count_if(recording_.draws.begin(), recording_.draws.end(),
                             [](const plat::gfx::RecordedDraw& draw) { return draw.call.indexed; });
    }
};

TEST_F(RenderFunctionsTest, DrawDynamicObjectDrawsForOneFrame) {
    const CPRefPtr<CPGameObject> box = Box(Material(20), plat::gfxx::D3DXVECTOR3(0.0f, 0.0f, 5.0f));
    RunProbe("DrawDynamicObject(StringToPointer('" + CPScriptHandles::Format(box.Get()) + "'))");
    EXPECT_GT(IndexedDrawsOfFrame(), 0u);
    EXPECT_EQ(IndexedDrawsOfFrame(), 0u) << "the next frame draws it only when asked again";
}

TEST_F(RenderFunctionsTest, SetFadeIsClampedToFullLevel) {
    // The renderer keeps the level in 256ths.
    RunProbe("SetFade(0.25)");
    // The script's fraction is scaled to 256ths: 0.25 × 256 = 64, while 7 would be 1792 and is
    // held at the full 256.
    EXPECT_FLOAT_EQ(render_->GetFadeLevel(), 64.0f);
    RunProbe("SetFade(7)");
    EXPECT_FLOAT_EQ(render_->GetFadeLevel(), 256.0f);
}

TEST_F(RenderFunctionsTest, DrawLineQueuesOneLineForTheFrame) {
    RunProbe("DrawLine(0, 0, 0, 1, 2, 3)");
    // One line is two vertices, and both are dropped once a frame has drawn them.
    EXPECT_EQ(render_->GetLineVertexCount(), 2u);
    Frame();
    EXPECT_EQ(render_->GetLineVertexCount(), 0u);
}

TEST_F(RenderFunctionsTest, SetDefaultCameraPutsANewCameraOnLayer19) {
    const auto layerCamera = [this] {
        // at(19) throws if the queue is shorter, and the dynamic_cast gives null if layer 19 holds
        // some other kind of camera, which the ASSERT below catches.
        return dynamic_cast<CPPerspectiveCamera*>(render_->GetQueue().at(19)->camera.Get());
    };
    RunProbe("SetDefaultCamera()");
    const CPPerspectiveCamera* const first = layerCamera();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetEye(), plat::gfxx::D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->GetTarget(), plat::gfxx::D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->GetUp(), plat::gfxx::D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(first->GetFieldOfView(), 1.2217305f);
    EXPECT_EQ(first->GetNear(), 1.0f);
    EXPECT_EQ(first->GetFar(), 1000.0f);
    // Both flags are clear, so the view and projection were computed when the camera was made
    // rather than left for its first frame.
    EXPECT_FALSE(first->IsViewChanged() || first->IsProjectionChanged()) << "built at once";
    RunProbe("SetDefaultCamera()");
    EXPECT_NE(layerCamera(), first) << "each call makes a new camera";
}

TEST_F(RenderFunctionsTest, EffectSettingsAreStored) {
    // SetLightCoeff takes the numeric string '1.5' as the number 1.5.
    RunProbe("SetMotionBlur(2) SetRadialBlur(0.5) SetLightCoeff('1.5')");
    EXPECT_TRUE(render_->IsMotionBlurOn());
    EXPECT_EQ(render_->GetMotionBlurStrength(), 2.0f);
    EXPECT_EQ(render_->GetBlurGrid()->strength, 0.5f);
    EXPECT_EQ(render_->GetLightCoeff(), 1.5f);
    RunProbe("SetMotionBlur(0)");
    EXPECT_FALSE(render_->IsMotionBlurOn());
}

// With the blur on, every change of the game camera aims the blur grid
// from the middle of the screen's width, lower down for the further views.
TEST_F(RenderFunctionsTest, CameraChangesAimTheBlurGridByTheMode) {
    const auto level = std::make_unique<CPLevel>();
    level->CreateCameras();
    const CPBlurGrid& grid = *render_->GetBlurGrid();
    // The direction of each vertex points from the centre to the vertex.
    const auto aimedFrom = [&grid](float x, float y) {
        for (int i = 0; i < CPBlurGrid::kVertexCount; ++i) {
            const float dx = grid.vertices[i].x - x;
            const float dy = grid.vertices[i].y - y;
            const plat::gfxx::D3DXVECTOR2& d = grid.directions[i];
            // A cross product near zero means the direction lies along the line from the centre
            // through the vertex, and a non-negative dot product means it points away from the
            // centre rather than back at it.
            if (std::abs(dx * d.y - dy * d.x) > 1e-4f || dx * d.x + dy * d.y < 0.0f) {
                return false;
            }
        }
        return true;
    };
    // ChangeGameCamera moves the centre from 64 to 96 on successive calls, SetCameraPlayer(false)
    // puts it at 32, and SetCameraPlayer(true) brings it back to 64; x stays at 32 throughout.
    const struct {
        const char* call;
        float centreY;
    } steps[] = {{"ChangeGameCamera()", 64.0f},
                 {"ChangeGameCamera()", 96.0f},
                 {"SetCameraPlayer(false)", 32.0f},
                 {"SetCameraPlayer(true)", 64.0f}};
    for (const auto& step : steps) {
        RunProbe(step.call);
        EXPECT_TRUE(aimedFrom(32.0f, step.centreY)) << step.call;
    }
    // With the blur setting off, the camera change below would otherwise move the centre to 32, so
    // finding it still at 64 shows the grid was left alone.
    g_Settings.blur = 0;
    RunProbe("SetCameraPlayer(false)");
    EXPECT_TRUE(aimedFrom(32.0f, 64.0f)) << "with the blur off the grid stays";
}

TEST_F(RenderFunctionsTest, UpdateTrasserStepsTheEffectAndDrawsItWhileItMovesOn) {
    // Step one moves on, steps two and three strike (the second with no object), and step four
    // ends with -1.
    const CPRefPtr<ScriptedEffect> effect(new ScriptedEffect({1, 0, 0, -1}));
    effect->SetRenderable(new boxes::BoxRenderable(Material(20), plat::gfxx::D3DXVECTOR3(0.0f, 0.0f, 5.0f), 0.5f));
    effect->target = new CPGameObject("struck");
    const std::string step = "local status, struck = UpdateTrasser(StringToPointer('" +
                             CPScriptHandles::Format(effect.Get()) +
                             "')) result = status .. (struck and ',' .. PointerToString(struck) or '')";
    EXPECT_EQ(ProbeResult(step), "1");
    EXPECT_GT(IndexedDrawsOfFrame(), 0u);
    // The struck object comes back as its numeric script handle after the comma.
    EXPECT_EQ(ProbeResult(step), "0," + std::to_string(CPScriptHandles::HandleOf(effect->target.Get())));
    effect->target = nullptr;
    EXPECT_EQ(ProbeResult(step), "0") << "a strike without a scripted object";
    EXPECT_EQ(ProbeResult(step), "-1");
    EXPECT_EQ(IndexedDrawsOfFrame(), 0u) << "drawn only after a step that moved it on";
    // The effect has used all four statuses, so a fifth Advance would run past them; these -1
    // answers therefore come without the effect being stepped.
    EXPECT_EQ(ProbeResult("result = UpdateTrasser(nil)"), "-1");
    EXPECT_EQ(ProbeResult("result = UpdateTrasser(StringToPointer('" + CPScriptHandles::Format(render_.Get()) +
                          "'))"),
              "-1")
        << "a handle of another class";
}

TEST_F(RenderFunctionsTest, InitWarningPresentsTheLoadingScreenAtOnce) {
    recording_.calls.clear();
    RunProbe("InitWarning(50)");
    // rfind with position 0 matches only at the start, so this asks whether any recorded call
    // begins with "Present".
    EXPECT_TRUE(std::any_of(recording_.calls.begin(), recording_.calls.end(),
                            [](const std::string& call) { return call.rfind("Present", 0) == 0; }));
}

}  // namespace
