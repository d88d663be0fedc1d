/*
 * Runs the game's sound bank: it opens the sound device for the window in exclusive mode, sets the
 * primary buffer's output format from the settings, takes the 3D listener and then loads the named
 * sounds of the sound list through a sound cache. Init's steps run in that order and stop at the
 * first failure, which leaves the bank without named sounds. Named sounds live in a map that the
 * play and lookup calls read. Listener and per-sound 3D changes each read the current parameters,
 * change some and write them all back at once.
 */
#include "Sound/NAudio.h"

#include "Sound/PMusic.h"
#include "Sound/SoundList.h"
#include "Sound/SoundListLoader.h"
#include "Sound/SoundReport.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/ReadFailure.h"
#include "core/Settings.h"
#include "platform/audio/SoundBuffer.h"

using namespace plat::audio;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Set by the constructor and cleared by the destructor; a later bank replaces an earlier one.
CNAudio* g_SoundBank = nullptr;

constexpr const char* kSource = "Sound/NAudio";
constexpr const char* kSoundListPath = "Data\\Sounds\\Sounds.dat";
// Each tags the error report of one setup step.
constexpr int kLineCreateDevice = 61;
constexpr int kLineCooperativeLevel = 62;
constexpr int kLineCreatePrimary = 75;
constexpr int kLineSetFormat = 85;
constexpr int kLineCreatePrimary3D = 94;
constexpr int kLineListener = 95;
constexpr int kLineListenerParams = 99;

D3DVECTOR ToVector(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

// Used as the failure test: setup stops at a step where it returns true.
bool Reported(plat::HRESULT status, int line) { return ReportedSoundError(kSource, line, status); }

DSBUFFERDESC PrimaryDesc(DWORD flags) {
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC_SIZE;
    desc.dwFlags = flags;
    return desc;
}

WAVEFORMATEX OutputFormat() {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(g_Settings.channels);
    format.nSamplesPerSec = static_cast<DWORD>(g_Settings.frequency);
    format.wBitsPerSample = static_cast<WORD>(g_Settings.bitrate);
    // Bytes per sample frame: 16-bit stereo at 44100 gives 4, and 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(g_Settings.bitrate / 8 * g_Settings.channels);
    format.nAvgBytesPerSec = static_cast<DWORD>(format.nBlockAlign) * format.nSamplesPerSec;
    return format;
}

}  // namespace

CNAudio* GetSoundBank() { return g_SoundBank; }

CNAudio::CNAudio(DeviceFactory createDevice) : createDevice_(std::move(createDevice)) {
    // With no factory given, the system's default output device is opened.
    if (!createDevice_) {
        createDevice_ = [](std::shared_ptr<Device>& device) { return DirectSoundCreate8(nullptr, device); };
    }
    g_SoundBank = this;
}

CNAudio::~CNAudio() {
    ReleaseDevice();
    namedSounds_.clear();
    g_SoundBank = nullptr;
}

plat::HRESULT CNAudio::Init(plat::win::HWND window) {
    // Volumes are applied before the device opens, so they hold even when it fails.
    CNSound::SetMasterVolume(g_Settings.soundVolume);
    if (CPMusic* music = GetMusic()) {
        music->SetVolume(g_Settings.musicVolume);
    }
    window_ = window;
    plat::HRESULT status = OpenDevice();
    if (plat::Succeeded(status)) {
        status = SetPrimaryFormat();
    }
    if (plat::Succeeded(status)) {
        status = TakeListener();
    }
    if (plat::Failed(status)) {
        return status;
    }
    LoadSoundFile();
    return plat::S_OK;
}

