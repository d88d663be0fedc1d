/*
 * Tests the sound device over a recording mixer that writes each voice's gain, pitch, data and
 * state into a shared AudioRecord and returns the failures planted there. SetUp makes the device
 * from the mixer, and buffers are then made through the device. Voices appear in record_->voices
 * in the order the buffers were made, so voices[0] is the first buffer. Setting fields such as
 * lost, restoreFailures or failures on the record changes what the device's later calls return,
 * which lets the tests reach paths the real output cannot.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/RecordingMixer.h"

using namespace audiotest;

namespace {

// The device over the recording mixer, for what the real output cannot
// show: the gains and pitches it was given, lost buffers, failing calls.
class RecordingMixerTest : public testing::Test {
protected:
    // The mixer goes to the device by unique_ptr, while record_ stays with the fixture so the test
    // can still read and change it.
    void SetUp() override {
        ASSERT_EQ(Device::Create(std::make_unique<RecordingMixer>(record_), device_), plat::S_OK);
    }

    // A failed create is reported as a test failure but still returns, giving a null buffer.
    std::shared_ptr<SoundBuffer> Make(const WAVEFORMATEX& format, DWORD bytes) {
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device_->CreateSoundBuffer(Desc(&format, bytes, kControls), buffer), plat::S_OK);
        return buffer;
    }

    std::shared_ptr<AudioRecord> record_ = std::make_shared<AudioRecord>();
    std::shared_ptr<Device> device_;
};

TEST_F(RecordingMixerTest, VolumeBecomesGainInDecibels) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 100);
    const struct {
        LONG volume;
        float gain;
    } cases[] = {{0, 1.0f}, {-600, 0.501187f}, {-2000, 0.1f}, {-7000, 3.16228e-4f}, {-10000, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_EQ(buffer->SetVolume(c.volume), plat::S_OK);
        // Gain is 10^(volume/2000): -600 gives 10^-0.3 ≈ 0.501187 and -7000 gives 10^-3.5 ≈
        // 3.16228e-4, while -10000 is taken as full silence, 0 rather than 10^-5. The tolerance is
        // relative to each expected gain, so the zero case must match exactly.
        EXPECT_NEAR(record_->voices[0]->gain, c.gain, c.gain * 1e-4f) << c.volume;
    }
}

TEST_F(RecordingMixerTest, FrequencyBecomesPitchAgainstTheOwnRate) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 100);
    ASSERT_EQ(buffer->SetFrequency(33075), plat::S_OK);
    // Pitch is the set frequency over the buffer's own rate: 33075 / 22050 = 1.5, and
    // DSBFREQUENCY_ORIGINAL brings it back to 1.
    EXPECT_FLOAT_EQ(record_->voices[0]->pitch, 1.5f);
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), plat::S_OK);
    EXPECT_FLOAT_EQ(record_->voices[0]->pitch, 1.0f);
}

TEST_F(RecordingMixerTest, NewBuffersHoldSilenceAndUnlockHandsOverTheBytes) {
    std::shared_ptr<SoundBuffer> eight = Make(Pcm(1, 8, 22050), 6);
    std::shared_ptr<SoundBuffer> sixteen = Make(Pcm(2, 16, 22050), 8);
    // Silence is 0x80 for 8-bit samples and 0x00 for 16-bit ones, so each new voice is filled
    // according to its own sample width.
    EXPECT_EQ(record_->voices[0]->data, std::vector<uint8_t>(6, 0x80));
    EXPECT_EQ(record_->voices[1]->data, std::vector<uint8_t>(8, 0x00));
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Fill(*sixteen, bytes, sizeof(bytes)), plat::S_OK);
    // The bytes have reached the voice by the time Fill returns.
    EXPECT_EQ(record_->voices[1]->data, std::vector<uint8_t>(bytes, bytes + 8));
}

TEST_F(RecordingMixerTest, LostBufferRefusesPlayUntilRestored) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 100);
    RecordedVoice& voice = *record_->voices[0];
    voice.lost = true;
    // Two restores fail before one succeeds, so the third Restore below is the first to return
    // S_OK.
    voice.restoreFailures = 2;
    // While the voice is lost, Status, Play and Lock all report the loss instead of acting.
    EXPECT_EQ(Status(*buffer), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    void* audio = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), plat::S_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), plat::S_OK);
    EXPECT_EQ(Status(*buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(RecordingMixerTest, InjectedFailuresComeBackFromTheirCalls) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 100);
    record_->failures[AudioCall::SetFrequency] = plat::E_FAIL;
    record_->failures[AudioCall::CreateSoundBuffer] = DSERR_OUTOFMEMORY;
    EXPECT_EQ(buffer->SetFrequency(22050), plat::E_FAIL);
    // A failed SetFrequency leaves the voice at its starting pitch of 1.0.
    EXPECT_EQ(record_->voices[0]->pitch, 1.0f);
    const WAVEFORMATEX format = Pcm(1, 16, 22050);
    std::shared_ptr<SoundBuffer> other;
    EXPECT_EQ(device_->CreateSoundBuffer(Desc(&format, 100, kControls), other), DSERR_OUTOFMEMORY);
    EXPECT_EQ(other, nullptr);
    // The failed create adds no voice and leaves other null.
    EXPECT_EQ(record_->voices.size(), 1u);
}

TEST_F(RecordingMixerTest, PrimaryFormatNeedsPriorityAndReachesTheMixer) {
    std::shared_ptr<SoundBuffer> primary;
    ASSERT_EQ(device_->CreateSoundBuffer(Desc(nullptr, 0, DSBCAPS_PRIMARYBUFFER), primary), plat::S_OK);
    const WAVEFORMATEX format = Pcm(2, 8, 22050);
    // Without a priority level, the primary format is refused and never reaches the mixer.
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    EXPECT_FALSE(record_->outputFormat.has_value());
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), plat::S_OK);
    ASSERT_EQ(primary->SetFormat(&format), plat::S_OK);
    ASSERT_TRUE(record_->outputFormat.has_value());
    // Two channels of 8-bit samples give a block align of 2 × 1 = 2 bytes and 22050 × 2 = 44100
    // bytes per second.
    EXPECT_EQ(record_->outputFormat->nBlockAlign, 2);
    EXPECT_EQ(DWORD{record_->outputFormat->nAvgBytesPerSec}, 44100u);
    // A level value the device does not accept is refused.
    EXPECT_EQ(device_->SetCooperativeLevel(nullptr, 5), DSERR_INVALIDPARAM);
}

TEST_F(RecordingMixerTest, ReleasingTheLastReferenceReleasesTheVoice) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 100);
    std::weak_ptr<Device> device = device_;
    device_.reset();
    EXPECT_FALSE(record_->voices[0]->released);
    // A buffer holds its device, so dropping the fixture's reference keeps the device alive and
    // the voice unreleased until the buffer goes too.
    EXPECT_FALSE(device.expired()) << "a buffer keeps its device";
    buffer.reset();
    EXPECT_TRUE(record_->voices[0]->released);
    EXPECT_TRUE(device.expired());
}

}  // namespace
