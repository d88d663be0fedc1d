#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Sound/NSound.h"
#include "core/PRefPtr.h"
#include "core/Settings.h"
#include "platform/audio/RecordingMixer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/WaveBytes.h"

// Sounds over the recording mixer, with wave files written into the
// scratch game folder; the class-wide sound values start afresh.
class SoundFixture : public testing::Test {
protected:
    SoundFixture() { plat::audio::Device::Create(std::make_unique<plat::audio::RecordingMixer>(record), device); }

    void SetUp() override {
        keptSpeedFactor = CNSound::GetSpeedFactor();
        CNSound::SetMasterVolume(0.0f);
        CNSound::SetSpeedFactor(1.0f);
    }

    // The speed factor is the process's: a test that changes it must not
    // leave later sounds playing at its pitch.
    void TearDown() override {
        CNSound::SetSpeedFactor(keptSpeedFactor);
        CollectGarbage();
        ResetSettings();
    }

    // A PCM wave of the given shape holding data, claiming its real size.
    static std::string PcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& data) {
        return wavebytes::Riff(wavebytes::Fmt(channels, bits, rate) + wavebytes::Chunk("data", data));
    }

    static void WriteSoundFile(const std::string& name, const std::string& bytes) {
        WriteBytes("data/sounds/" + name, Bytes(bytes));
    }

    CPRefPtr<CNSound> MakeSound(const std::string& name, int32_t flags = 0) {
        return CPRefPtr<CNSound>(new CNSound(device.get(), "Data\\Sounds\\" + name, flags));
    }

    static plat::audio::LONG Volume(const CNSound& sound) {
        plat::audio::LONG volume = 1;
        sound.GetBuffer()->GetVolume(&volume);
        return volume;
    }

    static plat::audio::DWORD Frequency(const CNSound& sound) {
        plat::audio::DWORD frequency = 0;
        sound.GetBuffer()->GetFrequency(&frequency);
        return frequency;
    }

    ScratchFolder folder;
    LogCapture log;
    std::shared_ptr<plat::audio::AudioRecord> record = std::make_shared<plat::audio::AudioRecord>();
    std::shared_ptr<plat::audio::Device> device;
    float keptSpeedFactor = 1.0f;
};
