#pragma once

#include <memory>

#include "platform/audio/AudioRecord.h"
#include "platform/audio/Mixer.h"

namespace plat::audio {

// The test mixer: plays nothing, writes every request into a record that
// the test holds, and fails the calls the record lists.
class RecordingMixer : public Mixer {
public:
    explicit RecordingMixer(std::shared_ptr<AudioRecord> record) : record_(std::move(record)) {}

    HRESULT Check(AudioCall call) const override;
    HRESULT SetOutputFormat(const WAVEFORMATEX& format) override;
    std::unique_ptr<Voice> CreateVoice(const WAVEFORMATEX& format, bool spatial) override;
    std::unique_ptr<Voice> DuplicateVoice(Voice& original, const WAVEFORMATEX& format, bool spatial) override;
    void SetListener(const DS3DLISTENER& listener) override { record_->listener = listener; }

private:
    std::shared_ptr<RecordedVoice> NewVoice(const WAVEFORMATEX& format, bool spatial);

    std::shared_ptr<AudioRecord> record_;
};

}  // namespace plat::audio
