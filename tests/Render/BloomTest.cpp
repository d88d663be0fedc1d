// The bloom and blur post effects: which passes run under which settings,
// the speed ratio, a reset to a new size, and on OpenGL the glow around a
// bright box and the smear of a moving car against kept pictures.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "PixelReference.h"
#include "Render/PBloom.h"
#include "Render/RenderDevice.h"
#include "RenderFixture.h"
#include "RendererFixture.h"
#include "support/SourcePaths.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

constexpr const char* kPostFiles[] = {"effects/bloom.fx",        "effects/bloom2.fx",       "effects/bloom_grain.fx",
                                      "effects/blur.fx",         "textures/blurmask_2.tga", "textures/noise.png"};

// An unlit white material, so the box is as bright as a picture gets.
constexpr const char* kWhiteEffect =
    "technique T { pass P { Lighting = false; TextureFactor = 0xFFFFFFFF;"
    " Stage[0].ColorOp = SelectArg1; Stage[0].ColorArg1 = TFactor;"
    " Stage[0].AlphaOp = SelectArg1; Stage[0].AlphaArg1 = TFactor; } }";

void CopyPostFiles(const char* skipped = "") {
    for (const char* file : kPostFiles) {
        if (std::string(file) != skipped) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
    }
}

CPBloom& Bloom(CPRender& render) { return dynamic_cast<CPBloom&>(*render.GetPostEffect()); }

struct PassCase {
    const char* name;
    int32_t bloom;
    int32_t blur;
    float carSpeed;
    const char* missingFile;
    std::vector<int32_t> copyWidths;  // destinations of the back-buffer copies, in order
    size_t screenDraws;
};

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class BloomPassTest : public RendererFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(BloomPassTest, RunsThePassesTheSettingsAndFilesAllow) {
    const PassCase& c = GetParam();
    CopyPostFiles(c.missingFile);
    g_Settings.bloom = c.bloom;
    g_Settings.blur = c.blur;
    Start(true);
    Bloom(*render_).SetVelocitySource([&c] { return D3DXVECTOR4(c.carSpeed, 0, 0, 0); });
    WriteBytes("data/effects/white.fx", Bytes(kWhiteEffect));
    // Layer 130 begins the post effect, the screen layer 195 ends it.
    Submit(Box(materials_->GetMaterial(130, "white.fx", {}), D3DXVECTOR3(0, 0, 0)));
    recording_.copies.clear();
    recording_.draws.clear();
    Frame();
    std::vector<int32_t> widths;
    for (const RecordedCopy& copy : recording_.copies) {
        widths.push_back(copy.destRect.right);
    }
    EXPECT_EQ(widths, c.copyWidths);
    const size_t screenDraws = std::count_if(recording_.draws.begin(), recording_.draws.end(),
                                             [](const RecordedDraw& draw) { return !draw.call.indexed; });
    EXPECT_EQ(screenDraws, c.screenDraws);
    // Whatever ran, the frame ends with its usual states.
    const DeviceState& state = render_->GetDevice()->State();
    EXPECT_EQ(state.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(state.fvf, kVertexFvf);
}

// Blur (while the car moves): its pass and the blend back; glow: a pass of
// each glow effect, the grain laid into the glow and one draw over the
// screen (without the grain effect the sum and the grain apart, without the
// grain picture the sum alone).
INSTANTIATE_TEST_SUITE_P(
    Settings, BloomPassTest,
    ::testing::Values(PassCase{"BlurAndGlow", 1, 1, 10, "", {64, 256}, 6},
                      PassCase{"GlowOnlyWithoutBlur", 1, 0, 10, "", {256}, 4},
                      PassCase{"GlowOnlyWhenTheCarStands", 1, 1, 0, "", {256}, 4},
                      PassCase{"NothingWithoutBloom", 0, 1, 10, "", {}, 0},
                      PassCase{"GlowStillWithoutBlurEffect", 1, 1, 10, "effects/blur.fx", {256}, 4},
                      PassCase{"BlurStillWithoutGlowEffect", 1, 1, 10, "effects/bloom.fx", {64}, 2},
                      PassCase{"GlowAndGrainApartWithoutGrainEffect", 1, 0, 10, "effects/bloom_grain.fx", {256}, 4},
                      PassCase{"GlowWithoutGrainPicture", 1, 0, 10, "textures/noise.png", {256}, 3}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(BloomSpeedTest, RatioIsTheCarSpeedOverTwentyFiveWithinZeroAndOne) {
    struct Case {
        D3DXVECTOR4 velocity;
        float ratio;
    };
    const Case cases[] = {{{0, 0, 0, 9}, 0.0f},   {{3, 4, 0, 0}, 0.2f},    {{0, 0, -12.5f, 0}, 0.5f},
                          {{15, 20, 0, 0}, 1.0f}, {{300, 400, 0, 0}, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CPBloom::SpeedRatio(c.velocity), c.ratio) << c.velocity.x << "," << c.velocity.z;
    }
}

class BloomResetTest : public RenderFixture {};

TEST_F(BloomResetTest, AResetToANewSizeMakesTargetsAndQuadsOfThatSize) {
    OpenDevice(true);
    CopyPostFiles();
    CPBloom bloom;
    bloom.SetVelocitySource([] { return D3DXVECTOR4(10, 0, 0, 0); });
    EXPECT_EQ(bloom.GetFullScreenQuad()[0].x, 1023.5f);
    bloom.Init(device_.get());
    EXPECT_EQ(bloom.GetFullScreenQuad()[1].x, 63.5f);
    EXPECT_EQ(bloom.GetFullScreenQuad()[1].y, 63.5f);

    bloom.OnLostDevice();
    params_.BackBufferWidth = 32;
    params_.BackBufferHeight = 16;
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    bloom.Init(device_.get());
    EXPECT_EQ(bloom.GetFullScreenQuad()[1].x, 31.5f);
    EXPECT_EQ(bloom.GetFullScreenQuad()[1].y, 15.5f);
    device_->BeginScene();
    bloom.Begin();
    ASSERT_EQ(recording_.copies.size(), 1u);
    EXPECT_EQ(recording_.copies[0].destRect.right, 32);
    EXPECT_EQ(recording_.copies[0].destRect.bottom, 16);
}

// On OpenGL: a white box in a black frame with the post effects.
class BloomPixelTest : public RendererFixture {
protected:
    void SetUp() override {
        CopyPostFiles();
        Start(false);
        WriteBytes("data/effects/white.fx", Bytes(kWhiteEffect));
    }

    // Two frames of a white box at the centre on the layer, seen from -y.
    std::vector<uint32_t> Draw(int32_t layer, const D3DXVECTOR3& centre) {
        render_->SetLayerCamera(layer, boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0)));
        const CPRefPtr<CPGameObject> box = Box(materials_->GetMaterial(layer, "white.fx", {}), centre, 0.4f);
        for (int frame = 0; frame < 2; ++frame) {
            Submit(box);
            Frame();
        }
        return ReadBackPixels(*render_->GetDevice(), kScreen);
    }

    static int Grey(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kScreen + x] & 0xFF; }
};

