/*
 * Hands out sounds of files under Data\Sounds, made on the device given at construction. The
 * latest cache built becomes the one GetSoundCache returns until it is destroyed. GetSound checks
 * the kept list unless it is forced. It keeps only unforced sounds that loaded, while MakeSound
 * and Duplicate keep nothing. Every loaded 3D sound gets the same hearing distances.
 */
#include "Sound/NSoundCache.h"

#include "Sound/NAudio.h"

namespace {

CNSoundCache* g_SoundCache = nullptr;

constexpr float kMinDistance = 1.0f;
constexpr float kMaxDistance = 1000.0f;

}  // namespace

CNSoundCache* GetSoundCache() { return g_SoundCache; }

CNSoundCache::CNSoundCache(plat::audio::Device* device) : device_(device) { g_SoundCache = this; }

CNSoundCache::~CNSoundCache() { g_SoundCache = nullptr; }

CPRefPtr<CNSound> CNSoundCache::Find(const std::string& fileName) const {
    // A linear search that returns the first match. GetSound only adds a name after Find missed
    // it, so a name appears at most once.
    for (const Entry& entry : entries_) {
        if (entry.fileName == fileName) {
            return entry.sound;
        }
    }
    return nullptr;
}

CPRefPtr<CNSound> CNSoundCache::GetSound(const std::string& fileName, bool is3D, bool forceNew) {
    if (!forceNew) {
        if (CPRefPtr<CNSound> kept = Find(fileName)) {
            return kept;
        }
    }
    CPRefPtr<CNSound> sound = MakeSound(fileName, is3D);
    if (!sound->IsLoaded()) {
        return nullptr;
    }
    if (!forceNew) {
        entries_.push_back({fileName, sound});
    }
    return sound;
}

CPRefPtr<CNSound> CNSoundCache::MakeSound(const std::string& fileName, bool is3D) {
    // The name is joined to the folder as given, with no check on its form.
    CPRefPtr<CNSound> sound(new CNSound(device_, "Data\\Sounds\\" + fileName, is3D ? CNSound::kFlag3D : 0));
    SetDistances(sound);
    return sound;
}

CPRefPtr<CNSound> CNSoundCache::Duplicate(const CNSound& original) {
    CPRefPtr<CNSound> sound(new CNSound(device_, original));
    if (!sound->IsLoaded()) {
        return nullptr;
    }
    SetDistances(sound);
    return sound;
}

void CNSoundCache::SetDistances(const CPRefPtr<CNSound>& sound) {
    if (sound->IsLoaded() && sound->Is3D()) {
        // Placed sounds are heard between 1 and 1000 units.
        SetSound3DDistances(sound, kMinDistance, kMaxDistance);
    }
}

void CNSoundCache::StopAndRewindAll() {
    for (const Entry& entry : entries_) {
        entry.sound->Stop();
        entry.sound->Rewind();
    }
}

void CNSoundCache::StopAll() {
    for (const Entry& entry : entries_) {
        entry.sound->Stop();
    }
    entries_.clear();
}
