#include "Sound/SoundListLoader.h"

#include "core/Budgets.h"
#include "core/PathResolver.h"

CPRefPtr<CNSound> SoundListLoader::Load(const std::string& fileName, bool is3D, int32_t entry) {
    const auto [at, isNew] = firsts_.try_emplace(Key{PathKey(fileName), is3D});
    First& first = at->second;
    if (isNew) {
        first = MakeFirst(fileName, is3D);
    }
    if (first.overBudget) {
        CountOverBudget(fileName, entry);
    }
    if (first.sound == nullptr) {
        return nullptr;
    }
    return isNew ? first.sound : cache_.Duplicate(*first.sound);
}

SoundListLoader::First SoundListLoader::MakeFirst(const std::string& fileName, bool is3D) {
    CPRefPtr<CNSound> sound = cache_.MakeSound(fileName, is3D, kMostSoundListSampleBytes - held_);
    if (!sound->IsLoaded()) {
        return First{nullptr, sound->IsOverLimit()};
    }
    held_ += sound->GetBufferSize();
    return First{std::move(sound), false};
}

void SoundListLoader::CountOverBudget(const std::string& fileName, int32_t entry) {
    if (overBudget_ == 0) {
        firstOverBudget_ = entry;
        firstOverBudgetFile_ = fileName;
    }
    ++overBudget_;
}

void SoundListLoader::TellDamage(SoundListDamage& damage) const {
    damage.entriesOverBudget = overBudget_;
    damage.firstOverBudget = firstOverBudget_;
    damage.firstOverBudgetFile = firstOverBudgetFile_;
}
