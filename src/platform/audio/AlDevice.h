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

    AlDevice() = default;
    ~AlDevice();
    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;

    // Asks the output to mix at this rate; false when it cannot be changed.
    bool SetFrequency(uint32_t samplesPerSecond);

private:
    // Opens the default output with its current context into this holder,
    // which closes whatever of it was opened; false with a log line when
    // there is none.
    bool Open();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

}  // namespace plat::audio
