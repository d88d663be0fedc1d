#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/SoundTypes.h"

namespace plat::audio {

// One secondary buffer as the mixer plays it. The buffer in front of it has
// checked every value; a voice only carries it out. Positions are in bytes.
class Voice {
public:
    virtual ~Voice() = default;

    // Replaces the whole sample data.
    virtual void Upload(std::span<const uint8_t> bytes) = 0;
    // Starts from the current position, or only changes looping when playing.
    virtual void Play(bool loop) = 0;
    // Stops and keeps the position.
    virtual void Halt() = 0;
    virtual bool IsPlaying() const = 0;
    virtual uint32_t Position() const = 0;
    virtual void SetPosition(uint32_t bytes) = 0;
    virtual void SetGain(float gain) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual void Set3D(const DS3DBUFFER& params) = 0;
    virtual bool IsLost() const = 0;
    virtual HRESULT Restore() = 0;
};

}  // namespace plat::audio
