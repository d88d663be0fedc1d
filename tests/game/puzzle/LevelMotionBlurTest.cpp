// The level feeds the motion blur the speed of its player's car, on a
// recording renderer with the post effects' own files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Render/BoxRenderable.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/LiveTexels.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/CarFixture.h"
#include "platform/gfx/Recording.h"
#include "platform/gfx/Unknown.h"
#include "support/SourcePaths.h"

namespace car_test {
namespace {

constexpr int kScreen = 64;

class LevelMotionBlurTest : public CarTest {
protected:
    LevelMotionBlurTest() {
        for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga", "effects/bloom.fx",
                                 "effects/bloom2.fx", "effects/blur.fx", "textures/blurmask_2.tga",
                                 "textures/noise.png"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        WriteBytes("data/effects/white.fx", Bytes("technique T { pass P { Lighting = false; } }"));
        g_Settings.screenWidth = kScreen;
        g_Settings.screenHeight = kScreen;
        g_Settings.bloom = 1;
        g_Settings.blur = 1;
        render_ = new CPRender([this] { return plat::gfx::CreateRecordingDirect3D(&recording_); });
        EXPECT_TRUE(render_->Begin());
    }
    ~LevelMotionBlurTest() override {
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
    }

    // The widths of the back-buffer copies of a frame with a box on the
    // layer that begins the post effect: the blur's copy is 64 wide, the
    // glow's 256.
    std::vector<int32_t> CopiesOfAFrame() {
        CPRefPtr<CPGameObject> box(new CPGameObject(CPGameObject::KindMesh, "box"));
        box->SetRenderable(
            new boxes::BoxRenderable(materials_->GetMaterial(130, "white.fx", {}), D3DXVECTOR3(0, 0, 0), 0.5f));
        render_->GetRenderBlock()->DrawObject(box);
        recording_.copies.clear();
        ++FrameCounter;
        render_->Update();
        std::vector<int32_t> widths;
        for (const plat::gfx::RecordedCopy& copy : recording_.copies) {
            widths.push_back(copy.destRect.right);
        }
        return widths;
    }

    plat::gfx::Recording recording_;
    std::unique_ptr<CPMaterialManager> materials_ = std::make_unique<CPMaterialManager>();
    CPRefPtr<CPRender> render_;
};

TEST_F(LevelMotionBlurTest, TheBlurFollowsThePlayersCarWhileTheLevelLasts) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    auto level = std::make_unique<CPLevel>();
    level->Player = vehicle;
    EXPECT_EQ(CopiesOfAFrame(), std::vector<int32_t>{256}) << "a car at rest blurs nothing";

    vehicle->ApplyImpulse(vehicle->GetPosition(), {25.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(CopiesOfAFrame(), (std::vector<int32_t>{64, 256})) << "a moving car blurs";

    level.reset();
    EXPECT_EQ(CopiesOfAFrame(), std::vector<int32_t>{256}) << "without a level nothing blurs";
}

// What the blur was made of for a level (its effect, mask and targets) goes
// with the level.
TEST_F(LevelMotionBlurTest, WhatTheBlurTookGoesWithTheLevel) {
    CopiesOfAFrame();
    CollectGarbage();
    const uint64_t texels = LiveTexels::Texels();
    const uint64_t deviceObjects = plat::gfx::Unknown::Alive();
    auto level = std::make_unique<CPLevel>();
    CopiesOfAFrame();
    ASSERT_GT(LiveTexels::Texels(), texels) << "a level's frame makes the blur";
    level.reset();
    CollectGarbage();
    EXPECT_EQ(LiveTexels::Texels(), texels);
    EXPECT_EQ(plat::gfx::Unknown::Alive(), deviceObjects);
}

}  // namespace
}  // namespace car_test
