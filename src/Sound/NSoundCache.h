#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Sound/NSound.h"
#include "core/PRefPtr.h"
#include "platform/audio/Device.h"

// Makes sounds from wave file names in "Data\Sounds". A sound asked for
// without force-new is kept and handed out again to the next such request
// for the same file; force-new always makes a buffer of its own.
class CNSoundCache {
public:
    explicit CNSoundCache(plat::audio::Device* device);
    virtual ~CNSoundCache();
    CNSoundCache(const CNSoundCache&) = delete;
    CNSoundCache& operator=(const CNSoundCache&) = delete;

    // Empty when the wave could not be loaded.
    CPRefPtr<CNSound> GetSound(const std::string& fileName, bool is3D, bool forceNew);
    // A new sound of the wave file, loaded or not, kept nowhere.
    CPRefPtr<CNSound> MakeSound(const std::string& fileName, bool is3D);
    // A new sound over the samples of a loaded one (empty when its buffer
    // could not be duplicated), kept nowhere.
    CPRefPtr<CNSound> Duplicate(const CNSound& original);
    // The kept sound of a file name (compared exactly), or empty.
    CPRefPtr<CNSound> Find(const std::string& fileName) const;
    // Stops every kept sound and lets them all go.
    void StopAll();
    // Stops every kept sound and puts it back to its start; keeps them.
    void StopAndRewindAll();

private:
    // Placed sounds are heard between the same distances.
    static void SetDistances(const CPRefPtr<CNSound>& sound);

    struct Entry {
        std::string fileName;
        CPRefPtr<CNSound> sound;
    };

    std::vector<Entry> entries_;
    plat::audio::Device* device_;
};

CNSoundCache* GetSoundCache();
