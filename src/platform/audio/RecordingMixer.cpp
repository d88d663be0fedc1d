/*
 * Records voice requests into the shared AudioRecord as RecordedVoice states, each wrapped in a
 * RecordingVoice, and answers Check from the record's failure list.
 */
#include "platform/audio/RecordingMixer.h"

#include "platform/audio/RecordingVoice.h"

namespace plat::audio {

HRESULT RecordingMixer::Check(AudioCall call) const {
    const auto failure = record_->failures.find(call);
    return failure != record_->failures.end() ? failure->second : S_OK;
}

HRESULT RecordingMixer::SetOutputFormat(const WAVEFORMATEX& format) {
    record_->outputFormat = format;
    return S_OK;
}

std::shared_ptr<RecordedVoice> RecordingMixer::NewVoice(const WAVEFORMATEX& format, bool spatial) {
    // refuseVoices makes both creation and duplication give null.
    if (record_->refuseVoices) {
        return nullptr;
    }
    auto state = std::make_shared<RecordedVoice>();
    state->format = format;
    state->spatial = spatial;
    // The record holds every state too, so a test can still read it after the voice is gone.
    record_->voices.push_back(state);
    return state;
}

std::unique_ptr<Voice> RecordingMixer::CreateVoice(const WAVEFORMATEX& format, bool spatial) {
    std::shared_ptr<RecordedVoice> state = NewVoice(format, spatial);
    return state != nullptr ? std::make_unique<RecordingVoice>(std::move(state)) : nullptr;
}

std::unique_ptr<Voice> RecordingMixer::DuplicateVoice(Voice& original, const WAVEFORMATEX& format, bool spatial) {
    const auto* recorded = dynamic_cast<RecordingVoice*>(&original);
    std::shared_ptr<RecordedVoice> state = recorded != nullptr ? NewVoice(format, spatial) : nullptr;
    if (state == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<RecordedVoice>& holder = recorded->State();
    // samplesOf always names the first voice of a family: duplicating B, itself a duplicate of A,
    // points at A.
    state->samplesOf = holder->samplesOf != nullptr ? holder->samplesOf : holder;
    return std::make_unique<RecordingVoice>(std::move(state));
}

}  // namespace plat::audio
