#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Sound/NSound.h"
#include "Sound/NSoundCache.h"
#include "Sound/SoundList.h"
#include "core/PRefPtr.h"
#include "platform/WinTypes.h"
#include "platform/audio/Device.h"
#include "platform/audio/Listener.h"
#include "platform/gfxx/Math.h"

// The sound bank: the sound device, the output format, the 3D listener, the
// named sounds of "Data\Sounds\Sounds.dat" and the two volume settings.
// Without a sound device every sound it hands out is empty and the game
// runs silent.
class CNAudio {
public:
    using DeviceFactory = std::function<plat::HRESULT(std::shared_ptr<plat::audio::Device>&)>;

    // The default sound output unless another is given (tests record).
    explicit CNAudio(DeviceFactory createDevice = nullptr);
    virtual ~CNAudio();
    CNAudio(const CNAudio&) = delete;
    CNAudio& operator=(const CNAudio&) = delete;

    // Opens the device for the window, sets the output format and the
    // volumes from the settings and loads the named sounds. The music task
    // should exist already, to take its volume.
    plat::HRESULT Init(plat::win::HWND window);
    // The listener the game hears from: the origin, facing +z, top -y.
    void PlaceListener();

    // The named sound, or empty; an unknown name is remembered as empty.
    CPRefPtr<CNSound> GetSound(const std::string& name);
    // Plays a named sound from its start (a looping one goes on where it
    // is); an unknown name does nothing.
    void PlaySound(const std::string& name, bool loop = false);
    // A sound from a wave file in "Data\Sounds", or empty.
    CPRefPtr<CNSound> LoadSound(const std::string& fileName, bool is3D, bool forceNew);
    // Loads the sounds of a sound list, within the load under way or one of
    // its own; a later line of a name replaces the earlier one. Lines of one
    // wave share its samples, which count once against the load's budget
    // (SoundListLoader). A wave past the live memory ceiling is refused
    // alone, and the list keeps its other sounds. Tells what of the list
    // was no sound.
    SoundListDamage LoadSoundList(const void* data, int32_t size);

    void SetListenerPosition(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& velocity);
    void SetListenerOrientation(const plat::gfxx::D3DXVECTOR3& front, const plat::gfxx::D3DXVECTOR3& top);

    // Each stores its setting, written to "config.cfg" at exit.
    void SetSoundVolume(float level);
    void SetMusicVolume(float level);

    // The first shutdown stage: lets every named sound go, then stops and
    // lets go the cache's sounds. The device stays until the bank goes.
    void ReleaseSounds();
    void ReleaseDevice();

    plat::audio::Device* GetDevice() const { return device_.get(); }
    const plat::audio::DS3DLISTENER& GetListenerParams() const { return listenerParams_; }
    const std::unordered_map<std::string, CPRefPtr<CNSound>>& GetNamedSounds() const { return namedSounds_; }

private:
    plat::HRESULT OpenDevice();
    plat::HRESULT SetPrimaryFormat();
    plat::HRESULT TakeListener();
    void LoadSoundFile();
    void UpdateListener(const std::function<void(plat::audio::DS3DLISTENER&)>& change);

    DeviceFactory createDevice_;
    plat::win::HWND window_ = nullptr;
    std::shared_ptr<plat::audio::Device> device_;
    std::unique_ptr<CNSoundCache> cache_;
    std::shared_ptr<plat::audio::Listener> listener_;
    plat::audio::DS3DLISTENER listenerParams_;
    std::unordered_map<std::string, CPRefPtr<CNSound>> namedSounds_;
};

CNAudio* GetSoundBank();

// Place a 3D sound; a plain sound is left alone.
void SetSound3DPosition(CPRefPtr<CNSound> sound, const plat::gfxx::D3DXVECTOR3& position,
                        const plat::gfxx::D3DXVECTOR3& velocity);
void SetSound3DDistances(CPRefPtr<CNSound> sound, float minimum, float maximum);
