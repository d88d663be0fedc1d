#pragma once

#include <AL/al.h>

#include <memory>

#include "platform/audio/AlName.h"
#include "platform/audio/OpenAlSamples.h"
#include "platform/audio/Voice.h"

namespace plat::audio {

class OpenAlMixer;

// A secondary buffer as one OpenAL source over one static buffer, which
// its duplicates share. A stopped voice keeps its position here, since
// OpenAL rewinds a stopped source.
class OpenAlVoice : public Voice {
public:
    // Where a voice was while its buffer is refilled.
    struct Place {
        bool playing = false;
        uint32_t at = 0;
    };

    // Over samples of its own, or over those given; null when OpenAL has no
    // source or buffer left.
    static std::unique_ptr<OpenAlVoice> Create(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial,
                                               std::shared_ptr<OpenAlSamples> samples = nullptr);

    OpenAlVoice(OpenAlMixer& mixer, const WAVEFORMATEX& format, bool spatial, AlName source,
                std::shared_ptr<OpenAlSamples> samples);
    ~OpenAlVoice() override;
    OpenAlVoice(const OpenAlVoice&) = delete;
    OpenAlVoice& operator=(const OpenAlVoice&) = delete;

    void Upload(std::span<const uint8_t> bytes) override;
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

    const std::shared_ptr<OpenAlSamples>& Samples() const { return samples_; }
    // For the samples' refill: the source stops and lets go of the buffer,
    // then takes it back and plays on from where it was.
    Place LetGo();
    void TakeBack(const Place& place);

private:
    void SetSourceVector(ALenum parameter, const D3DVECTOR& v);

    OpenAlMixer& mixer_;
    ALenum format_;
    ALsizei rate_;
    uint32_t blockAlign_;
    bool spatial_;
    // The source goes before its samples.
    std::shared_ptr<OpenAlSamples> samples_;
    AlName source_;
    uint32_t haltedAt_ = 0;
    DWORD mode_ = DS3DMODE_NORMAL;
};

}  // namespace plat::audio
