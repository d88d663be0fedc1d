/*
 * Wraps the whole sample data of one wave file in one platform sound buffer. Each constructor runs
 * its build step through AssetLoad::BuildPart, along with a cleanup step. Load opens the shared
 * CNWaveFile, creates and fills the buffer, and then Finish rewinds it, fetches the 3D interface,
 * applies the master volume and adds the sound to the file-wide live list. A duplicate copies its
 * original's size and base frequency and takes a duplicated buffer, so it skips the fill. The
 * master volume is pushed to every live sound, while the speed factor is only read at each Play,
 * which restores and refills a lost buffer first.
 */
#include "Sound/NSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Sound/SoundReport.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/ReadFailure.h"
#include "core/Settings.h"
#include "platform/Clock.h"

using namespace plat::audio;
using plat::HRESULT;

namespace {

constexpr const char* kSource = "Sound/NSound";
constexpr int kLineSetFrequencyScale = 19;
constexpr int kLineCreateSoundBuffer = 46;
constexpr int kLineGetFrequency = 117;
constexpr int kLinePlayFrequency = 167;
constexpr int kLineMasterVolume = 203;
constexpr int kLineSetVolume = 212;

// A buffer that stays lost is given up after this many restores.
constexpr int kRestoreAttempts = 10;
// Restore is retried only while it still reports the buffer lost, so the waits add up to at most
// ten times this pause, about 100 ms.
constexpr uint32_t kRestoreWaitMs = 10;

// Does not own its sounds: Finish adds a sound and the destructor removes it, so every pointer
// here refers to a live, loaded sound.
std::vector<CNSound*> g_LiveSounds;
float g_MasterVolume = 0.0f;
float g_SpeedFactor = 1.0f;

// The base frequency times a factor, truncated; a product that no
// frequency can hold becomes one the buffer refuses.
DWORD ScaledFrequency(DWORD base, float factor) {
    // Multiplying in long double keeps large results visible. For example, 44100 * 1e6 = 4.41e10
    // is caught here instead of wrapping in the DWORD cast. A NaN or negative product fails the
    // test too.
    const long double product = static_cast<long double>(base) * static_cast<long double>(factor);
    if (!(product >= 0.0L && product <= static_cast<long double>(UINT32_MAX))) {
        return UINT32_MAX;
    }
    return static_cast<DWORD>(product);
}


}  // namespace

// Worked example: a level of 0.5 gives quiet 0.5, and 0.0625 * -7000 = -437.5, which truncates to
// -437. A level of 1 gives 0 and a level of 0 gives -7000.
LONG CNSound::VolumeToHundredths(float level) {
    const long double quiet = 1.0L - static_cast<long double>(level);
    const long double hundredths = quiet * quiet * quiet * quiet * -7000.0L;
    // Levels far outside 0..1 give values the buffer refuses, never an
    // overflow.
    if (!(hundredths >= static_cast<long double>(INT32_MIN))) {
        // The power is even, so levels on both sides of 1 get quieter. For example, level 100
        // gives 99^4 * -7000 ≈ -6.7e11, which clamps here. NaN takes this branch as well.
        return INT32_MIN;
    }
    return static_cast<LONG>(hundredths);
}

// A sound refused for the memory it would take is unloaded, and a list it
// is part of goes on without it.
CNSound::CNSound(Device* device, const std::string& path, int32_t flags)
    : wave_(std::make_shared<CNWaveFile>()), flags_(flags), path_(path), typeName_("CNSound_" + path) {
    AssetLoad::BuildPart(
        "Sound " + path, [&](AssetLoad&) { return Load(device); }, [this] { Unload(); });
}

// Base frequency and size are copied because Duplicate never calls Fill. Without the copy, Play
// would scale a base frequency of 0.
CNSound::CNSound(Device* device, const CNSound& original)
    : bufferSize_(original.bufferSize_),
      wave_(original.wave_),
      flags_(original.flags_),
      baseFrequency_(original.baseFrequency_),
      path_(original.path_),
      typeName_(original.typeName_) {
    // The cleanup only drops this sound's buffers, since Unload would also close the wave it
    // shares with the original.
    AssetLoad::BuildPart(
        "Sound " + path_, [&](AssetLoad&) { return Duplicate(device, original); }, [this] { DropBuffers(); });
}