TEST_F(BloomPixelTest, GlowBrightensTheSurroundingsOfABrightBox) {
    g_Settings.bloom = 0;
    const std::vector<uint32_t> plain = Draw(130, D3DXVECTOR3(0, 0, 0));
    g_Settings.bloom = 1;
    const std::vector<uint32_t> glowing = Draw(130, D3DXVECTOR3(0, 0, 0));
    // The box covers the middle; find its right edge on the middle row.
    int edge = kScreen / 2;
    while (edge < kScreen && Grey(plain, edge, kScreen / 2) == 255) {
        ++edge;
    }
    ASSERT_LT(edge, kScreen - 4);
    // The first pixel beside it: black without the glow, lit with it.
    EXPECT_EQ(Grey(plain, edge, kScreen / 2), 0);
    EXPECT_GT(Grey(glowing, edge, kScreen / 2), 30);
    // Far from the box only the faint grain remains.
    EXPECT_LT(Grey(glowing, 2, 2), 16);
    ExpectLikeReference(glowing, TestDataDir() + "/bloom_glow.png", kScreen);
}

TEST_F(BloomPixelTest, BlurSmearsOutwardsWithTheCarsSpeed) {
    // Drawn before the first layer at 120 (the screen layer), so the blur
    // takes it; no later layer ends the pass with a glow.
    D3DXVECTOR4 velocity(0, 0, 0, 0);
    Bloom(*render_).SetVelocitySource([&velocity] { return velocity; });
    const D3DXVECTOR3 right(-1.6f, 0, 0);  // +x is to the left from here
    const std::vector<uint32_t> still = Draw(20, right);
    velocity = D3DXVECTOR4(0, 25, 0, 0);
    const std::vector<uint32_t> moving = Draw(20, right);
    int edge = kScreen / 2;
    while (edge < kScreen && Grey(still, edge, kScreen / 2) != 255) {
        ++edge;
    }
    while (edge < kScreen && Grey(still, edge, kScreen / 2) == 255) {
        ++edge;
    }
    ASSERT_LT(edge, kScreen - 2);
    // Outside the box, away from the centre, the streak; inside, towards
    // the centre, nothing moves in.
    EXPECT_EQ(Grey(still, edge + 1, kScreen / 2), 0);
    EXPECT_GT(Grey(moving, edge + 1, kScreen / 2), 40);
    EXPECT_EQ(Grey(moving, kScreen / 2, kScreen / 2), 0);
    ExpectLikeReference(moving, TestDataDir() + "/bloom_blur.png", kScreen);
}

}  // namespace
}  // namespace rendertest
