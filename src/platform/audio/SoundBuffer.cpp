/*
 * Implements the device's sound buffers: a primary buffer without a voice that only sets the
 * output format and yields the listener, and secondary buffers whose samples live in a LargeBuffer
 * pushed whole to a mixer voice at creation and on each Unlock. Most calls first ask the mixer's
 * Check for a fault injected for that call, then refuse the primary buffer. Volume, frequency and
 * 3D values are stored here for the getters and forwarded to the voice as gain, pitch ratio and 3D
 * parameters. Duplicates share the samples, get their own voice and copy the controls.
 */
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioValues.h"
#include "platform/audio/Device.h"
#include "platform/audio/Listener.h"
#include "platform/audio/SoundBuffer3D.h"

namespace plat::audio {
namespace {

bool IsPositiveDistance(float distance) { return std::isfinite(distance) && distance > 0.0f; }

// Samples of silence: the middle of unsigned 8-bit samples, zero for
// signed 16-bit ones.
std::shared_ptr<LargeBuffer> Silence(const WAVEFORMATEX& format, DWORD bytes) {
    const bool unsigned8 = format.wBitsPerSample == 8;
    auto samples = std::make_shared<LargeBuffer>(bytes, LargeBuffer::Holds::Bytes, !unsigned8);
    if (unsigned8) {
        // Filling every byte with 0x80 makes an unsigned 8-bit buffer silent before anything is
        // locked and written.
        std::fill_n(samples->Data(), samples->Size(), uint8_t{0x80});
    }
    return samples;
}

// The whole buffer's samples, as a voice takes them.
std::span<const uint8_t> Samples(const LargeBuffer& samples) { return {samples.Data(), samples.Size()}; }

// The inside angle may not exceed the outside one (90 inside with 60 outside is refused);
// distances must be finite and above zero, and the mode no higher than DS3DMODE_DISABLE.
bool IsValid3D(const DS3DBUFFER& p) {
    return IsFinite(p.vPosition) && IsFinite(p.vVelocity) && IsFinite(p.vConeOrientation) &&
           p.dwOutsideConeAngle <= DS3D_MAXCONEANGLE && p.dwInsideConeAngle <= p.dwOutsideConeAngle &&
           IsVolumeInRange(p.lConeOutsideVolume) && IsPositiveDistance(p.flMinDistance) &&
           IsPositiveDistance(p.flMaxDistance) && p.dwMode <= DS3DMODE_DISABLE;
}

}  // namespace

SoundBuffer::SoundBuffer(std::shared_ptr<Device> device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes,
                         std::unique_ptr<Voice> voice)
    : device_(std::move(device)),
      flags_(flags),
      format_(format),
      voice_(std::move(voice)),
      data_(Silence(format, bytes)),
      frequency_(format.nSamplesPerSec) {
    // The stored record carries the size Set3D demands, so what Get3D copies out passes Set3D's
    // check unchanged.
    params3D_.dwSize = sizeof(DS3DBUFFER);
    // A secondary buffer's silent samples go to its voice at once, and a 3D one also gets its
    // default position and cone.
    if (voice_ != nullptr) {
        voice_->Upload(Samples(*data_));
        if (Has(DSBCAPS_CTRL3D)) {
            voice_->Set3D(params3D_);
        }
    }
}

SoundBuffer::SoundBuffer(const SoundBuffer& original, std::unique_ptr<Voice> voice)
    : device_(original.device_),
      flags_(original.flags_),
      format_(original.format_),
      voice_(std::move(voice)),
      data_(original.data_),
      volume_(original.volume_),
      frequency_(original.frequency_),
      params3D_(original.params3D_) {
    // The new voice gets the original's stored controls so it starts sounding the same; e.g.
    // frequency 22050 on a 44100 Hz format gives pitch 0.5.
    voice_->SetGain(HundredthsToGain(volume_));
    voice_->SetPitch(static_cast<float>(frequency_) / static_cast<float>(format_.nSamplesPerSec));
    if (Has(DSBCAPS_CTRL3D)) {
        voice_->Set3D(params3D_);
    }
}

HRESULT SoundBuffer::Duplicate(std::shared_ptr<SoundBuffer>& duplicate) const {
    if (voice_ == nullptr) {
        return DSERR_INVALIDCALL;
    }
    // The mixer makes the voice from the original's; null from it is reported as out of memory.
    std::unique_ptr<Voice> voice = device_->GetMixer().DuplicateVoice(*voice_, format_, Has(DSBCAPS_CTRL3D));
    if (voice == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    duplicate = std::make_shared<SoundBuffer>(*this, std::move(voice));
    return S_OK;
}

HRESULT SoundBuffer::CheckSecondary(AudioCall call) const {
    // An injected fault wins over the primary-buffer check, so it shows even on the primary
    // buffer.
    if (const HRESULT fault = device_->GetMixer().Check(call); Failed(fault)) {
        return fault;
    }
    return voice_ != nullptr ? S_OK : DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::QueryInterface(std::shared_ptr<SoundBuffer3D>& buffer3D) {
    // The out pointer is cleared first, so every failure leaves it empty.
    buffer3D.reset();
    if (const HRESULT fault = device_->GetMixer().Check(AudioCall::QueryInterface); Failed(fault)) {
        return fault;
    }
    // The 3D interface holds this buffer through shared_from_this, so the buffer must already be
    // owned by a shared_ptr.
    if (voice_ == nullptr || !Has(DSBCAPS_CTRL3D)) {
        return DSERR_NOINTERFACE;
    }
    buffer3D = std::make_shared<SoundBuffer3D>(shared_from_this());
    return S_OK;
}

HRESULT SoundBuffer::QueryInterface(std::shared_ptr<Listener>& listener) {
    listener.reset();
    if (const HRESULT fault = device_->GetMixer().Check(AudioCall::QueryInterface); Failed(fault)) {
        return fault;
    }
    // The listener comes only from a primary buffer made with DSBCAPS_CTRL3D.
    if (voice_ != nullptr || !Has(DSBCAPS_CTRL3D)) {
        return DSERR_NOINTERFACE;
    }
    listener = std::make_shared<Listener>(device_);
    return S_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (const HRESULT fault = device_->GetMixer().Check(AudioCall::SetFormat); Failed(fault)) {
        return fault;
    }
    // Checks run in this order, so a secondary buffer reports DSERR_INVALIDCALL even with a null
    // format; DSSCL_NORMAL is below DSSCL_PRIORITY and refused.
    if (voice_ != nullptr) {
        return DSERR_INVALIDCALL;
    }
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!IsPlayablePcm(*format)) {
        return DSERR_BADFORMAT;
    }
    if (device_->CooperativeLevel() < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    return device_->GetMixer().SetOutputFormat(*format);
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                          DWORD flags) {
    if (const HRESULT status = CheckSecondary(AudioCall::Lock); Failed(status)) {
        return status;
    }
    if (audio1 == nullptr || bytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (voice_->IsLost()) {
        return DSERR_BUFFERLOST;
    }
    // One lock at a time, until Unlock.
    if (locked_) {
        return DSERR_INVALIDCALL;
    }
    const DWORD size = static_cast<DWORD>(data_->Size());
    // ENTIREBUFFER overrides both offset and size; FROMWRITECURSOR replaces only the offset, with
    // the voice position.
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size;
    } else if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
        offset = voice_->Position();
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return DSERR_INVALIDPARAM;
    }
    // A region running past the end wraps to the start as a second region.
    const DWORD first = std::min(bytes, size - offset);
    // E.g. size 1000, offset 800, bytes 300: 200 bytes at 800, then 100 from the start.
    const DWORD second = bytes - first;
    // A wrapping lock needs both second-region pointers; otherwise they may be null, and those
    // given get null and 0.
    if (second != 0 && (audio2 == nullptr || bytes2 == nullptr)) {
        return DSERR_INVALIDPARAM;
    }
    *audio1 = data_->Data() + offset;
    *bytes1 = first;
    if (audio2 != nullptr) {
        *audio2 = second != 0 ? data_->Data() : nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = second;
    }
    locked_ = true;
    return S_OK;
}

HRESULT SoundBuffer::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) {
    if (const HRESULT status = CheckSecondary(AudioCall::Unlock); Failed(status)) {
        return status;
    }
    if (!locked_) {
        return DSERR_INVALIDCALL;
    }
    // The whole sample buffer is uploaded again, whatever regions the caller passes back.
    locked_ = false;
    voice_->Upload(Samples(*data_));
    return S_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (const HRESULT status = CheckSecondary(AudioCall::Play); Failed(status)) {
        return status;
    }
    // Priorities exist only for buffers placed when played, which the mixer
    // does not make.
    if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0) {
        return DSERR_INVALIDPARAM;
    }
    if (voice_->IsLost()) {
        return DSERR_BUFFERLOST;
    }
    // looping_ is kept for GetStatus, which reports DSBSTATUS_LOOPING from it.
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    voice_->Play(looping_);
    return S_OK;
}

