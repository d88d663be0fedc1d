/*
 * Plays a sound buffer on one OpenAL source attached to an OpenAlSamples buffer shared with its
 * duplicates. Halt and SetPosition keep a byte position in haltedAt_ that the next Play applies.
 * Positions are bytes to callers and frames to OpenAL, converted through blockAlign_. Uploads go
 * through the shared samples, which call LetGo and TakeBack on every voice around the refill.
 */
#include "platform/audio/OpenAlVoice.h"

#include "platform/audio/AudioValues.h"
#include "platform/audio/OpenAlMixer.h"

namespace plat::audio {
namespace {

// Any channel count other than 1 is taken as stereo, and any sample size other than 8 bits as 16.
ALenum AlFormat(const WAVEFORMATEX& format) {
    if (format.nChannels == 1) {
        return format.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    return format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

std::unique_ptr<OpenAlVoice> OpenAlVoice::Create(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial,
                                                 std::shared_ptr<OpenAlSamples> samples) {
    // Given samples are shared; only when none are given is a fresh buffer made.
    if (samples == nullptr && (samples = OpenAlSamples::Create()) == nullptr) {
        return nullptr;
    }
    AlName source(AlName::Kind::Source);
    if (!source) {
        return nullptr;
    }
    return std::make_unique<OpenAlVoice>(mixer, format, spatial, std::move(source), std::move(samples));
}

OpenAlVoice::OpenAlVoice(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial, AlName source,
                         std::shared_ptr<OpenAlSamples> samples)
    : mixer_(mixer),
      format_(AlFormat(format)),
      rate_(static_cast<ALsizei>(format.nSamplesPerSec)),
      blockAlign_(format.nBlockAlign),
      spatial_(spatial),
      samples_(std::move(samples)),
      source_(std::move(source)) {
    // Joining lets a later Fill stop and restart this source around the refill.
    samples_->Join(this);
    alSourcei(source_.Get(), AL_BUFFER, static_cast<ALint>(samples_->Name()));
    if (!spatial_) {
        // A plain buffer is heard as it is: at the listener, unattenuated.
        alSourcei(source_.Get(), AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_.Get(), AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source_.Get(), AL_ROLLOFF_FACTOR, 0.0f);
    }
}

OpenAlVoice::~OpenAlVoice() {
    // Leaving the mixer's list first keeps SetListener from reaching a voice being destroyed; the
    // source lets go of the buffer before the voice leaves the samples.
    mixer_.Forget(this);
    alSourceStop(source_.Get());
    alSourcei(source_.Get(), AL_BUFFER, 0);
    samples_->Leave(this);
}

void OpenAlVoice::Upload(std::span<const uint8_t> bytes) { samples_->Fill(format_, bytes, blockAlign_, rate_); }

OpenAlVoice::Place OpenAlVoice::LetGo() {
    const bool playing = IsPlaying();
    const Place place{playing, playing ? Position() : 0};
    alSourceStop(source_.Get());
    alSourcei(source_.Get(), AL_BUFFER, 0);
    return place;
}

void OpenAlVoice::TakeBack(const Place& place) {
    alSourcei(source_.Get(), AL_BUFFER, static_cast<ALint>(samples_->Name()));
    if (place.playing) {
        // Bytes become whole frames: blockAlign 4 and at 4410 give frame 1102, dropping the
        // partial frame.
        alSourcei(source_.Get(), AL_SAMPLE_OFFSET, static_cast<ALint>(place.at / blockAlign_));
        alSourcePlay(source_.Get());
    }
}

void OpenAlVoice::Play(bool loop) {
    // Looping is updated even when the voice is already playing, which then keeps its place.
    alSourcei(source_.Get(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (IsPlaying()) {
        return;
    }
    // A haltedAt_ of 0 needs no seek, as a stopped source starts from the beginning.
    if (haltedAt_ != 0) {
        alSourcei(source_.Get(), AL_SAMPLE_OFFSET, static_cast<ALint>(haltedAt_ / blockAlign_));
        haltedAt_ = 0;
    }
    alSourcePlay(source_.Get());
}

void OpenAlVoice::Halt() {
    if (IsPlaying()) {
        haltedAt_ = Position();
        alSourceStop(source_.Get());
    }
}

bool OpenAlVoice::IsPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(source_.Get(), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// A voice that played to its end is stopped at its start.
uint32_t OpenAlVoice::Position() const {
    if (!IsPlaying()) {
        return haltedAt_;
    }
    ALint frames = 0;
    alGetSourcei(source_.Get(), AL_SAMPLE_OFFSET, &frames);
    // Frame 1000 with blockAlign 4, for example, is byte 4000.
    return static_cast<uint32_t>(frames) * blockAlign_;
}

void OpenAlVoice::SetPosition(uint32_t bytes) {
    if (IsPlaying()) {
        alSourcei(source_.Get(), AL_SAMPLE_OFFSET, static_cast<ALint>(bytes / blockAlign_));
    } else {
        // A stopped voice only stores the place; the next Play applies it.
        haltedAt_ = bytes;
    }
}

void OpenAlVoice::SetGain(float gain) { alSourcef(source_.Get(), AL_GAIN, gain); }

void OpenAlVoice::SetPitch(float pitch) { alSourcef(source_.Get(), AL_PITCH, pitch); }

void OpenAlVoice::SetSourceVector(ALenum parameter, const D3DVECTOR& v) {
    const D3DVECTOR r = ToRightHanded(v);
    alSource3f(source_.Get(), parameter, r.x, r.y, r.z);
}

void OpenAlVoice::Set3D(const DS3DBUFFER& params) {
    mode_ = params.dwMode;
    // Only DS3DMODE_NORMAL places the source in world space; with 3D disabled the source sits at
    // the listener with no velocity, as a plain voice does.
    alSourcei(source_.Get(), AL_SOURCE_RELATIVE, mode_ == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
    SetSourceVector(AL_POSITION, mode_ == DS3DMODE_DISABLE ? D3DVECTOR{} : params.vPosition);
    SetSourceVector(AL_VELOCITY, mode_ == DS3DMODE_DISABLE ? D3DVECTOR{} : params.vVelocity);
    SetSourceVector(AL_DIRECTION, params.vConeOrientation);
    alSourcef(source_.Get(), AL_CONE_INNER_ANGLE, static_cast<float>(params.dwInsideConeAngle));
    alSourcef(source_.Get(), AL_CONE_OUTER_ANGLE, static_cast<float>(params.dwOutsideConeAngle));
    alSourcef(source_.Get(), AL_CONE_OUTER_GAIN, HundredthsToGain(params.lConeOutsideVolume));
    alSourcef(source_.Get(), AL_REFERENCE_DISTANCE, params.flMinDistance);
    alSourcef(source_.Get(), AL_MAX_DISTANCE, params.flMaxDistance);
    // Run after mode_ is stored, since the rolloff depends on it.
    ApplyRolloff();
}

void OpenAlVoice::ApplyRolloff() {
    // A zero rolloff keeps distance from lowering the volume.
    alSourcef(source_.Get(), AL_ROLLOFF_FACTOR, mode_ == DS3DMODE_DISABLE ? 0.0f : mixer_.Rolloff());
}

}  // namespace plat::audio
