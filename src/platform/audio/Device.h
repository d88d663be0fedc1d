#pragma once

#include <memory>

#include "platform/WinTypes.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundTypes.h"

namespace plat::audio {

class SoundBuffer;

// The sound device: cooperative level, buffer creation and the values of
// its one 3D listener. Buffers and listeners keep their device alive.
class Device : public std::enable_shared_from_this<Device> {
public:
    static HRESULT Create(std::unique_ptr<Mixer> mixer, std::shared_ptr<Device>& device);

    HRESULT SetCooperativeLevel(win::HWND window, DWORD level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer);
    // A second secondary buffer over the original's samples, with its own
    // play position and controls: many sounds of one wave hold its samples
    // once.
    HRESULT DuplicateSoundBuffer(const std::shared_ptr<SoundBuffer>& original,
                                 std::shared_ptr<SoundBuffer>& duplicate);

    // For the device's own buffers and listener.
    Mixer& GetMixer() const { return *mixer_; }
    DWORD CooperativeLevel() const { return level_; }
    const DS3DLISTENER& ListenerValues() const { return listener_; }
    void SetListenerValues(const DS3DLISTENER& listener);

    explicit Device(std::unique_ptr<Mixer> mixer);

private:
    HRESULT CreatePrimary(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer);
    HRESULT CreateSecondary(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>& buffer);

    std::unique_ptr<Mixer> mixer_;
    DWORD level_ = 0;
    DS3DLISTENER listener_;
};

// The default device over the real mixer; DSERR_NODRIVER when there is no
// sound output (the game then runs silent). Only the default device (null)
// exists.
HRESULT DirectSoundCreate8(const GUID* deviceId, std::shared_ptr<Device>& device);

}  // namespace plat::audio
