#pragma once

#include <map>
#include <string>
#include <utility>

#include "Sound/NSound.h"
#include "Sound/NSoundCache.h"
#include "core/PRefPtr.h"

// Makes the sounds of one sound list. Entries naming the same wave file
// (under the file lookup's key: any case, either separator, "./") and kind
// share one copy of its samples, each with a buffer of its own, and a wave
// that does not load, or whose samples are past the load's budget, is tried
// once.
class SoundListLoader {
public:
    explicit SoundListLoader(CNSoundCache& cache) : cache_(cache) {}

    // The entry's sound, or empty when its wave could not be loaded.
    CPRefPtr<CNSound> Load(const std::string& fileName, bool is3D);

private:
    using Key = std::pair<std::string, bool>;

    CNSoundCache& cache_;
    // The first sound of a wave and kind, which later entries duplicate;
    // empty when it did not load.
    std::map<Key, CPRefPtr<CNSound>> firsts_;
};
