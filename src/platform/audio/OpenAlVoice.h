#pragma once

#include <AL/al.h>

#include <memory>

#include "platform/audio/Voice.h"

namespace plat::audio {

class OpenAlMixer;

// A secondary buffer as one OpenAL source with one static buffer. A stopped
// voice keeps its position here, since OpenAL rewinds a stopped source.
class OpenAlVoice : public Voice {
public:
    // Null when OpenAL has no source or buffer left.
    static std::unique_ptr<OpenAlVoice> Create(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial);

    OpenAlVoice(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial, ALuint source, ALuint buffer);
    ~OpenAlVoice() override;
    OpenAlVoice(const OpenAlVoice&) = delete;
    OpenAlVoice& operator=(const OpenAlVoice&) = delete;

    void Upload(const std::vector<uint8_t>& bytes) override;
    void Play(bool loop) override;
    void Halt() override;
    bool IsPlaying() const override;
    uint32_t Position() const override;
    void SetPosition(uint32_t bytes) override;
    void SetGain(float gain) override;
    void SetPitch(float pitch) override;
    void Set3D(const DS3DBUFFER& params) override;
    bool IsLost() const override { return false; }
    HRESULT Restore() override { return S_OK; }

    // Takes the listener's rolloff, unless 3D processing is off.
    void ApplyRolloff();

private:
    void SetSourceVector(ALenum parameter, const D3DVECTOR& v);

    OpenAlMixer& mixer_;
    ALenum format_;
    ALsizei rate_;
    uint32_t blockAlign_;
    bool spatial_;
    ALuint source_;
    ALuint buffer_;
    uint32_t haltedAt_ = 0;
    DWORD mode_ = DS3DMODE_NORMAL;
};

}  // namespace plat::audio