CNSound::~CNSound() {
    DropBuffers();
    if (loaded_) {
        // Only Finish adds a sound to the list and only Finish sets loaded_, so an unloaded sound
        // has nothing to erase.
        std::erase(g_LiveSounds, this);
    }
}

bool CNSound::Load(Device* device) {
    OpenWave();
    // The size must be read before CreateBuffer, which reserves exactly this many bytes. After a
    // failed open, Open has reset it to 0.
    bufferSize_ = wave_->GetSize();
    // A missing device goes down the same report-and-unload path as a failed creation.
    const HRESULT status = device != nullptr ? CreateBuffer(*device) : DSERR_NODRIVER;
    if (ReportedSoundError(kSource, kLineCreateSoundBuffer, status, 1)) {
        Unload();
        return false;
    }
    // Fill reads the base frequency from the new buffer, and Play and SetFrequencyScale later
    // scale that value.
    Fill();
    Finish();
    return true;
}

bool CNSound::Duplicate(Device* device, const CNSound& original) {
    // An original without a buffer makes the duplicate fail with DSERR_NODRIVER, so it stays
    // unloaded.
    const HRESULT status = device != nullptr && original.buffer_ != nullptr
                               ? device->DuplicateSoundBuffer(original.buffer_, buffer_)
                               : DSERR_NODRIVER;
    if (ReportedSoundError(kSource, kLineCreateSoundBuffer, status, 1)) {
        return false;
    }
    Finish();
    return true;
}

// An unloaded sound keeps nothing of its file.
void CNSound::Unload() {
    DropBuffers();
    wave_->Close();
}

void CNSound::DropBuffers() {
    buffer3D_.reset();
    buffer_.reset();
}

void CNSound::OpenWave() {
    if (plat::Succeeded(wave_->Open(path_.c_str(), CNWaveFile::kRead))) {
        return;
    }
    // Open records the reason it refused the file, and that reason picks the log text.
    if (wave_->IsTooLarge()) {
        LogReadFailure("Sound", path_, TooLargeReason(kMostWaveFileBytes));
    } else if (wave_->IsCutShort()) {
        LogReadFailure("Sound", path_, "it is damaged: its data chunk claims more bytes than the file holds");
    } else {
        LogReadFailure("Sound", path_);
    }
}

// Entering the live list is the last step that may be refused, so a
// refused sound is never in it.
void CNSound::Finish() {
    Rewind();
    // Fills buffer3D_ only when the buffer offers the 3D interface; Init3D returns early when it
    // is still null.
    buffer_->QueryInterface(buffer3D_);
    if (flags_ != 0) {
        Init3D();
    }
    ApplyMasterVolume();
    // Nothing after this point can fail, so a sound in the live list is always a fully built one.
    g_LiveSounds.push_back(this);
    loaded_ = true;
}

HRESULT CNSound::CreateBuffer(Device& device) {
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC_SIZE;
    // Frequency and volume control are always requested, because Play, SetFrequencyScale and
    // SetBufferVolume all set them.
    desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | (flags_ == kFlag3D ? DSBCAPS_CTRL3D : 0);
    desc.dwBufferBytes = bufferSize_;
    desc.lpwfxFormat = wave_->GetFormat();
    if (flags_ == kFlag3D) {
        // A bitrate setting of 16 picks full HRTF processing; any other value picks the light one.
        desc.guid3DAlgorithm = g_Settings.bitrate == 16 ? DS3DALG_HRTF_FULL : DS3DALG_HRTF_LIGHT;
    }
    return device.CreateSoundBuffer(desc, buffer_);
}

void CNSound::Init3D() {
    // The size field is set before the null check, so GetParams3D hands out a record with a valid
    // size even for a buffer without 3D.
    params3D_.dwSize = sizeof(DS3DBUFFER);
    if (buffer3D_ == nullptr) {
        return;
    }
    buffer3D_->GetAllParameters(&params3D_);
    params3D_.dwMode = DS3DMODE_NORMAL;
    buffer3D_->SetAllParameters(&params3D_, DS3D_IMMEDIATE);
}

