#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Render/RendererFixture.h"
#include "core/PScriptHandles.h"
#include "support/ScriptRun.h"

namespace {

class RenderFunctionsTest : public rendertest::RendererFixture {
protected:
    void SetUp() override { Start(true); }

    size_t IndexedDrawsOfFrame() {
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
    EXPECT_FLOAT_EQ(render_->GetFadeLevel(), 64.0f);
    RunProbe("SetFade(7)");
    EXPECT_FLOAT_EQ(render_->GetFadeLevel(), 256.0f);
}

TEST_F(RenderFunctionsTest, DrawLineQueuesOneLineForTheFrame) {
    RunProbe("DrawLine(0, 0, 0, 1, 2, 3)");
    EXPECT_EQ(render_->GetLineVertexCount(), 2u);
    Frame();
    EXPECT_EQ(render_->GetLineVertexCount(), 0u);
}

TEST_F(RenderFunctionsTest, InitWarningPresentsTheLoadingScreenAtOnce) {
    recording_.calls.clear();
    RunProbe("InitWarning(50)");
    EXPECT_TRUE(std::any_of(recording_.calls.begin(), recording_.calls.end(),
                            [](const std::string& call) { return call.rfind("Present", 0) == 0; }));
}

}  // namespace
