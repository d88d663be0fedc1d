#include "core/GameFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "core/Budgets.h"
#include "core/DamagedFile.h"
#include "core/LockHolder.h"
#include "core/LockRecord.h"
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

// What is in the lock file's place, and why it goes aside before it is
// locked, as a damaged file does, for a fresh lock file: a pipe, a folder
// or a link; or a file that is another's too (a save's second name, or the
// lock file of the folder that a copy by hard links was made from, which
// that folder's game holds) unless it names a running copy of this folder,
// whose lock decides. Empty when it stays.
struct Entry {
    FileIdentity identity;
    std::string whyAside;
};

std::optional<Entry> InPlace() {
    struct stat status {};
    if (::lstat(kLockFile, &status) != 0) {
        return std::nullopt;
    }
    Entry entry{{status.st_dev, status.st_ino}, ""};
    if (!S_ISREG(status.st_mode)) {
        entry.whyAside = "it is not a plain file";
    } else if (status.st_nlink > 1 && !LockRecord::HoldsTheFolder(kLockFile)) {
        entry.whyAside = "it is another file's too";
    }
    return entry;
}

}  // namespace

GameFolderLock::GameFolderLock() {
    LockRecord::ClearWhatEndedCopiesLeft(kLockFile);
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
    const std::optional<Entry> entry = InPlace();
    if (entry && !entry->whyAside.empty()) {
        return SetAside(entry->whyAside, [judged = entry->identity] {
            const std::optional<Entry> now = InPlace();
            return now && now->identity == judged && !now->whyAside.empty();
        });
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
// file that is another's too and still came this far (it names a copy of
// this folder that no longer holds it) is set aside first, while still
// held, so no other copy takes it meanwhile.
bool GameFolderLock::TakeLocked() {
    struct stat status {};
    if (!IsStillNamed(file_) || ::fstat(file_, &status) != 0 || !S_ISREG(status.st_mode)) {
        Close();
        return false;
    }
    if (status.st_nlink > 1) {
        return SetAside("it is another file's too", [this] { return IsStillNamed(file_); });
    }
    WriteHolder();
    return true;
}

// Under the lock file's claim, and only while what is in its place is
// still to go: no two copies set one entry aside, nor one a fresh lock file
// that took its place meanwhile. A copy that holds the claim is taking the
// folder: this one is refused.
bool GameFolderLock::SetAside(const std::string& why, const std::function<bool()>& stillToGo) {
    bool keptAside = true;
    const auto setAside = [&] { keptAside = !stillToGo() || DamagedFile::KeepAside(kLockFile, why); };
    const LockRecord record(kLockFile);
    const LockRecord::Outcome claimed =
        record.IsWritten() ? record.UnderClaim(kLockFile, setAside) : LockRecord::Outcome::kFailed;
    Close();
    heldByAnother_ = claimed == LockRecord::Outcome::kHeldByAnother;
    failure_ = claimed == LockRecord::Outcome::kFailed || !keptAside
                   ? std::string(kLockFile) + ": " + why + " and cannot be set aside"
                   : "";
    return heldByAnother_ || !failure_.empty();
}

// The copy whose record is in the lock file's place holds the folder; its
// file stays open, to know it by as it ends. A folder the game cannot write
// to has no room for a record of its own: only a record there that names a
// running copy of this folder keeps this one out.
void GameFolderLock::TakeByRecord(const std::string& noLock) {
    LockRecord record(kLockFile);
    LockRecord::Outcome taken = LockRecord::Outcome::kFailed;
    if (record.IsWritten()) {
        taken = record.LinkInPlace(kLockFile);
    } else if (LockRecord::HoldsTheFolder(kLockFile)) {
        taken = LockRecord::Outcome::kHeldByAnother;
    }
    heldByAnother_ = taken == LockRecord::Outcome::kHeldByAnother;
    if (taken == LockRecord::Outcome::kTaken) {
        file_ = record.Release();
        note_ = noLock + "; a second copy finds this one by the process it names";
        return;
    }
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
