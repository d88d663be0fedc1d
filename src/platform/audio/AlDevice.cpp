/*
 * Opens the process's one OpenAL output on demand and hands out shared holders of it. A static
 * weak reference, guarded by a mutex, lets each Acquire find an output still held elsewhere, and
 * the output closes when its last holder goes. Open makes the context current, so later sound
 * calls need no context argument.
 */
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
    // A live holder elsewhere means the output is still open, so it is shared rather than a second
    // one opened.
    if (std::shared_ptr<AlDevice> open = current.lock()) {
        return open;
    }
    auto open = std::make_shared<AlDevice>();
    // On failure the new holder is dropped here, and its destructor closes whatever Open managed
    // to open.
    if (!open->Open()) {
        return nullptr;
    }
    current = open;
    return open;
}

bool AlDevice::Open() {
    device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr) {
        LogMessage(GetLogStream(), 0, "Sound: no sound output could be opened\n");
        return false;
    }
    context_ = alcCreateContext(device_, nullptr);
    if (context_ == nullptr || alcMakeContextCurrent(context_) == ALC_FALSE) {
        LogMessage(GetLogStream(), 0, "Sound: the sound output refused a mixing context\n");
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

AlDevice::~AlDevice() {
    if (context_ != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
    }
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
