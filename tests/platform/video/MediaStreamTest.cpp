// The video layer: pictures in order with their colours and times, the
// sound track, rewinding, and what it refuses to open.
#include <gtest/gtest.h>

#include <ostream>

#include "VideoFile.h"
#include "core/Budgets.h"
#include "platform/audio/MusicTypes.h"
#include "platform/video/MediaStream.h"
#include "support/AllocationWatch.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace videotest {
namespace {

using plat::video::MediaStream;
using plat::video::Picture;

const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x808000, 0x008080};

class MediaStreamTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(MediaStreamTest, PicturesComeInOrderWithTheirColoursAndTimes) {
    ASSERT_TRUE(VideoWriter(40, 30, 5).Write("data/video/clip.mkv", kColours, false));
    std::unique_ptr<MediaStream> stream;
    ASSERT_EQ(MediaStream::Open("Data\\Video\\CLIP.mkv", false, stream), plat::S_OK);
    EXPECT_EQ(stream->GetWidth(), 40);
    EXPECT_EQ(stream->GetHeight(), 30);
    EXPECT_TRUE(stream->GetSound().empty());
    Picture picture;
    for (size_t i = 0; i < kColours.size(); ++i) {
        ASSERT_TRUE(stream->NextPicture(picture)) << i;
        EXPECT_NEAR(picture.seconds, static_cast<double>(i) * 0.2, 1e-6);
        ASSERT_EQ(picture.pixels.size(), 40u * 30u);
        EXPECT_EQ(picture.pixels[15 * 40 + 5], 0xFF000000u | kColours[i]) << i;
        EXPECT_EQ(picture.pixels[15 * 40 + 35], 0xFFFFFFFFu) << i;
    }
    EXPECT_FALSE(stream->NextPicture(picture));
    ASSERT_EQ(stream->Rewind(), plat::S_OK);
    ASSERT_TRUE(stream->NextPicture(picture));
    EXPECT_EQ(picture.pixels[0], 0xFF000000u | kColours[0]);
}

