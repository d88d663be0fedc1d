#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioRecord.h"
#include "platform/audio/Voice.h"

namespace plat::audio {

// A voice that only writes down what it is told. It stands for the sound
// library's buffer and source, which the real mixer names, and is counted
// alive as they are.
class RecordingVoice : public Voice {
public:
    explicit RecordingVoice(std::shared_ptr<RecordedVoice> state);
    ~RecordingVoice() override;
    RecordingVoice(const RecordingVoice&) = delete;
    RecordingVoice& operator=(const RecordingVoice&) = delete;

    // Voices alive in the process.
    static uint64_t Alive();

    // The state the test reads and steers.
    const std::shared_ptr<RecordedVoice>& State() const { return state_; }

    void Upload(std::span<const uint8_t> bytes) override;
    void Play(bool loop) override;
    void Halt() override { state_->playing = false; }
    bool IsPlaying() const override { return state_->playing; }
    uint32_t Position() const override { return state_->position; }
    void SetPosition(uint32_t bytes) override { state_->position = bytes; }
    void SetGain(float gain) override { state_->gain = gain; }
    void SetPitch(float pitch) override { state_->pitch = pitch; }
    void Set3D(const DS3DBUFFER& params) override { state_->params = params; }
    bool IsLost() const override { return state_->lost; }
    HRESULT Restore() override;

private:
    std::shared_ptr<RecordedVoice> state_;
};

}  // namespace plat::audio
