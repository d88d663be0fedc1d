#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Sound/NSound.h"
#include "Sound/NSoundCache.h"
#include "Sound/SoundList.h"
#include "core/Budgets.h"
#include "core/PRefPtr.h"

// Makes the sounds of one sound list. Entries naming the same wave file (in
// any case, with either separator) and kind share one copy of its samples,
// each with a buffer of its own, and a wave that does not load is tried
// once. The copies together hold at most kMostSoundListSampleBytes bytes; an entry whose
// wave would go past that gets no sound.
class SoundListLoader {
public:

    explicit SoundListLoader(CNSoundCache& cache) : cache_(cache) {}

    // The entry's sound, or empty when its wave could not be loaded or is
    // past the budget.
    CPRefPtr<CNSound> Load(const std::string& fileName, bool is3D, int32_t entry);

    // Adds the entries whose wave was past the budget to what was wrong
    // with the list.
    void TellDamage(SoundListDamage& damage) const;

private:
    using Key = std::pair<std::string, bool>;
    // The first sound of a wave and kind, which later entries duplicate;
    // empty when it did not load.
    struct First {
        CPRefPtr<CNSound> sound;
        bool overBudget = false;
    };

    First MakeFirst(const std::string& fileName, bool is3D);
    void CountOverBudget(const std::string& fileName, int32_t entry);

    CNSoundCache& cache_;
    std::map<Key, First> firsts_;
    uint64_t held_ = 0;
    int32_t overBudget_ = 0;
    int32_t firstOverBudget_ = 0;
    std::string firstOverBudgetFile_;
};