TEST_F(MediaStreamTest, TheSoundTrackIsDecodedWholeWhenAskedFor) {
    ASSERT_TRUE(VideoWriter(16, 16, 5).Write("data/video/tone.mkv", kColours, true));
    std::unique_ptr<MediaStream> stream;
    ASSERT_EQ(MediaStream::Open("data/video/tone.mkv", true, stream), plat::S_OK);
    const plat::audio::WAVEFORMATEX& format = stream->GetSoundFormat();
    EXPECT_EQ(format.nChannels, 2);
    // The record is packed: its 32-bit fields are compared as copies, never
    // bound to a reference where they may sit misaligned.
    EXPECT_EQ(plat::audio::DWORD{format.nSamplesPerSec}, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(stream->GetSound().size(), 22050u * 2u);
    EXPECT_NEAR(stream->GetSound()[2 * 10], 8000.0 * std::sin(0.5), 2.0);
    // The pictures still start at the first.
    Picture picture;
    ASSERT_TRUE(stream->NextPicture(picture));
    EXPECT_EQ(picture.pixels[0], 0xFF000000u | kColours[0]);
}

// A sound track is decoded whole only up to what a video's may hold: past
// that, whatever its header said, it is left out with a line naming the
// file, and the pictures still play.
struct SoundTrack {
    const char* name;
    int silenceFrames;
    bool kept;
};

void PrintTo(const SoundTrack& c, std::ostream* out) { *out << c.name; }

class SoundTrackTest : public MediaStreamTest, public ::testing::WithParamInterface<SoundTrack> {};

TEST_P(SoundTrackTest, IsKeptUpToWhatAVideosMayHold) {
    const SoundTrack& c = GetParam();
    ASSERT_TRUE(VideoWriter(16, 16, 5).WriteWithSilence("data/video/long.mkv", kColours, c.silenceFrames));
    LogCapture log;
    std::unique_ptr<MediaStream> stream;
    ASSERT_EQ(MediaStream::Open("data/video/long.mkv", true, stream), plat::S_OK);
    const size_t samples = size_t{2} * VideoWriter::kSilenceFrame * static_cast<size_t>(c.silenceFrames);
    EXPECT_EQ(stream->GetSound().size(), c.kept ? samples : 0u);
    EXPECT_EQ(stream->GetSoundFormat().nChannels, c.kept ? 2 : 0);
    EXPECT_EQ(log.Contains("data/video/long.mkv"), !c.kept);
    Picture picture;
    ASSERT_TRUE(stream->NextPicture(picture));
    EXPECT_EQ(picture.pixels[0], 0xFF000000u | kColours[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, SoundTrackTest,
    ::testing::Values(SoundTrack{"ThirtySecondsOfSilence", 10, true},
                      SoundTrack{"JustPastWhatAVideosMayHold",
                                 static_cast<int>(kMostVideoSoundSamples / (2 * VideoWriter::kSilenceFrame)) + 1,
                                 false}),
    [](const ::testing::TestParamInfo<SoundTrack>& info) { return std::string(info.param.name); });

// A header may promise a track longer than a video's may be before a
// sample is decoded: the track is refused on its word, with the header's
// line, and nothing of it is decoded, though the file holds four frames.
struct PromisedTrack {
    const char* name;
    uint32_t promisedFrames;
    bool kept;
};

void PrintTo(const PromisedTrack& c, std::ostream* out) { *out << c.name; }

class PromisedTrackTest : public MediaStreamTest, public ::testing::WithParamInterface<PromisedTrack> {};

TEST_P(PromisedTrackTest, IsRefusedOnItsHeadersWordBeforeDecoding) {
    const PromisedTrack& c = GetParam();
    WriteBytes("data/video/said.avi", RunLengthAvi::WithSound(8, 8, c.promisedFrames));
    LogCapture log;
    std::unique_ptr<MediaStream> stream;
    ASSERT_EQ(MediaStream::Open("data/video/said.avi", true, stream), plat::S_OK);
    EXPECT_EQ(stream->GetSound().size(), c.kept ? 8u : 0u);
    EXPECT_EQ(stream->GetSoundFormat().nChannels, c.kept ? 2 : 0);
    EXPECT_EQ(log.Lines().size(), c.kept ? 0u : 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Contains("data/video/said.avi: its sound track's header promises more"), !c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PromisedTrackTest,
    ::testing::Values(PromisedTrack{"PromisingWhatItHolds", 4, true},
                      PromisedTrack{"PromisingPastWhatAVideosMayHold",
                                    static_cast<uint32_t>(kMostVideoSoundSamples / 2 + 1), false}),
    [](const ::testing::TestParamInfo<PromisedTrack>& info) { return std::string(info.param.name); });

TEST_F(MediaStreamTest, MissingFilesNonVideosAndOtherProtocolsAreRefused) {
    WriteBytes("data/video/text.mkv", Bytes("not a video at all"));
    struct Case {
        const char* path;
        plat::HRESULT status;
    };
    for (const Case& c : {Case{"data/video/none.mkv", plat::audio::VFW_E_NOT_FOUND},
                          Case{"data/video/text.mkv", plat::audio::VFW_E_UNKNOWN_FILE_TYPE},
                          Case{"http://example.com/a.mkv", plat::audio::VFW_E_NOT_FOUND},
                          Case{"../outside.mkv", plat::audio::VFW_E_NOT_FOUND}}) {
        std::unique_ptr<MediaStream> stream;
        EXPECT_EQ(MediaStream::Open(c.path, false, stream), c.status) << c.path;
        EXPECT_EQ(stream, nullptr);
    }
}

// A video's header may promise any size; one larger than a picture can be
// is refused when it opens, before a picture of that size is made.
struct VideoSize {
    const char* name;
    uint32_t width;
    uint32_t height;
    bool opens;
};

void PrintTo(const VideoSize& c, std::ostream* out) { *out << c.name; }

class VideoSizeTest : public MediaStreamTest, public ::testing::WithParamInterface<VideoSize> {};

TEST_P(VideoSizeTest, IsCappedBeforeItsPicturesAreMade) {
    const VideoSize& c = GetParam();
    WriteBytes("data/video/clip.avi", RunLengthAvi::Bytes(c.width, c.height));
    LogCapture log;
    std::unique_ptr<MediaStream> stream;
    const AllocationWatch watch;
    const plat::HRESULT status = MediaStream::Open("data/video/clip.avi", false, stream);
    Picture picture;
    const bool pictured = stream != nullptr && stream->NextPicture(picture);
    if (c.opens) {
        EXPECT_EQ(status, plat::S_OK);
        EXPECT_TRUE(pictured);
        EXPECT_EQ(picture.pixels.size(), size_t{c.width} * c.height);
    } else {
        EXPECT_EQ(status, plat::audio::VFW_E_UNKNOWN_FILE_TYPE);
        EXPECT_EQ(stream, nullptr);
        EXPECT_LT(watch.Largest(), size_t{1} << 20);
        EXPECT_TRUE(log.Contains("data/video/clip.avi")) << "the log names the file";
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, VideoSizeTest,
                         ::testing::Values(VideoSize{"TallerThanAPicture", 44, 655112, false},
                                           VideoSize{"WiderThanAPicture", 4100, 8, false},
                                           VideoSize{"AsWideAsAPictureCanBe", 4096, 8, true}),
                         [](const ::testing::TestParamInfo<VideoSize>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace videotest