plat::HRESULT CNAudio::OpenDevice() {
    plat::HRESULT status = createDevice_(device_);
    if (Reported(status, kLineCreateDevice)) {
        return status;
    }
    // Exclusive mode lets the primary buffer's format be set.
    status = device_->SetCooperativeLevel(window_, DSSCL_EXCLUSIVE);
    if (Reported(status, kLineCooperativeLevel)) {
        return status;
    }
    // The cache exists only once the device is ready; a null cache is what marks the bank as
    // silent for LoadSoundList and LoadSound.
    cache_ = std::make_unique<CNSoundCache>(device_.get());
    return plat::S_OK;
}

plat::HRESULT CNAudio::SetPrimaryFormat() {
    std::shared_ptr<SoundBuffer> primary;
    plat::HRESULT status = device_->CreateSoundBuffer(PrimaryDesc(DSBCAPS_PRIMARYBUFFER), primary);
    if (Reported(status, kLineCreatePrimary)) {
        return status;
    }
    const WAVEFORMATEX format = OutputFormat();
    status = primary->SetFormat(&format);
    Reported(status, kLineSetFormat);
    return status;
}

plat::HRESULT CNAudio::TakeListener() {
    std::shared_ptr<SoundBuffer> primary;
    // A second primary buffer, this one with 3D control, gives the listener interface.
    plat::HRESULT status = device_->CreateSoundBuffer(PrimaryDesc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D), primary);
    if (Reported(status, kLineCreatePrimary3D)) {
        return status;
    }
    status = primary->QueryInterface(listener_);
    if (Reported(status, kLineListener)) {
        return status;
    }
    listenerParams_.dwSize = sizeof(DS3DLISTENER);
    status = listener_->GetAllParameters(&listenerParams_);
    Reported(status, kLineListenerParams);
    return status;
}

void CNAudio::LoadSoundFile() {
    CPFileReader reader(kSoundListPath);
    // Files above the ceiling are refused and logged with that reason, other failures without one.
    reader.LimitSize(kMostSoundListFileBytes);
    if (plat::Failed(reader.Load())) {
        if (reader.IsTooLarge()) {
            LogReadFailure("Sound list", reader.GetPath(), TooLargeReason(kMostSoundListFileBytes));
        } else {
            LogReadFailure("Sound list", reader.GetPath());
        }
        return;
    }
    const SoundListDamage damage = LoadSoundList(reader.GetData(), static_cast<int32_t>(reader.GetLength()));
    // A file that is not text is logged alone; otherwise left-out entries are counted in one
    // message naming the first.
    if (damage.notText) {
        LogReadFailure("Sound list", reader.GetPath(), "it is damaged: not a text file");
    } else if (damage.entriesLeftOut > 0) {
        LogMessage(GetLogStream(), 0, "Sound list %s: entry %d names no wave file; %d entries left out",
                   reader.GetPath().c_str(), damage.firstLeftOut, damage.entriesLeftOut);
    }
}

SoundListDamage CNAudio::LoadSoundList(const void* data, int32_t size) {
    // Without a device every listed name is still recorded, as empty, so GetSound finds it and
    // returns nothing.
    if (cache_ == nullptr) {
        return ReadSoundList(data, size, [this](const std::string& name, const std::string&, bool) {
            namedSounds_[name] = nullptr;
        });
    }
    // A list refused for the memory it would take names no sound; a wave
    // refused for its own is left out alone (CNSound).
    SoundListDamage damage;
    std::unordered_map<std::string, CPRefPtr<CNSound>> named;
    // The sounds gather in a local map that Build's last callback empties, so a refused list
    // merges nothing and the earlier named sounds stay.
    AssetLoad::Build(
        std::string("Sound list ") + kSoundListPath,
        [&](AssetLoad&) {
            SoundListLoader loader(*cache_);
            damage = ReadSoundList(data, size, [&](const std::string& name, const std::string& fileName, bool is3D) {
                named[name] = loader.Load(fileName, is3D);
            });
        },
        [&] { named.clear(); });
    // Merging overwrites names already present and keeps the names this list lacks.
    for (auto& [name, sound] : named) {
        namedSounds_[name] = sound;
    }
    return damage;
}

