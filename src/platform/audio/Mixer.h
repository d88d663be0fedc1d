#pragma once

#include <memory>

#include "platform/audio/SoundTypes.h"
#include "platform/audio/Voice.h"

namespace plat::audio {

// The calls of the sound device and its buffers, for failures a test injects.
enum class AudioCall {
    SetCooperativeLevel,
    CreateSoundBuffer,
    SetFormat,
    QueryInterface,
    Lock,
    Unlock,
    Play,
    Stop,
    SetCurrentPosition,
    GetCurrentPosition,
    GetStatus,
    SetVolume,
    GetVolume,
    SetFrequency,
    GetFrequency,
    GetAllParameters,
    SetAllParameters,
    DuplicateSoundBuffer,
};

// What sits under the sound device: the real mixer or a recording one.
class Mixer {
public:
    virtual ~Mixer() = default;

    // The status a call gives before it does anything: success unless a
    // test made that call fail.
    virtual HRESULT Check(AudioCall call) const { return S_OK; }
    virtual HRESULT SetOutputFormat(const WAVEFORMATEX& format) = 0;
    // A voice for a checked PCM format; null when the mixer has no room.
    virtual std::unique_ptr<Voice> CreateVoice(const WAVEFORMATEX& format, bool spatial) = 0;
    // A voice of its own over the samples of one of this mixer's voices: an
    // upload through either changes what both play. Null when the mixer
    // has no room.
    virtual std::unique_ptr<Voice> DuplicateVoice(Voice& original, const WAVEFORMATEX& format, bool spatial) = 0;
    virtual void SetListener(const DS3DLISTENER& listener) = 0;
};

}  // namespace plat::audio
