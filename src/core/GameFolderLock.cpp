#include "core/GameFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/AtomicFile.h"
#include "core/Budgets.h"
#include "core/DamagedFile.h"
#include "core/LockHolder.h"
#include "core/ReadDoor.h"
#include "core/WriteAll.h"

namespace {

constexpr const char* kLockFile = "brackenfold.lock";

std::string Reason(const char* step, int error) {
    return std::string(kLockFile) + ": " + step + ": " + std::strerror(error);
}

// Files are one file when these are.
struct FileIdentity {
    dev_t device = 0;
    ino_t node = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What stands under a name, not following a link; none when nothing does.
std::optional<FileIdentity> Named(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 ? std::optional(FileIdentity{status.st_dev, status.st_ino})
                                               : std::nullopt;
}

std::optional<FileIdentity> OpenAs(int file) {
    struct stat status {};
    return ::fstat(file, &status) == 0 ? std::optional(FileIdentity{status.st_dev, status.st_ino}) : std::nullopt;
}

// The open file is still the one of the lock file's name: a copy that ended
// meanwhile removes it, and a lock on a removed file locks nothing.
bool IsStillNamed(int file) {
    const std::optional<FileIdentity> open = OpenAs(file);
    return open && open == Named(kLockFile);
}

// A pipe, a folder or a link in the lock file's place is set aside, as a
// damaged file is, so a fresh lock file takes its place; empty when a plain
// file or nothing is there.
std::string OddnessOfTheEntry() {
    struct stat status {};
    return ::lstat(kLockFile, &status) == 0 && !S_ISREG(status.st_mode) ? "it is not a plain file" : "";
}

// Why what is in the lock file's place could not be set aside; empty when
// it was.
std::string SetAside(const std::string& oddness) {
    return DamagedFile::KeepAside(kLockFile, oddness) ? ""
                                                      : std::string(kLockFile) + ": " + oddness +
                                                            " and cannot be set aside";
}

// The holder that the file under a name records, while it is still the
// file looked at.
std::optional<LockHolder> HolderRecordedIn(const std::string& name, const FileIdentity& looked) {
    const ReadDoor door(name, name);
    std::string record(kMostProcessLineBytes, '\0');
    const bool same = door.IsOpen() && OpenAs(door.Handle()) == looked;
    record.resize(same ? door.ReadAt(0, record.data(), record.size()) : 0);
    return LockHolder::FromRecord(record);
}

bool NamesARunningProcess(const std::string& name, const FileIdentity& looked) {
    const std::optional<LockHolder> holder = HolderRecordedIn(name, looked);
    return holder && holder->IsRunning();
}

// This process's record, whole, in a file of its own beside the lock file:
// linked into the lock file's place, it is never seen half written. A file
// of this process's number there is one a process that ended left.
bool WriteRecord(const std::string& own, const LockHolder& self) {
    ::unlink(own.c_str());
    const std::string record = self.Record();
    std::string why;
    return ReplaceFileAtomically(own, reinterpret_cast<const uint8_t*>(record.data()), record.size(), why);
}

enum class Outcome { kTaken, kHeldByAnother, kFailed };

Outcome LinkInPlace(const std::string& own, const std::string& name);

// Sets aside the file under a name that names no running process. Only the
// copy whose record it links under the file's claim removes the file, only
// while the file is still the one judged, and the claim goes only after
// it: no two copies both remove one file, nor one a record that took its
// place meanwhile. A stale claim is set aside the same way by a claim of
// its own; the names grow with each, so the system's bound on a name's
// length ends a chain that only killed copies leave.
Outcome SetAsideStale(const std::string& own, const std::string& name, const FileIdentity& stale) {
    const std::string claim = name + ".aside-" + std::to_string(stale.node);
    const Outcome claimed = LinkInPlace(own, claim);
    if (claimed == Outcome::kTaken) {
        if (Named(name) == stale) {
            ::unlink(name.c_str());
        }
        ::unlink(claim.c_str());
    }
    return claimed;
}

// Links this copy's record, the file own, under a name in one step, unless
// what is there names a process that runs; what names none is set aside
// first. A link never replaces a file, so of copies linking at once one
// does.
Outcome LinkInPlace(const std::string& own, const std::string& name) {
    for (int tries = 0; tries < kMostFolderLockTries; ++tries) {
        if (::link(own.c_str(), name.c_str()) == 0) {
            return Outcome::kTaken;
        }
        const int refused = errno;
        const std::optional<FileIdentity> found = Named(name);
        if (found && NamesARunningProcess(name, *found)) {
            return Outcome::kHeldByAnother;
        }
        if (refused != EEXIST) {
            return Outcome::kFailed;
        }
        const Outcome setAside = found ? SetAsideStale(own, name, *found) : Outcome::kTaken;
        if (setAside != Outcome::kTaken) {
            return setAside;
        }
    }
    return Outcome::kFailed;
}

}  // namespace

GameFolderLock::GameFolderLock() {
    for (int tries = 0; tries < kMostFolderLockTries; ++tries) {
        if (Take()) {
            return;
        }
    }
    failure_ = std::string(kLockFile) + ": it is replaced as often as it is taken";
}

// Removed while still held, so a copy that opened it meanwhile finds its
// lock on a removed file and tries again.
GameFolderLock::~GameFolderLock() {
    if (file_ >= 0 && IsStillNamed(file_)) {
        ::unlink(kLockFile);
    }
    Close();
}

bool GameFolderLock::Take() {
    const std::string oddness = OddnessOfTheEntry();
    failure_ = oddness.empty() ? "" : SetAside(oddness);
    if (!failure_.empty()) {
        return true;
    }
    if (!Open()) {
        failure_ = Reason("cannot be opened", errno);
        return true;
    }
    if (::flock(file_, LOCK_EX | LOCK_NB) == 0) {
        return TakeLocked();
    }
    const int refused = errno;
    Close();
    heldByAnother_ = refused == EWOULDBLOCK;
    if (!heldByAnother_) {
        TakeByRecord(Reason("cannot be locked", refused));
    }
    return true;
}

// Without waiting: a pipe or a device in the lock file's place answers at
// once, and a link is not followed out of the folder. A lock file the game
// cannot write is still a lock.
bool GameFolderLock::Open() {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    file_ = ::open(kLockFile, O_RDWR | O_CREAT | kFlags, 0666);
    writable_ = file_ >= 0;
    const int refused = errno;
    if (file_ < 0 && (refused == EACCES || refused == EROFS)) {
        file_ = ::open(kLockFile, O_RDONLY | kFlags);
        // None there, in a folder the game cannot write to: that is why.
        errno = file_ < 0 && errno == ENOENT ? refused : errno;
    }
    return file_ >= 0;
}

// The lock decides alone: whatever the file records is written over, so a
// file that is another's too (a save's second name) is set aside first,
// while still held, so no other copy takes it meanwhile.
bool GameFolderLock::TakeLocked() {
    struct stat status {};
    if (!IsStillNamed(file_) || ::fstat(file_, &status) != 0 || !S_ISREG(status.st_mode)) {
        Close();
        return false;
    }
    if (status.st_nlink > 1) {
        failure_ = SetAside("it is another file's too");
        Close();
        return !failure_.empty();
    }
    WriteHolder();
    return true;
}

// The copy whose record is in the lock file's place holds the folder; its
// file stays open, to know it by as it ends. A folder the game cannot write
// to has no room for a record of its own: only a record there that names a
// running copy keeps this one out.
void GameFolderLock::TakeByRecord(const std::string& noLock) {
    const std::string own = std::string(kLockFile) + "." + std::to_string(::getpid());
    const std::optional<LockHolder> self = LockHolder::ThisProcess();
    Outcome taken = Outcome::kFailed;
    if (self && WriteRecord(own, *self)) {
        file_ = ReadDoor(own, own).Release();
        taken = file_ >= 0 ? LinkInPlace(own, kLockFile) : Outcome::kFailed;
        ::unlink(own.c_str());
    } else if (const std::optional<FileIdentity> found = Named(kLockFile)) {
        taken = NamesARunningProcess(kLockFile, *found) ? Outcome::kHeldByAnother : Outcome::kFailed;
    }
    heldByAnother_ = taken == Outcome::kHeldByAnother;
    if (taken == Outcome::kTaken) {
        note_ = noLock + "; a second copy finds this one by the process it names";
        return;
    }
    Close();
    failure_ = heldByAnother_ ? "" : noLock;
}

// For a copy that the system gives no lock; a lock file the game cannot
// write to stays as it is.
void GameFolderLock::WriteHolder() const {
    const std::optional<LockHolder> self = LockHolder::ThisProcess();
    if (writable_ && self && ::ftruncate(file_, 0) == 0) {
        const std::string record = self->Record();
        WriteAll(file_, record.data(), record.size());
    }
}

void GameFolderLock::Close() {
    if (file_ >= 0) {
        ::close(file_);
    }
    file_ = -1;
}
