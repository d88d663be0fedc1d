#pragma once

#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/LiveMemory.h"
#include "platform/audio/AlName.h"

namespace plat::audio {

class OpenAlVoice;

// One OpenAL buffer of sample data and the voices whose sources play it: a
// sound buffer and its duplicates hold their samples once.
class OpenAlSamples {
public:
    // Null when OpenAL has no buffer left.
    static std::shared_ptr<OpenAlSamples> Create();

    explicit OpenAlSamples(AlName buffer) : buffer_(std::move(buffer)) {}
    OpenAlSamples(const OpenAlSamples&) = delete;
    OpenAlSamples& operator=(const OpenAlSamples&) = delete;

    ALuint Name() const { return buffer_.Get(); }
    void Join(OpenAlVoice* voice) { voices_.push_back(voice); }
    void Leave(const OpenAlVoice* voice);

    // Replaces the samples. OpenAL will not refill a buffer a source holds:
    // every voice lets go of it for the fill and then carries on where it
    // was. Inside a building, samples that would take the live memory past
    // its ceiling throw MemoryCeilingReached before anything changes.
    void Fill(ALenum format, std::span<const uint8_t> bytes, uint32_t blockAlign, ALsizei rate);

private:
    AlName buffer_;
    // OpenAL's own copy of the samples, in their format, kept in its memory.
    LiveMemory::Held copy_;
    std::vector<OpenAlVoice*> voices_;
};

}  // namespace plat::audio
