/*
 * Puts the Mixer interface onto an OpenAL output. Voices come from OpenAlVoice::Create, over new
 * samples or, for a duplicate, over the samples of an existing OpenAL voice. The mixer lists its
 * 3D voices so that a listener change can push the new rolloff to each; a voice leaves that list
 * through Forget, which its destructor calls.
 */
#include "platform/audio/OpenAlMixer.h"

#include <AL/al.h>

#include <algorithm>

#include "core/PLog.h"
#include "platform/audio/AudioValues.h"
#include "platform/audio/OpenAlVoice.h"

namespace plat::audio {
namespace {

constexpr float kSpeedOfSound = 343.3f;  // metres per second

void SetVector(ALenum parameter, const D3DVECTOR& v) {
    const D3DVECTOR r = ToRightHanded(v);
    alListener3f(parameter, r.x, r.y, r.z);
}

}  // namespace

std::unique_ptr<OpenAlMixer> OpenAlMixer::Open() {
    // A null output means no sound device, and then no mixer.
    std::shared_ptr<AlDevice> output = AlDevice::Acquire();
    if (output == nullptr) {
        return nullptr;
    }
    return std::make_unique<OpenAlMixer>(std::move(output));
}

// The output mixes at the asked rate where it can; its channel layout and
// sample size stay its own, which changes nothing that is heard.
HRESULT OpenAlMixer::SetOutputFormat(const WAVEFORMATEX& format) {
    if (!output_->SetFrequency(format.nSamplesPerSec)) {
        LogMessage(GetLogStream(), 1, "Sound: the output keeps its own mixing rate instead of %u Hz\n",
                   format.nSamplesPerSec);
    }
    return S_OK;
}

// Only spatial voices are listed; plain ones keep the zero rolloff their constructor set.
std::unique_ptr<Voice> OpenAlMixer::Made(std::unique_ptr<OpenAlVoice> voice, bool spatial) {
    if (voice != nullptr && spatial) {
        spatial_.push_back(voice.get());
    }
    return voice;
}

std::unique_ptr<Voice> OpenAlMixer::CreateVoice(const WAVEFORMATEX& format, bool spatial) {
    return Made(OpenAlVoice::Create(*this, format, spatial), spatial);
}

std::unique_ptr<Voice> OpenAlMixer::DuplicateVoice(Voice& original, const WAVEFORMATEX& format, bool spatial) {
    // Samples can be shared only with a voice this OpenAL mixer code made; any other voice gives
    // null.
    const auto* own = dynamic_cast<OpenAlVoice*>(&original);
    if (own == nullptr) {
        return nullptr;
    }
    return Made(OpenAlVoice::Create(*this, format, spatial, own->Samples()), spatial);
}

void OpenAlMixer::SetListener(const DS3DLISTENER& listener) {
    SetVector(AL_POSITION, listener.vPosition);
    SetVector(AL_VELOCITY, listener.vVelocity);
    const D3DVECTOR at = ToRightHanded(listener.vOrientFront);
    const D3DVECTOR up = ToRightHanded(listener.vOrientTop);
    const ALfloat orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // A distance factor of 2, for example, makes sound travel 171.65 units a second.
    alSpeedOfSound(kSpeedOfSound / listener.flDistanceFactor);
    alDopplerFactor(listener.flDopplerFactor);
    // Stored before the loop, since ApplyRolloff reads it back through Rolloff.
    rolloff_ = listener.flRolloffFactor;
    for (OpenAlVoice* voice : spatial_) {
        voice->ApplyRolloff();
    }
}

void OpenAlMixer::Forget(const OpenAlVoice* voice) {
    spatial_.erase(std::remove(spatial_.begin(), spatial_.end(), voice), spatial_.end());
}

}  // namespace plat::audio