HRESULT SoundBuffer::Stop() {
    if (const HRESULT status = CheckSecondary(AudioCall::Stop); Failed(status)) {
        return status;
    }
    voice_->Halt();
    return S_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (const HRESULT status = CheckSecondary(AudioCall::SetCurrentPosition); Failed(status)) {
        return status;
    }
    if (position >= data_->Size()) {
        return DSERR_INVALIDPARAM;
    }
    // Rounds down to a whole block: 16-bit stereo has nBlockAlign 4, so 1003 becomes 1000.
    voice_->SetPosition(position - position % format_.nBlockAlign);
    return S_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) const {
    if (const HRESULT status = CheckSecondary(AudioCall::GetCurrentPosition); Failed(status)) {
        return status;
    }
    if (play == nullptr && write == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Play and write cursors both report the voice position; either pointer may be null, but not
    // both.
    const DWORD position = voice_->Position();
    if (play != nullptr) {
        *play = position;
    }
    if (write != nullptr) {
        *write = position;
    }
    return S_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) const {
    if (const HRESULT fault = CheckSecondary(AudioCall::GetStatus); Failed(fault)) {
        return fault;
    }
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *status = 0;
    // A lost buffer reports only DSBSTATUS_BUFFERLOST, even if its voice still plays.
    if (voice_->IsLost()) {
        *status |= DSBSTATUS_BUFFERLOST;
    } else if (voice_->IsPlaying()) {
        *status |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    }
    return S_OK;
}

HRESULT SoundBuffer::Restore() {
    // No injected fault is consulted here; the voice's own status is returned.
    if (voice_ == nullptr) {
        return DSERR_INVALIDCALL;
    }
    return voice_->Restore();
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (const HRESULT status = CheckSecondary(AudioCall::SetVolume); Failed(status)) {
        return status;
    }
    if (!Has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (!IsVolumeInRange(volume)) {
        return DSERR_INVALIDPARAM;
    }
    // The value is kept for GetVolume and reaches the voice as gain through HundredthsToGain.
    volume_ = volume;
    voice_->SetGain(HundredthsToGain(volume));
    return S_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) const {
    if (const HRESULT status = CheckSecondary(AudioCall::GetVolume); Failed(status)) {
        return status;
    }
    if (!Has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *volume = volume_;
    return S_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (const HRESULT status = CheckSecondary(AudioCall::SetFrequency); Failed(status)) {
        return status;
    }
    if (!Has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // DSBFREQUENCY_ORIGINAL (0) means the format's own rate, range-checked like any other; e.g.
    // 11025 on a 22050 Hz buffer sets pitch 0.5.
    if (frequency == DSBFREQUENCY_ORIGINAL) {
        frequency = format_.nSamplesPerSec;
    }
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) {
        return DSERR_INVALIDPARAM;
    }
    frequency_ = frequency;
    voice_->SetPitch(static_cast<float>(frequency) / static_cast<float>(format_.nSamplesPerSec));
    return S_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) const {
    if (const HRESULT status = CheckSecondary(AudioCall::GetFrequency); Failed(status)) {
        return status;
    }
    if (!Has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (frequency == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *frequency = frequency_;
    return S_OK;
}

HRESULT SoundBuffer::Get3D(DS3DBUFFER* params) const {
    if (const HRESULT status = CheckSecondary(AudioCall::GetAllParameters); Failed(status)) {
        return status;
    }
    // The caller's dwSize must hold 64 before the whole record is copied out.
    if (params == nullptr || params->dwSize != sizeof(DS3DBUFFER)) {
        return DSERR_INVALIDPARAM;
    }
    *params = params3D_;
    return S_OK;
}

// Deferred values are applied at once: the mixer takes each change as it
// comes, so there is nothing to batch.
HRESULT SoundBuffer::Set3D(const DS3DBUFFER* params, DWORD apply) {
    if (const HRESULT status = CheckSecondary(AudioCall::SetAllParameters); Failed(status)) {
        return status;
    }
    // apply may only be DS3D_IMMEDIATE or DS3D_DEFERRED; a refused record changes neither the
    // stored values nor the voice.
    if (params == nullptr || params->dwSize != sizeof(DS3DBUFFER) || apply > DS3D_DEFERRED || !IsValid3D(*params)) {
        return DSERR_INVALIDPARAM;
    }
    params3D_ = *params;
    voice_->Set3D(params3D_);
    return S_OK;
}

}  // namespace plat::audio
