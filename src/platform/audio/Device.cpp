/*
 * Implements the sound device over a Mixer. Each call first asks the mixer's Check for an injected
 * failure, then checks its arguments, then acts. CreateSoundBuffer sends primary descriptions to
 * CreatePrimary and the rest to CreateSecondary. Buffers are built with a shared reference to the
 * device, so a Device must be held by a shared_ptr, as Create makes it. The listener values live
 * here and are pushed to the mixer on every change.
 */
#include "platform/audio/Device.h"

#include "platform/audio/AudioValues.h"
#include "platform/audio/OpenAlMixer.h"
#include "platform/audio/SoundBuffer.h"

namespace plat::audio {

Device::Device(std::unique_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {
    // With this set, listener values read back through the listener carry a correct size field.
    listener_.dwSize = sizeof(DS3DLISTENER);
}

HRESULT Device::Create(std::unique_ptr<Mixer> mixer, std::shared_ptr<Device>& device) {
    device.reset();
    if (mixer == nullptr) {
        return DSERR_NODRIVER;
    }
    device = std::make_shared<Device>(std::move(mixer));
    // The mixer starts from the device's listener values, not its own.
    device->mixer_->SetListener(device->listener_);
    return S_OK;
}

HRESULT Device::SetCooperativeLevel(win::HWND window, DWORD level) {
    if (const HRESULT fault = mixer_->Check(AudioCall::SetCooperativeLevel); Failed(fault)) {
        return fault;
    }
    // Only levels from DSSCL_NORMAL up to DSSCL_WRITEPRIMARY are taken; the window is not used.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
        return DSERR_INVALIDPARAM;
    }
    level_ = level;
    return S_OK;
}

HRESULT Device::CreateSoundBuffer(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer) {
    buffer.reset();
    if (const HRESULT fault = mixer_->Check(AudioCall::CreateSoundBuffer); Failed(fault)) {
        return fault;
    }
    if (desc.dwSize != DSBUFFERDESC_SIZE || desc.dwReserved != 0) {
        return DSERR_INVALIDPARAM;
    }
    if ((desc.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        return CreatePrimary(desc, buffer);
    }
    return CreateSecondary(desc, buffer);
}

HRESULT Device::DuplicateSoundBuffer(const std::shared_ptr<SoundBuffer>& original,
                                     std::shared_ptr<SoundBuffer>& duplicate) {
    duplicate.reset();
    if (const HRESULT fault = mixer_->Check(AudioCall::DuplicateSoundBuffer); Failed(fault)) {
        return fault;
    }
    if (original == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    return original->Duplicate(duplicate);
}

HRESULT Device::CreatePrimary(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer) {
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The primary buffer gets an empty format, no bytes and no voice.
    buffer = std::make_shared<SoundBuffer>(shared_from_this(), desc.dwFlags, WAVEFORMATEX{}, 0, nullptr);
    return S_OK;
}

HRESULT Device::CreateSecondary(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer) {
    if (desc.lpwfxFormat == nullptr || desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) {
        return DSERR_INVALIDPARAM;
    }
    if (!IsPlayablePcm(*desc.lpwfxFormat)) {
        return DSERR_BADFORMAT;
    }
    const bool spatial = (desc.dwFlags & DSBCAPS_CTRL3D) != 0;
    // 3D sound has one position: a stereo buffer cannot be placed.
    if (spatial && desc.lpwfxFormat->nChannels != 1) {
        return DSERR_INVALIDPARAM;
    }
    // A 3D algorithm may only be named for a 3D buffer.
    if (!spatial && !(desc.guid3DAlgorithm == GUID_NULL)) {
        return DSERR_INVALIDPARAM;
    }
    std::unique_ptr<Voice> voice = mixer_->CreateVoice(*desc.lpwfxFormat, spatial);
    // A voice the mixer refuses is reported as a lack of memory.
    if (voice == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    buffer = std::make_shared<SoundBuffer>(shared_from_this(), desc.dwFlags, *desc.lpwfxFormat, desc.dwBufferBytes,
                                           std::move(voice));
    return S_OK;
}

void Device::SetListenerValues(const DS3DLISTENER& listener) {
    listener_ = listener;
    mixer_->SetListener(listener_);
}

HRESULT DirectSoundCreate8(const GUID* deviceId, std::shared_ptr<Device>& device) {
    device.reset();
    if (deviceId != nullptr) {
        return DSERR_NODRIVER;
    }
    // A mixer that fails to open is null, which Create turns into DSERR_NODRIVER.
    return Device::Create(OpenAlMixer::Open(), device);
}

}  // namespace plat::audio
