// The sky drawn on OpenGL by its warm-up: a dark dome and a sun where its
// keyframe's orbit angle puts it, against a kept picture.
#include <gtest/gtest.h>

#include "Render/PixelReference.h"
#include "SkyFixture.h"
#include "support/SourcePaths.h"

namespace skytest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

class SkyPixelTest : public SkyFixture {
protected:
    void SetUp() override { StartSky(false); }

    // The device looks from the dome's centre along +x, z up.
    void LookAlongX() {
        Device& device = *render_->GetDevice();
        const D3DXVECTOR3 eye(0, 0, 0);
        const D3DXVECTOR3 at(1, 0, 0);
        const D3DXVECTOR3 up(0, 0, 1);
        D3DXMATRIX view;
        D3DXMATRIX projection;
        D3DXMATRIX world;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 2000.0f);
        D3DXMatrixIdentity(&world);
        device.SetTransform(D3DTS_VIEW, &view);
        device.SetTransform(D3DTS_PROJECTION, &projection);
        device.SetTransform(D3DTS_WORLD, &world);
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
};

TEST_F(SkyPixelTest, TheSunShowsWhereItsKeyframesOrbitAngleGives) {
    struct Case {
        float orbitDegrees;
        float x;
        float y;  // pixel centre of the sun
    };
    // Half a turn: straight ahead; 20 degrees more: 20 degrees up, at
    // 32 - 32 tan 20 / tan 0.5.
    const Case cases[] = {{180.0f, 32.0f, 32.0f}, {200.0f, 32.0f, 10.7f}};
    std::vector<uint32_t> pixels;
    for (const Case& c : cases) {
        SkyText text;
        text.radius = 500.0f;
        text.distance = 400.0f;
        text.halfSize = 40.0f;
        text.keys[0].bands = {20.0f, 50.0f};
        text.keys[0].orbitDegrees = c.orbitDegrees;
        text.layers.clear();
        LoadSky(text);
        LookAlongX();
        render_->WarmUpSky();
        pixels = rendertest::ReadBackPixels(*render_->GetDevice(), kScreen);
        float sumX = 0;
        float sumY = 0;
        int bright = 0;
        for (int y = 0; y < kScreen; ++y) {
            for (int x = 0; x < kScreen; ++x) {
                if (((pixels[y * kScreen + x] >> 16) & 0xFF) > 200) {
                    sumX += static_cast<float>(x) + 0.5f;
                    sumY += static_cast<float>(y) + 0.5f;
                    ++bright;
                }
            }
        }
        ASSERT_GT(bright, 4) << c.orbitDegrees;
        EXPECT_NEAR(sumX / static_cast<float>(bright), c.x, 1.5f) << c.orbitDegrees;
        EXPECT_NEAR(sumY / static_cast<float>(bright), c.y, 1.5f) << c.orbitDegrees;
        // The dome fills the upper half; below the horizon nothing is drawn.
        EXPECT_NE(pixels[4 * kScreen + 4] & 0xFFFFFF, 0u);
        EXPECT_EQ(pixels[60 * kScreen + 4] & 0xFFFFFF, 0u);
    }
    rendertest::ExpectLikeReference(pixels, TestDataDir() + "/sky_sun.png", kScreen);
}

}  // namespace
}  // namespace skytest
