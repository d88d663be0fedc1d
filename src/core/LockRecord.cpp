#include "core/LockRecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Budgets.h"
#include "core/FolderListing.h"
#include "core/LockHolder.h"
#include "core/ReadDoor.h"

namespace {

constexpr std::string_view kClaim = ".aside";

// What is under a name, as far as a record goes: nothing, a record (what
// the file there holds, which names no holder when it is none), or what
// could not be read, which is no record and no empty place either.
struct Reading {
    bool there = false;
    std::string record;
    // Why what is there could not be read; empty when it was, or nothing
    // is there.
    std::string unread;
};

Reading RecordAt(const std::string& name) {
    // An empty file is read by its size, with no descriptor: a copy short
    // of them still finds the empty lock file it made as it opened it.
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
        return {true, "", ""};
    }
    const ReadDoor door(name, name, ReadDoor::Telling::kToCallerOnly);
    if (door.IsMissing()) {
        return {};
    }
    if (door.OpenError() != 0) {
        return {true, "", name + ": " + door.Refusal()};
    }
    std::string record(kMostProcessLineBytes, '\0');
    record.resize(door.ReadAt(0, record.data(), record.size()));
    const int error = errno;
    return error == 0 ? Reading{true, record, ""}
                      : Reading{true, "", name + ": it cannot be read (" + std::strerror(error) + ")"};
}

// Whether what was found is the record of a running copy of this folder;
// false, with the reading's unread set, where the system cannot tell
// whether the process it names runs.
bool Holds(Reading& found) {
    const std::optional<LockHolder> holder =
        found.there && found.unread.empty() ? LockHolder::FromRecord(found.record) : std::nullopt;
    return holder && holder->HoldsTheWorkingFolder(found.unread);
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The tag of a process's own file (or of the writer's temporary file
// beside it), from the part of its name after the lock file's and a dot;
// empty for another name.
std::string_view TagOf(std::string_view rest) {
    const size_t dash = rest.find('-');
    const size_t end = std::min(rest.find('.'), rest.size());
    return dash < end && IsDigits(rest.substr(0, dash)) && IsDigits(rest.substr(dash + 1, end - dash - 1))
               ? rest.substr(0, end)
               : std::string_view();
}

// The part of a claim's name after the lock file's: the claim's mark, once
// or more.
bool IsClaim(std::string_view rest) {
    while (rest.substr(0, kClaim.size()) == kClaim) {
        rest.remove_prefix(kClaim.size());
    }
    return rest.empty();
}

// The lock's names beside the lock file, listed before any goes.
std::vector<std::string> NamesBeside(const std::string& lockFile) {
    std::vector<std::string> names;
    FolderListing listing("");
    for (const char* name = listing.Next(); name != nullptr; name = listing.Next()) {
        const std::string_view entry(name);
        if (entry.size() > lockFile.size() + 1 && entry.substr(0, lockFile.size() + 1) == lockFile + ".") {
            names.emplace_back(entry);
        }
    }
    return names;
}

}  // namespace

// A file that is there under the name already is one a process of the same
// tag left in an earlier start of the system; a link there is not written
// through.
LockRecord::LockRecord(const std::string& lockFile) {
    const std::optional<LockHolder> self = LockHolder::ThisProcess();
    if (!self) {
        return;
    }
    own_ = lockFile + "." + self->Tag();
    ::unlink(own_.c_str());
    const std::string record = self->Record();
    std::string why;
    if (ReplaceFileAtomically(own_, reinterpret_cast<const uint8_t*>(record.data()), record.size(), why)) {
        file_ = ReadDoor(own_, own_, ReadDoor::Telling::kToCallerOnly).Release();
    }
}

LockRecord::~LockRecord() {
    if (!own_.empty()) {
        ::unlink(own_.c_str());
    }
    if (file_ >= 0) {
        ::close(file_);
    }
}

LockRecord::Outcome LockRecord::LinkInPlace(const std::string& name, std::string& unread) const {
    for (int tries = 0; tries < kMostFolderLockTries; ++tries) {
        if (::link(own_.c_str(), name.c_str()) == 0) {
            return Outcome::kTaken;
        }
        const int refused = errno;
        Reading found = RecordAt(name);
        const bool held = Holds(found);
        if (!found.unread.empty()) {
            unread = found.unread;
            return Outcome::kCannotTell;
        }
        if (held) {
            return Outcome::kHeldByAnother;
        }
        if (refused != EEXIST) {
            return Outcome::kFailed;
        }
        const Outcome setAside = found.there ? SetAsideStale(name, found.record, unread) : Outcome::kTaken;
        if (setAside != Outcome::kTaken) {
            return setAside;
        }
    }
    return Outcome::kFailed;
}

LockRecord::Outcome LockRecord::UnderClaim(const std::string& name, const std::function<void()>& change,
                                           std::string& unread) const {
    const std::string claim = name + std::string(kClaim);
    const Outcome claimed = LinkInPlace(claim, unread);
    if (claimed == Outcome::kTaken) {
        change();
        ::unlink(claim.c_str());
    }
    return claimed;
}

// What could not be read under the claim is left as it is.
LockRecord::Outcome LockRecord::SetAsideStale(const std::string& name, const std::string& stale,
                                              std::string& unread) const {
    Reading now;
    const Outcome claimed = UnderClaim(
        name,
        [&] {
            now = RecordAt(name);
            if (now.unread.empty() && now.there && now.record == stale) {
                ::unlink(name.c_str());
            }
        },
        unread);
    if (claimed == Outcome::kTaken && !now.unread.empty()) {
        unread = now.unread;
        return Outcome::kCannotTell;
    }
    return claimed;
}

int LockRecord::Release() { return std::exchange(file_, -1); }

bool LockRecord::HoldsTheFolder(const std::string& name, std::string& unread) {
    Reading found = RecordAt(name);
    const bool held = Holds(found);
    unread = found.unread;
    return held;
}

// A process's own file goes once its process is known to have ended, as no
// other process uses its name; a claim goes as a stale record does.
bool LockRecord::ClearWhatEndedCopiesLeft(const std::string& lockFile, std::string& unread) {
    std::optional<LockRecord> self;
    for (const std::string& name : NamesBeside(lockFile)) {
        const std::string_view rest = std::string_view(name).substr(lockFile.size());
        const std::string_view tag = TagOf(rest.substr(1));
        if (!tag.empty()) {
            if (LockHolder::TagNamesAnEndedProcess(tag)) {
                ::unlink(name.c_str());
            }
            continue;
        }
        Reading found = IsClaim(rest) ? RecordAt(name) : Reading{};
        const bool held = Holds(found);
        if (!found.unread.empty()) {
            unread = found.unread;
            return false;
        }
        if (!found.there || held) {
            continue;
        }
        if (!self) {
            self.emplace(lockFile);
        }
        if (self->IsWritten() && self->SetAsideStale(name, found.record, unread) == Outcome::kCannotTell) {
            return false;
        }
    }
    return true;
}
