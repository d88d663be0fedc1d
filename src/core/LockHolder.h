#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The process that holds the game folder, as the lock file records it: its
// number, when it started (clock ticks since the system started) and which
// start of the system that was. A copy that cannot take the system's lock
// still finds the one holding the folder by it, and a number the system
// has given to a later process is not taken for the holder.
class LockHolder {
public:
    // This process; none when the system does not tell its start.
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

    // One line that FromRecord reads back.
    std::string Record() const;
    // The process recorded still runs: the one of its number that started
    // then, in this start of the system, and has not ended.
    bool IsRunning() const;
    bool operator==(const LockHolder&) const = default;

private:
    LockHolder(int64_t process, uint64_t startTicks, std::string systemStart)
        : process_(process), startTicks_(startTicks), systemStart_(std::move(systemStart)) {}

    int64_t process_;
    uint64_t startTicks_;
    std::string systemStart_;
};
