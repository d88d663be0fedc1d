#pragma once

#include <string>

// A file of the player's that its reader found damaged is never written
// over: before the first write it is renamed to the first free name of
// "config.damaged.cfg", "config.damaged-2.cfg"... beside it, so what the
// reader could not take stays for the player.
class DamagedFile {
public:
    // After a read of path: what was damaged, empty when nothing was. A
    // whole read of the same path forgets an earlier damaged one.
    void NoteRead(const std::string& path, const std::string& damage);
    // Before a write of path: false, with a log line, when a damaged file
    // there could not be kept aside; it must then not be written over.
    bool KeepAsideBeforeWriting(const std::string& path);

    // Renames the file at path aside when damage is not empty, with a log
    // line saying why and where; false, with a log line, when it could not.
    static bool KeepAside(const std::string& path, const std::string& damage);

private:
    std::string path_;
    std::string damage_;
};
