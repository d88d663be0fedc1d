// The two video players: a one-second video made through the encoder shown
// on the "video" texture, its sound, its texture kept or made again, and
// what a failed opening leaves.
#include <gtest/gtest.h>

#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Render/PTextureManager.h"
#include "RendererFixture.h"
#include "core/FrameValues.h"
#include "platform/video/VideoFile.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;

// Ten pictures at ten a second, each its own colour.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                        0xFF00FF, 0x804020, 0x208040, 0x402080, 0x808080};

// The expected side is always strictly above the input, so an exact power still doubles: 512 gives
// 1024, and 0 and 1 both give 2.
TEST(VideoPlayerSizeTest, TextureSidesAreTheNextPowerOfTwoAbove) {
    for (const auto& [side, texture] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{2, 4}, std::pair{480, 512},
                                        std::pair{512, 1024}, std::pair{640, 1024}}) {
        EXPECT_EQ(CPVideoPlayer::NextPowerOfTwo(side), texture) << side;
    }
}

TEST(VideoPlayerSizeTest, VolumeFallsWithTheFourthPowerOfTheSoundVolume) {
    // The three expected values fit -7000 times (1 - volume) to the fourth, cut to a whole number:
    // 0.5 gives -7000 × 0.0625 = -437.5, expected as -437, and full volume gives 0.
    for (const auto& [volume, hundredths] : {std::pair{1.0f, 0}, std::pair{0.5f, -437}, std::pair{0.0f, -7000}}) {
        EXPECT_EQ(CPVideoPlayer::VolumeFor(volume), hundredths) << volume;
    }
}

class VideoPlayerTest : public RendererFixture {
protected:
    void SetUp() override {
        // PixelOf reads each pixel as four bytes, so the screen depth is set to 32 before the
        // renderer starts; the texture test later lowers it to 16.
        g_Settings.screenBPP = 32;
        Start(true);
        // The clip is 40 by 30 at ten pictures a second, one picture per entry of kColours, so it
        // lasts one second.
        ASSERT_TRUE(videotest::VideoWriter(40, 30, 10).Write("data/video/clip.mkv", kColours, true));
        // DeltaTime is zeroed here and in TearDown so Begin shows the first picture and no elapsed
        // time carries from one test into the next.
        DeltaTime = 0.0f;
    }

    void TearDown() override {
        DeltaTime = 0.0f;
        RendererFixture::TearDown();
    }

    static uint32_t PixelOf(Texture& texture, int x, int y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.LockRect(0, &locked, nullptr, 0), S_OK);
        // Pitch is in bytes; dividing it by four turns it into a count of 32-bit pixels per row.
        const uint32_t pixel = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
        texture.UnlockRect(0);
        return pixel;
    }

    static CPRefPtr<CPTexture> VideoEntry(const char* key) { return GetTextureManager()->GetTexture(key); }
};

// Letting go of a player deletes it at the next collection, so the game
// finds no player left behind.
TEST_F(VideoPlayerTest, APlayerLetGoIsDeleted) {
    CPRefPtr<CPAVIPlayer> player(new CPAVIPlayer);
    ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
    player = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetAVIPlayer(), nullptr);
}

