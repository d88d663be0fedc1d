#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Reads the lines of a sound list ("Data\Sounds\Sounds.dat"): name, wave
// file name and kind separated by ";", quotes allowed; missing fields are
// empty, further fields ignored. The kind "3d" in any case makes a 3D
// sound, anything else a plain one. Each line goes to add, in file order.
using SoundListEntry = std::function<void(const std::string& name, const std::string& fileName, bool is3D)>;

// What of a list was no sound: a list that is not text at all is read not
// a line; an entry without a wave file name is left out.
struct SoundListDamage {
    bool notText = false;
    int32_t entriesLeftOut = 0;
    // The first entry left out, counting entries from 1.
    int32_t firstLeftOut = 0;

    bool Any() const { return notText || entriesLeftOut > 0; }
};

SoundListDamage ReadSoundList(const void* data, int32_t size, const SoundListEntry& add);
