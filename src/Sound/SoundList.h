#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Reads the lines of a sound list ("Data\Sounds\Sounds.dat"): name, wave
// file name and kind separated by ";", quotes allowed; missing fields are
// empty, further fields ignored. The kind "3d" in any case makes a 3D
// sound, anything else a plain one. Each line goes to add, in file order,
// with its number among the entries (from 1).
using SoundListEntry =
    std::function<void(const std::string& name, const std::string& fileName, bool is3D, int32_t entry)>;

// What of a list was no sound: a list that is not text at all is read not
// a line; an entry without a wave file name is left out.
struct SoundListDamage {
    bool notText = false;
    int32_t entriesLeftOut = 0;
    // The first entry left out, counting entries from 1.
    int32_t firstLeftOut = 0;
    // Entries whose wave would take the list's sounds past their budget of
    // samples, and the first of them with its wave.
    int32_t entriesOverBudget = 0;
    int32_t firstOverBudget = 0;
    std::string firstOverBudgetFile;

    bool Any() const { return notText || entriesLeftOut > 0 || entriesOverBudget > 0; }
};

SoundListDamage ReadSoundList(const void* data, int32_t size, const SoundListEntry& add);
