#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The process that holds the game folder, as the lock file records it: its
// number, when it started (clock ticks since the system started), which
// start of the system that was, and the folder it holds by its device and
// its number there, which a bind mount of the folder shows too and a copy
// of it does not. A copy that cannot take the system's lock still finds the
// one holding the folder by it; a number the system has given to a later
// process is not taken for the holder, nor is a record that a copy of the
// folder took along.
class LockHolder {
public:
    // This process, holding the working folder; none when the system does
    // not tell its start or the folder cannot be looked at.
    static std::optional<LockHolder> ThisProcess();
    // The holder a record names; none for a record that names none.
    static std::optional<LockHolder> FromRecord(std::string_view record);
    // The start of a process, field 22 of its "stat" line; none when the
    // line gives none.
    static std::optional<uint64_t> StartTicksFromStat(std::string_view stat);
    // The process of a "stat" line has ended: its state, field 3, is that
    // of a process that waits only for its parent to take its status (a
    // zombie) or is gone.
    static bool HasEndedInStat(std::string_view stat);
    // A tag names a process that has ended, or whose number the system has
    // given to a later one. False for a text that is no tag, and where the
    // system cannot tell.
    static bool TagNamesAnEndedProcess(std::string_view tag);

    // One line that FromRecord reads back.
    std::string Record() const;
    // Its number and start, "<number>-<start>": no two processes of one
    // start of the system share it, so it names a file of the process's own.
    std::string Tag() const;
    // It holds the working folder: it names that folder and still runs,
    // the one of its number that started then, in this start of the
    // system, and has not ended. False, with why set, where the system
    // cannot tell whether it runs: what it keeps on the process or its own
    // start could not be read, or it hides a process of that number.
    bool HoldsTheWorkingFolder(std::string& why) const;
    bool operator==(const LockHolder&) const = default;

private:
    struct Folder {
        uint64_t device = 0;
        uint64_t node = 0;
        bool operator==(const Folder&) const = default;
    };

    LockHolder(int64_t process, uint64_t startTicks, std::string systemStart, Folder folder)
        : process_(process), startTicks_(startTicks), systemStart_(std::move(systemStart)), folder_(folder) {}

    static std::optional<Folder> WorkingFolder();

    int64_t process_;
    uint64_t startTicks_;
    std::string systemStart_;
    Folder folder_;
};
