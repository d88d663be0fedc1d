// The super weapon's flash drawn by the renderer on OpenGL with the game's
// own "super.fx": the quad covers the whole screen and adds its grey.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "game/weapons/PSuper.h"
#include "support/SourcePaths.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// Elapsed time for the single Update, and the RGB expected across the screen afterwards.
struct FlashCase {
    std::string name;
    float step;
    uint32_t colour;
};

void PrintTo(const FlashCase& c, std::ostream* out) { *out << c.name; }

class SuperPixelTest : public rendertest::RendererFixture, public ::testing::WithParamInterface<FlashCase> {
protected:
    void SetUp() override {
        Start(false);
        // Copies the game's super.fx from the source tree into the fixture's files, so the
        // renderer draws with that shader.
        WriteBytes("data/effects/super.fx", ReadBytes(SourceDir() + "/data/effects/super.fx"));
    }

    void TearDown() override {
        // DeltaTime is global and set by the test; resetting it keeps later tests from inheriting
        // the step.
        DeltaTime = 0.0f;
        RendererFixture::TearDown();
    }
};

TEST_P(SuperPixelTest, FlashCoversTheScreen) {
    const FlashCase& c = GetParam();
    const CPRefPtr<CPSuper> prototype(new CPSuper("flash"));
    ASSERT_TRUE(prototype->Init({"none"}));
    const CPRefPtr<CPShot> flash = prototype->Clone();
    flash->Launch(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1), -1.0f, nullptr);
    // The brightness follows the time passed in this Update: black at 0, grey at 0.1, white by
    // 0.3.
    DeltaTime = c.step;
    ASSERT_TRUE(flash->Update());
    for (int frame = 0; frame < 2; ++frame) {
        Submit(flash);
        Frame();
    }
    const std::vector<uint32_t> pixels = Pixels();
    // Both top corners, the centre and both bottom corners, all covered by a full-screen quad.
    for (const int at : {0, kScreen - 1, kScreen * kScreen / 2 + kScreen / 2, kScreen * (kScreen - 1),
                         kScreen * kScreen - 1}) {
        // Alpha is masked off, so only RGB is compared.
        EXPECT_EQ(pixels[static_cast<size_t>(at)] & 0xFFFFFFu, c.colour) << "pixel " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Brightness, SuperPixelTest,
                         ::testing::Values(FlashCase{"BlackAtLaunch", 0.0f, 0x000000u},
                                           FlashCase{"GreyWhileRising", 0.1f, 0x646464u},
                                           FlashCase{"WhiteOnceRisen", 0.3f, 0xFFFFFFu}),
                         [](const ::testing::TestParamInfo<FlashCase>& info) { return info.param.name; });

}  // namespace
