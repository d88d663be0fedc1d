#include "platform/audio/AlDevice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <mutex>

#include "core/PLog.h"

namespace plat::audio {

std::shared_ptr<AlDevice> AlDevice::Acquire() {
    // The output is shared, not owned here: the weak reference only finds
    // the one already open.
    static std::mutex mutex;
    static std::weak_ptr<AlDevice> current;
    const std::lock_guard<std::mutex> lock(mutex);
    if (std::shared_ptr<AlDevice> open = current.lock()) {
        return open;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        LogMessage(GetLogStream(), 0, "Sound: no sound output could be opened\n");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        LogMessage(GetLogStream(), 0, "Sound: the sound output refused a mixing context\n");
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    auto open = std::make_shared<AlDevice>(device, context);
    current = open;
    return open;
}

AlDevice::~AlDevice() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool AlDevice::SetFrequency(uint32_t samplesPerSecond) {
    if (alcIsExtensionPresent(device_, "ALC_SOFT_HRTF") == ALC_FALSE) {
        return false;
    }
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_, "alcResetDeviceSOFT"));
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(samplesPerSecond), 0};
    return reset != nullptr && reset(device_, attributes) == ALC_TRUE;
}

}  // namespace plat::audio
