// A level loaded and started as the scripts do it, with the real model
// library over a recording renderer, gives back as it is deleted what it
// made outside itself: its sky with the sky's pictures and weather, and its
// layers of the renderer's queue.
#include <gtest/gtest.h>

#include <string>

#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/SkyFixture.h"
#include "Render/PQueueRecord.h"
#include "core/LiveTexels.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/LevelPlayFixture.h"
#include "platform/Random.h"
#include "platform/gfxx/PictureFiles.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "support/KeptShadowMatrix.h"
#include "support/LoadRoom.h"
#include "support/RefusalSweep.h"
#include "support/ScriptRun.h"

namespace {

// Frames after which the queue has forgotten what was drawn: each record
// goes in the first frame that finds it stale, a layer's buckets first.
constexpr int kForgetFrames = 3 * (CPQueueRecord::kStaleFrames + 1);
constexpr uint32_t kLargeSide = 512;
constexpr int kManyStates = 2000;

class LevelEndTest : public skytest::SkyFixture {
protected:
    void SetUp() override {
        StartSky(true);
        WriteCloudFile("layer.txt", skytest::kLayer);
        WriteCloudFile("puff.txt", skytest::kPuff);
        level_test::WriteLevel("level1", level_test::GoldenLevelBytes());
    }

    // A level seeds the random sequence from the clock.
    void TearDown() override {
        DestroyLevel();
        plat::SeedRand(1);
        CollectGarbage();
        SkyFixture::TearDown();
    }

    // The levels' sky: its dome shows the picture, and its weather file
    // holds that many states.
    static void WriteSky(const std::string& picture, int states) {
        skytest::SkyText sky;
        sky.domeTexture = picture;
        WriteCloudFile("skyscape1.txt", sky.Text());
        std::string weather = "states " + std::to_string(states) + "\n";
        for (int i = 0; i < states; ++i) {
            weather += skytest::WeatherState("layer.txt", 1.0f);
        }
        WriteCloudFile("weather.txt", weather);
    }

    // Loaded as InitLevel loads it, and started when asked.
    static void Load(bool start) {
        RunProbe("if not InitLevel('level1') then error('not loaded') end");
        if (start) {
            RunProbe("StartLevel()");
        }
    }

    // Drawn in a frame, then deleted as DeleteLevel deletes it.
    void Delete(bool started) {
        Frame();
        RunProbe(started ? "StopLevel() DeleteLevel()" : "DeleteLevel()");
    }

    // Frames until the queue has forgotten what was drawn, and what the
    // recording device noted of them forgotten too.
    void ForgetFrames() {
        for (int frame = 0; frame < kForgetFrames; ++frame) {
            Frame();
        }
        decltype(recording_.calls)().swap(recording_.calls);
        decltype(recording_.draws)().swap(recording_.draws);
        decltype(recording_.copies)().swap(recording_.copies);
    }

    CPAnimationRegistry registry;
    CPMeshLibrary library;
    KeptShadowMatrix shadow;
};

// The first level fills what the process keeps between levels; the second's
// sky shows a large picture and has many weather states, and neither is
// kept once it is deleted.
TEST_F(LevelEndTest, TheSkysPictureAndWeatherGoWithTheLevel) {
    WriteSky("data/textures/sky.tga", 1);
    Load(false);
    Delete(false);
    ForgetFrames();
    const refusal::LiveCounts before = refusal::CountLive();
    WriteBytes("data/textures/large.bmp", picturefiles::BmpRunLengthSquare(kLargeSide));
    WriteSky("data/textures/large.bmp", kManyStates);
    Load(false);
    ASSERT_EQ(GetRender()->GetSky()->GetWeather().GetStates().size(), static_cast<size_t>(kManyStates));
    ASSERT_GE(LiveTexels::Texels(), before.texels + SquareTexels(kLargeSide));
    Delete(false);
    ForgetFrames();
    const refusal::LiveCounts after = refusal::CountLive();
    EXPECT_TRUE(after == before) << refusal::Difference(before, after);
}

TEST_F(LevelEndTest, TheRenderQueueKeepsNoLayerOfADeletedLevel) {
    WriteSky("data/textures/sky.tga", 1);
    Load(true);
    Delete(true);
    ForgetFrames();
    for (const int32_t layer : {CPLevel::kPathLayer, CPLevel::kTerrainLayer, CPLevel::kBoxLayer,
                                CPLevel::kPathSecondLayer}) {
        EXPECT_EQ(render_->GetQueue().count(layer), 0u) << "layer " << layer;
    }
}

}  // namespace
