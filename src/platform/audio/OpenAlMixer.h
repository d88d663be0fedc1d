#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AlDevice.h"
#include "platform/audio/Mixer.h"

namespace plat::audio {

class OpenAlVoice;

// The real mixer: OpenAL sources on the shared output.
class OpenAlMixer : public Mixer {
public:
    // Null when there is no sound output.
    static std::unique_ptr<OpenAlMixer> Open();

    explicit OpenAlMixer(std::shared_ptr<AlDevice> output) : output_(std::move(output)) {}

    HRESULT SetOutputFormat(const WAVEFORMATEX& format) override;
    std::unique_ptr<Voice> CreateVoice(const WAVEFORMATEX& format, bool spatial) override;
    std::unique_ptr<Voice> DuplicateVoice(Voice& original, const WAVEFORMATEX& format, bool spatial) override;
    void SetListener(const DS3DLISTENER& listener) override;

    // The listener's rolloff applies to every 3D voice; they register here.
    float Rolloff() const { return rolloff_; }
    void Forget(const OpenAlVoice* voice);

private:
    std::unique_ptr<Voice> Made(std::unique_ptr<OpenAlVoice> voice, bool spatial);

    std::shared_ptr<AlDevice> output_;
    std::vector<OpenAlVoice*> spatial_;
    float rolloff_ = 1.0f;
};

}  // namespace plat::audio
