#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces a host file whole or not at all. A symbolic link is written
// through: the file it leads to is replaced, in that file's folder, and the
// link stays. The bytes go to a temporary file of their own beside the
// target, named after the writing process, reach the disk, and the
// temporary file is renamed over the target; the folder is synced after, so
// a power cut keeps either the old file or the new one. A replaced file
// keeps its mode; a new one gets the mode the umask leaves. What is there
// and no plain file (a device, a pipe, a folder) is never replaced. On
// failure the target is untouched, the temporary file is gone, the reason
// is in why and errno is the code of the system call that failed, if one
// did.
bool ReplaceFileAtomically(const std::string& hostPath, const uint8_t* bytes, size_t size, std::string& why);

// Removes the temporary files that writers no longer running left in the
// game folder and in the folders the game writes to (a file another game
// is writing stays); returns how many went.
int RemoveStrayTemporaryFiles();
