// The record in the game folder's lock file, a process's line of the
// system's process table (its start and whether it has ended) and the tag
// in the name of a process's own file beside the lock file, from arbitrary
// bytes: no crash, no hang, and a record read is written back as the same
// holder.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Check.h"
#include "core/LockHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LockHolder::StartTicksFromStat(text);
    LockHolder::HasEndedInStat(text);
    LockHolder::TagNamesAnEndedProcess(text);
    const std::optional<LockHolder> holder = LockHolder::FromRecord(text);
    if (holder) {
        Check(LockHolder::FromRecord(holder->Record()) == holder);
    }
    return 0;
}