// operator[] adds an empty entry for an unknown name.
CPRefPtr<CNSound> CNAudio::GetSound(const std::string& name) { return namedSounds_[name]; }

void CNAudio::PlaySound(const std::string& name, bool loop) {
    const CPRefPtr<CNSound> sound = GetSound(name);
    if (!sound) {
        return;
    }
    // A one-shot sound already playing is stopped and rewound to play from the start; a looping
    // request lets it go on.
    if (sound->IsPlaying() && !loop) {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, loop ? DSBPLAY_LOOPING : 0);
}

CPRefPtr<CNSound> CNAudio::LoadSound(const std::string& fileName, bool is3D, bool forceNew) {
    return cache_ != nullptr ? cache_->GetSound(fileName, is3D, forceNew) : nullptr;
}

void CNAudio::UpdateListener(const std::function<void(DS3DLISTENER&)>& change) {
    if (listener_ == nullptr) {
        return;
    }
    // Reading first keeps the fields the change leaves alone at their current device values;
    // DS3D_IMMEDIATE applies the write at once.
    listener_->GetAllParameters(&listenerParams_);
    change(listenerParams_);
    listener_->SetAllParameters(&listenerParams_, DS3D_IMMEDIATE);
}

void CNAudio::SetListenerPosition(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) {
    UpdateListener([&](DS3DLISTENER& params) {
        params.vPosition = ToVector(position);
        params.vVelocity = ToVector(velocity);
    });
}

void CNAudio::SetListenerOrientation(const D3DXVECTOR3& front, const D3DXVECTOR3& top) {
    UpdateListener([&](DS3DLISTENER& params) {
        params.vOrientFront = ToVector(front);
        params.vOrientTop = ToVector(top);
    });
}

void CNAudio::PlaceListener() {
    const D3DXVECTOR3 still(0.0f, 0.0f, 0.0f);
    SetListenerPosition(still, still);
    SetListenerOrientation(D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f));
}

void CNAudio::SetSoundVolume(float level) {
    g_Settings.soundVolume = level;
    CNSound::SetMasterVolume(level);
}

void CNAudio::SetMusicVolume(float level) {
    g_Settings.musicVolume = level;
    if (CPMusic* music = GetMusic()) {
        music->SetVolume(level);
    }
}

void CNAudio::ReleaseSounds() {
    // Named references go first, then the cache stops every sound it holds.
    namedSounds_.clear();
    if (CNSoundCache* cache = GetSoundCache()) {
        cache->StopAll();
    }
}

void CNAudio::ReleaseDevice() {
    // The cache was given the device's raw pointer, so it and the listener go before the device.
    listener_.reset();
    cache_.reset();
    device_.reset();
}

namespace {

// Reads the sound's 3D values, changes some and writes them all back.
void Update3D(CNSound& sound, const std::function<void(DS3DBUFFER&)>& change) {
    // A plain sound has no 3D buffer and is left alone.
    SoundBuffer3D* const buffer3D = sound.GetBuffer3D();
    if (buffer3D == nullptr) {
        return;
    }
    // The parameters are kept in the sound itself, so each update first reads the device values
    // into that copy.
    DS3DBUFFER& params = sound.GetParams3D();
    buffer3D->GetAllParameters(&params);
    change(params);
    buffer3D->SetAllParameters(&params, DS3D_IMMEDIATE);
}

}  // namespace

void SetSound3DPosition(CPRefPtr<CNSound> sound, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) {
    if (sound) {
        Update3D(*sound, [&](DS3DBUFFER& params) {
            params.vPosition = ToVector(position);
            params.vVelocity = ToVector(velocity);
        });
    }
}

void SetSound3DDistances(CPRefPtr<CNSound> sound, float minimum, float maximum) {
    if (sound) {
        Update3D(*sound, [&](DS3DBUFFER& params) {
            params.flMinDistance = minimum;
            params.flMaxDistance = maximum;
        });
    }
}