TEST_F(VideoPlayerTest, TheThirdPictureLandsInTheVideoTextureWithTheSourcesColours) {
    EXPECT_EQ(GetAVIPlayer(), nullptr);
    CPRefPtr<CPAVIPlayer> player(new CPAVIPlayer);
    // Constructing a player publishes it at once, before any file is opened.
    EXPECT_EQ(GetAVIPlayer(), player.Get());
    ASSERT_EQ(player->Open("clip.mkv", false), S_OK);
    const CPRefPtr<CPTexture> entry = VideoEntry("video");
    EXPECT_EQ(entry->GetName(), "VIDEO");
    ASSERT_EQ(entry->GetTexture(), player->GetPicture());
    // The 40 by 30 clip rounds up to the 64 by 32 texture that GetPicture returns and the "video"
    // entry shares.
    EXPECT_EQ(entry->GetWidth(), 64u);
    EXPECT_EQ(entry->GetHeight(), 32u);
    ASSERT_TRUE(player->Begin());
    EXPECT_EQ(PixelOf(*player->GetPicture(), 5, 15) & 0xFFFFFF, kColours[0]);
    // At ten pictures a second, 0.2 seconds moves the clip from picture 0 to picture 2.
    DeltaTime = 0.2f;
    player->Update();
    EXPECT_EQ(PixelOf(*player->GetPicture(), 5, 15) & 0xFFFFFF, kColours[2]);
    EXPECT_EQ(PixelOf(*player->GetPicture(), 35, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(player->HasEnded());
}

TEST_F(VideoPlayerTest, AtTheEndALoopingPlayerStartsAgainAndAnotherStops) {
    for (const bool loop : {false, true}) {
        CPRefPtr<CPAVIPlayer> player(new CPAVIPlayer);
        ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
        player->SetLoop(loop);
        player->Begin();
        // The last picture is shown and nothing follows it: the video ends,
        // or starts again from the first.
        DeltaTime = 0.95f;
        // 0.95 seconds falls in the slot of the tenth picture (0.9 to 1.0), the last one.
        player->Update();
        EXPECT_EQ(PixelOf(*player->GetPicture(), 5, 15) & 0xFFFFFF, kColours[9]);
        EXPECT_EQ(player->HasEnded(), !loop);
        DeltaTime = 0.1f;
        // A looping player restarted at the end, so 0.1 seconds more shows picture 1; a stopped
        // one stays on picture 9.
        player->Update();
        const uint32_t expected = loop ? kColours[1] : kColours[9];
        EXPECT_EQ(PixelOf(*player->GetPicture(), 5, 15) & 0xFFFFFF, expected) << loop;
        player->End();
    }
}

TEST_F(VideoPlayerTest, SoundPlaysAtTheSettingsVolumeUnlessAskedNotTo) {
    g_Settings.soundVolume = 0.5f;
    CPRefPtr<CPAVIPlayer> silent(new CPAVIPlayer);
    ASSERT_EQ(silent->Open("clip.mkv", true), S_OK);
    // Opening with the second argument true gives a player with no sound buffer.
    EXPECT_EQ(silent->GetSound(), nullptr);
    CPRefPtr<CPAVIPlayer1> heard(new CPAVIPlayer1);
    EXPECT_EQ(GetAVIPlayer1(), heard.Get());
    ASSERT_EQ(heard->Open("clip.mkv"), S_OK);
    ASSERT_NE(heard->GetSound(), nullptr);
    audio::LONG volume = 0;
    heard->GetSound()->GetVolume(&volume);
    EXPECT_EQ(volume, -437);
    // The second player class draws into its own "video1" entry rather than "video".
    EXPECT_EQ(VideoEntry("video1")->GetTexture(), heard->GetPicture());
    heard->Begin();
    audio::DWORD status = 0;
    heard->GetSound()->GetStatus(&status);
    EXPECT_NE(status & audio::DSBSTATUS_PLAYING, 0u);
}

TEST_F(VideoPlayerTest, TheTextureIsKeptForTheSameSizeAndDepthAndMadeAgainOtherwise) {
    ASSERT_TRUE(videotest::VideoWriter(80, 30, 10).Write("data/video/wide.mkv", kColours, false));
    CPRefPtr<CPAVIPlayer> player(new CPAVIPlayer);
    ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
    Texture* first = player->GetPicture();
    // The extra reference keeps the first texture alive, so its address cannot be reused by a new
    // texture and decide the later EXPECT_NE by chance.
    first->AddRef();
    ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
    EXPECT_EQ(player->GetPicture(), first);
    // Same clip, lower screen depth: the player must make a new texture.
    g_Settings.screenBPP = 16;
    ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
    EXPECT_NE(player->GetPicture(), first);
    first->Release();
    ASSERT_EQ(player->Open("wide.mkv", true), S_OK);
    // The 80-wide clip needs 128 texels across, so a different size also makes a new texture.
    EXPECT_EQ(player->GetTextureWidth(), 128u);
}

TEST_F(VideoPlayerTest, AFailedOpeningIsReportedAndTheTextureKeepsWhatItShowed) {
    CPRefPtr<CPAVIPlayer> player(new CPAVIPlayer);
    ASSERT_EQ(player->Open("clip.mkv", true), S_OK);
    Texture* shown = VideoEntry("video")->GetTexture();
    LogCapture log;
    EXPECT_NE(player->Open("missing.mkv", true), S_OK);
    EXPECT_TRUE(log.Contains("DXError if Render/PAVIPlayer on line 82"));
    EXPECT_EQ(VideoEntry("video")->GetTexture(), shown);
    player->Update();  // nothing to play; nothing happens
    CPRefPtr<CPAVIPlayer1> other(new CPAVIPlayer1);
    // A name that climbs out of the video folder fails to open for the second player class too,
    // and is logged the same way.
    EXPECT_NE(other->Open("../clip.mkv"), S_OK);
    EXPECT_TRUE(log.Contains("DXError if Render/PAVIPlayer1 on line 78"));
}

}  // namespace
}  // namespace rendertest
