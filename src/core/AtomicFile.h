#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces a host file whole or not at all. The bytes go to a temporary file
// of their own beside the target (so two writers never share one), reach the
// disk, and the temporary file is renamed over the target; the folder is
// synced after, so a power cut keeps either the old file or the new one. On
// failure the target is untouched, the temporary file is gone and the reason
// is in why.
bool ReplaceFileAtomically(const std::string& hostPath, const uint8_t* bytes, size_t size, std::string& why);

// True for a name our writer gives its temporary files.
bool IsTemporaryFileName(const std::string& name);

// Removes the temporary files a killed writer left in the game folder and
// in the folders the game writes to; returns how many went.
int RemoveStrayTemporaryFiles();
