#include "platform/audio/RecordingVoice.h"

namespace plat::audio {

void RecordingVoice::Upload(std::span<const uint8_t> bytes) {
    RecordedVoice& holder = state_->samplesOf != nullptr ? *state_->samplesOf : *state_;
    holder.data.assign(bytes.begin(), bytes.end());
    ++holder.uploads;
}

void RecordingVoice::Play(bool loop) {
    state_->playing = true;
    state_->looping = loop;
}

HRESULT RecordingVoice::Restore() {
    ++state_->restores;
    if (state_->restoreFailures > 0) {
        --state_->restoreFailures;
        return DSERR_BUFFERLOST;
    }
    state_->lost = false;
    return S_OK;
}

}  // namespace plat::audio
