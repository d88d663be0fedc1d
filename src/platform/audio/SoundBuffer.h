#pragma once

#include <memory>

#include "platform/LargeBuffer.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundTypes.h"
#include "platform/audio/Voice.h"

namespace plat::audio {

class Device;
class Listener;
class SoundBuffer3D;

// A sound buffer of the device. The primary buffer (no voice) carries the
// output format and the listener; a secondary buffer holds sample data
// played by one voice of the mixer. Positions and sizes are in bytes.
class SoundBuffer : public std::enable_shared_from_this<SoundBuffer> {
public:
    SoundBuffer(std::shared_ptr<Device> device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes,
                std::unique_ptr<Voice> voice);
    // A duplicate of a secondary buffer: its samples are the original's,
    // its controls start as the original's are and then go their own way.
    SoundBuffer(const SoundBuffer& original, std::unique_ptr<Voice> voice);

    // For the device: a duplicate of this secondary buffer.
    HRESULT Duplicate(std::shared_ptr<SoundBuffer>& duplicate) const;

    HRESULT QueryInterface(std::shared_ptr<SoundBuffer3D>& buffer3D);
    HRESULT QueryInterface(std::shared_ptr<Listener>& listener);

    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2, DWORD flags);
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) const;
    HRESULT GetStatus(DWORD* status) const;
    HRESULT Restore();
    HRESULT SetVolume(LONG volume);
    HRESULT GetVolume(LONG* volume) const;
    HRESULT SetFrequency(DWORD frequency);
    HRESULT GetFrequency(DWORD* frequency) const;

    // For the buffer's 3D interface.
    HRESULT Get3D(DS3DBUFFER* params) const;
    HRESULT Set3D(const DS3DBUFFER* params, DWORD apply);

private:
    // The injected fault of a call, else DSERR_INVALIDCALL on the primary
    // buffer, which has no samples.
    HRESULT CheckSecondary(AudioCall call) const;
    bool Has(DWORD capability) const { return (flags_ & capability) != 0; }

    std::shared_ptr<Device> device_;
    DWORD flags_;
    WAVEFORMATEX format_;
    std::unique_ptr<Voice> voice_;
    // Shared with the buffer's duplicates.
    std::shared_ptr<LargeBuffer> data_;
    bool locked_ = false;
    bool looping_ = false;
    LONG volume_ = DSBVOLUME_MAX;
    DWORD frequency_;
    DS3DBUFFER params3D_;
};

}  // namespace plat::audio
