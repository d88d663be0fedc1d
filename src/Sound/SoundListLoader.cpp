/*
 * Loads each wave and kind once; later entries get duplicates of that first sound.
 */
#include "Sound/SoundListLoader.h"

#include "core/PathResolver.h"

CPRefPtr<CNSound> SoundListLoader::Load(const std::string& fileName, bool is3D) {
    const auto [at, isNew] = firsts_.try_emplace(Key{PathKey(fileName), is3D});
    CPRefPtr<CNSound>& first = at->second;
    if (isNew) {
        CPRefPtr<CNSound> sound = cache_.MakeSound(fileName, is3D);
        if (sound->IsLoaded()) {
            first = std::move(sound);
        }
        return first;
    }
    // An empty slot marks a failed first load, so repeats return null without trying again.
    return first ? cache_.Duplicate(*first) : nullptr;
}
