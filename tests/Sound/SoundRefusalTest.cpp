// Sound lists, waves and music refused at any allocation of their loads,
// over the real output (OpenAL's null output): what a refusal took goes
// back, the sound library's buffers and sources and the open files too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "core/Settings.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/AudioTestSupport.h"
#include "support/RefusalSweepExpect.h"
#include "support/ScratchFolder.h"
#include "support/WaveBytes.h"

namespace {

std::string Wave(uint16_t channels, uint32_t bytes) {
    return wavebytes::Riff(wavebytes::Fmt(channels, 16, 22050) + wavebytes::Chunk("data", std::string(bytes, '\x10')));
}

class SoundRefusalTest : public ::testing::Test {
protected:
    void TearDown() override {
        CollectGarbage();
        ResetSettings();
    }

    ScratchFolder folder_;
    // One output for the whole test, as the game keeps it open.
    const std::shared_ptr<plat::audio::AlDevice> output_ = plat::audio::AlDevice::Acquire();
};

// Plain and placed sounds of three waves, one of them named twice of each
// kind, so that lines share samples.
TEST_F(SoundRefusalTest, RefusedAtEveryAllocationASoundListLeavesNothingBehind) {
    ASSERT_NE(output_, nullptr);
    WriteBytes("data/sounds/mono.wav", Bytes(Wave(1, 512)));
    WriteBytes("data/sounds/stereo.wav", Bytes(Wave(2, 1024)));
    WriteBytes("data/sounds/step.wav", Bytes(Wave(1, 256)));
    const std::string list =
        "click;mono.wav\r\nplaced;mono.wav;3d\r\nmusic box;stereo.wav\r\n"
        "step;step.wav;3d\r\nstep again;STEP.wav;3d\r\nclick again;mono.wav\r\n";
    CNAudio bank;
    ASSERT_EQ(bank.Init(nullptr), plat::S_OK);
    const auto loadList = [&bank, &list] {
        bank.LoadSoundList(list.data(), static_cast<int32_t>(list.size()));
        bool made = bank.GetNamedSounds().size() == 6;
        for (const auto& [name, sound] : bank.GetNamedSounds()) {
            made = made && sound && sound->IsLoaded();
        }
        bank.ReleaseSounds();
        return made;
    };
    ExpectRefusedAtEveryPointLeavingNothing(loadList, 50);
}

TEST_F(SoundRefusalTest, RefusedAtEveryAllocationAPieceOfMusicLeavesNothingBehind) {
    ASSERT_NE(output_, nullptr);
    std::filesystem::create_directories("data/music");
    ASSERT_TRUE(audiotest::WriteTone("data/music/piece.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 0.1));
    const auto loadPiece = [] {
        const CPRefPtr<CPMusic> music(new CPMusic);
        music->Play("piece.wav", false);
        return music->IsPlaying();
    };
    ExpectRefusedAtEveryPointLeavingNothing(loadPiece, 5);
}

}  // namespace
