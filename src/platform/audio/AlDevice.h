#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <memory>

namespace plat::audio {

// The process's one sound output: an OpenAL device with its current
// context, shared by the sound device and the music so that both mix into
// the same output. It closes when its last holder lets go.
class AlDevice {
public:
    // The open output, opening it when nobody holds it; null when there is
    // no sound output.
    static std::shared_ptr<AlDevice> Acquire();

    AlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ~AlDevice();
    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;

    // Asks the output to mix at this rate; false when it cannot be changed.
    bool SetFrequency(uint32_t samplesPerSecond);

private:
    ALCdevice* device_;
    ALCcontext* context_;
};

}  // namespace plat::audio