void CNSound::Fill() {
    if (buffer_ == nullptr) {
        return;
    }
    bool restored = false;
    RestoreIfLost(restored);
    void* audio = nullptr;
    DWORD locked = 0;
    // Locks the whole buffer. Only the bytes actually granted, counted in locked, are written.
    if (plat::Succeeded(buffer_->Lock(0, bufferSize_, &audio, &locked, nullptr, nullptr, 0))) {
        uint8_t* const bytes = static_cast<uint8_t*>(audio);
        DWORD read = 0;
        // Reset goes back to the start of the data chunk, so a refill after a restore reads the
        // samples from the beginning again.
        if (plat::Succeeded(wave_->Reset())) {
            wave_->Read(bytes, locked, &read);
        }
        // 8-bit PCM is unsigned, so its silence is the midpoint 0x80. Example: 900 bytes read into
        // 1000 locked leaves 100 bytes of silence.
        const uint8_t silence = wave_->GetFormat()->wBitsPerSample == 8 ? 0x80 : 0x00;
        std::memset(bytes + read, silence, locked - read);
        buffer_->Unlock(audio, locked, nullptr, 0);
    }
    ReportedSoundError(kSource, kLineGetFrequency, buffer_->GetFrequency(&baseFrequency_));
}

// Returns S_OK when there is no buffer and S_FALSE when the buffer is not lost. Otherwise it
// returns the last Restore result.
HRESULT CNSound::RestoreIfLost(bool& restored) {
    restored = false;
    if (buffer_ == nullptr) {
        return plat::S_OK;
    }
    DWORD status = 0;
    buffer_->GetStatus(&status);
    if ((status & DSBSTATUS_BUFFERLOST) == 0) {
        return plat::S_FALSE;
    }
    HRESULT result = plat::E_FAIL;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        result = buffer_->Restore();
        // Any result other than still-lost, whether success or another error, ends the retries.
        if (result != DSERR_BUFFERLOST) {
            break;
        }
        plat::win::Sleep(kRestoreWaitMs);
    }
    restored = plat::Succeeded(result);
    return result;
}

HRESULT CNSound::Play(DWORD priority, DWORD flags) {
    if (buffer_ == nullptr) {
        return plat::S_OK;
    }
    bool restored = false;
    RestoreIfLost(restored);
    // A restored buffer has lost its samples, so it is refilled and started from the beginning.
    if (restored) {
        Fill();
        Rewind();
    }
    // A refused frequency is reported and the sound is not started; S_OK is returned for it.
    if (ReportedSoundError(kSource, kLinePlayFrequency,
                           buffer_->SetFrequency(ScaledFrequency(baseFrequency_, g_SpeedFactor)))) {
        return plat::S_OK;
    }
    return buffer_->Play(0, priority, flags);
}

void CNSound::Stop() {
    if (buffer_ != nullptr) {
        buffer_->Stop();
    }
}

void CNSound::Rewind() {
    if (buffer_ != nullptr) {
        buffer_->SetCurrentPosition(0);
    }
}

bool CNSound::IsPlaying() const {
    DWORD status = 0;
    // A failed status query counts as not playing.
    return buffer_ != nullptr && plat::Succeeded(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

void CNSound::SetVolume(float level) { SetBufferVolume(level, kLineSetVolume); }

void CNSound::SetBufferVolume(float level, int line) {
    if (buffer_ == nullptr) {
        return;
    }
    ReportedSoundError(kSource, line, buffer_->SetVolume(VolumeToHundredths(level)));
}

HRESULT CNSound::SetFrequencyScale(float scale) {
    if (buffer_ == nullptr) {
        return plat::S_OK;
    }
    const HRESULT status = buffer_->SetFrequency(ScaledFrequency(baseFrequency_, scale));
    // A reported failure is turned into S_OK, so only an unreported error status reaches the
    // caller.
    return ReportedSoundError(kSource, kLineSetFrequencyScale, status) ? plat::S_OK : status;
}

void CNSound::ApplyMasterVolume() { SetBufferVolume(g_MasterVolume, kLineMasterVolume); }

void CNSound::ApplyMasterVolumeToAll() {
    for (CNSound* sound : g_LiveSounds) {
        sound->ApplyMasterVolume();
    }
}

void CNSound::SetMasterVolume(float level) {
    g_MasterVolume = level;
    ApplyMasterVolumeToAll();
}

float CNSound::GetMasterVolume() { return g_MasterVolume; }

void CNSound::SetSpeedFactor(float factor) {
    g_SpeedFactor = factor;
    ApplyMasterVolumeToAll();
}

float CNSound::GetSpeedFactor() { return g_SpeedFactor; }

const std::vector<CNSound*>& CNSound::GetLiveSounds() { return g_LiveSounds; }
