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
#include "core/PLog.h"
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

// What becomes of what is in the lock file's place before it is locked.
// It stays, and its lock decides; or it is set aside, as a damaged file is,
// for a fresh lock file: a pipe, a folder or a link. A file that is another
// file's too (a save's second name, or the lock file of the folder that a
// copy by hard links was made from, which that folder's game holds) keeps
// its bytes under its other names: this folder's name for it goes, unless
// it names a running copy of this folder, whose lock decides.
enum class Fate { kStays, kSetAside, kNameGoes, kUnread };

struct Entry {
    FileIdentity identity;
    Fate fate = Fate::kStays;
    // It has other names.
    bool shared = false;
    // Why it does not stay; for kUnread, why what it records could not be
    // read.
    std::string why;
};

constexpr const char* kShared = "it is another file's too";
constexpr const char* kOthersGone = "it was another file's too, and its other names went";

std::optional<Entry> InPlace() {
    struct stat status {};
    if (::lstat(kLockFile, &status) != 0) {
        return std::nullopt;
    }
    Entry entry{{status.st_dev, status.st_ino}, Fate::kStays, status.st_nlink > 1, ""};
    std::string unread;
    if (!S_ISREG(status.st_mode)) {
        entry = Entry{entry.identity, Fate::kSetAside, entry.shared, "it is not a plain file"};
    } else if (entry.shared && !LockRecord::HoldsTheFolder(kLockFile, unread)) {
        entry = Entry{entry.identity, unread.empty() ? Fate::kNameGoes : Fate::kUnread, true,
                      unread.empty() ? kShared : unread};
    }
    return entry;
}

// What becomes, as it is now, of the entry judged before: nothing, if
// another took its place or it names a copy that holds the folder now; and
// a file that was to lose a name and whose other names went meanwhile has
// only this one left, which never goes: it is set aside.
Entry Decided(const Entry& judged) {
    const std::optional<Entry> now = InPlace();
    if (!now || now->identity != judged.identity) {
        return Entry{};
    }
    return judged.fate == Fate::kNameGoes && !now->shared ? Entry{now->identity, Fate::kSetAside, false, kOthersGone}
                                                          : *now;
}

// The open lock file, locked, that is still to lose its name: it is
// another's too. When it no longer is, the name here is its last: it is
// set aside.
Entry DecidedLocked(int file) {
    struct stat status {};
    if (!IsStillNamed(file) || ::fstat(file, &status) != 0) {
        return Entry{};
    }
    return status.st_nlink > 1 ? Entry{{}, Fate::kNameGoes, true, kShared}
                               : Entry{{}, Fate::kSetAside, false, kOthersGone};
}

// This folder's name for a file that has others; they keep its bytes.
// Empty, or why the name stays.
std::string RemoveSecondName() {
    if (::unlink(kLockFile) != 0) {
        return Reason("it is another file's too and this folder's name for it cannot be removed", errno);
    }
    LogMessage(GetLogStream(), 0,
               "%s is another file's too (a copy of the game folder by hard links, or a second name of a save): "
               "its other names keep it, and this folder's name for it is removed",
               kLockFile);
    return "";
}

// How a step on what is in the lock file's place went.
struct Step {
    LockRecord::Outcome claimed = LockRecord::Outcome::kFailed;
    // Why what is there, or a claim on it, could not be read.
    std::string unread;
    // Why what is there stays where it was to go.
    std::string left;
};

// Under the lock file's claim, as decided then: no two copies act on one
// entry, nor one on a fresh lock file that took its place meanwhile. A copy
// that holds the claim is taking the folder: this one is refused.
Step MakeRoom(const std::string& why, const std::function<Entry()>& decide) {
    Step step;
    const auto makeRoom = [&] {
        const Entry now = decide();
        if (now.fate == Fate::kUnread) {
            step.unread = now.why;
        } else if (now.fate == Fate::kNameGoes) {
            step.left = RemoveSecondName();
        } else if (now.fate == Fate::kSetAside && !DamagedFile::KeepAside(kLockFile, now.why)) {
            step.left = std::string(kLockFile) + ": " + now.why + " and cannot be set aside";
        }
    };
    const LockRecord record(kLockFile);
    if (record.IsWritten()) {
        step.claimed = record.UnderClaim(kLockFile, makeRoom, step.unread);
    }
    if (step.claimed == LockRecord::Outcome::kFailed) {
        step.left = std::string(kLockFile) + ": " + why + " and cannot be set aside";
    }
    return step;
}

}  // namespace

GameFolderLock::GameFolderLock() {
    if (!LockRecord::ClearWhatEndedCopiesLeft(kLockFile, cannotTell_)) {
        return;
    }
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
    if (entry && entry->fate == Fate::kUnread) {
        cannotTell_ = entry->why;
        return true;
    }
    if (entry && entry->fate != Fate::kStays) {
        const Step step = MakeRoom(entry->why, [judged = *entry] { return Decided(judged); });
        return Settle(step.claimed == LockRecord::Outcome::kHeldByAnother, step.unread, step.left);
    }
    if (!Open()) {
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
// cannot write is still a lock; one it cannot open at all may be another
// user's, held: that cannot be told. Where there is none, in a folder the
// game cannot write to, no copy can hold the folder.
bool GameFolderLock::Open() {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    file_ = ::open(kLockFile, O_RDWR | O_CREAT | kFlags, 0666);
    writable_ = file_ >= 0;
    const int refused = errno;
    if (file_ < 0 && (refused == EACCES || refused == EROFS)) {
        file_ = ::open(kLockFile, O_RDONLY | kFlags);
        if (file_ < 0 && errno == ENOENT) {
            failure_ = Reason("cannot be opened", refused);
            return false;
        }
    }
    if (file_ < 0) {
        cannotTell_ = std::string(kLockFile) + ": it cannot be opened (" + std::strerror(errno) + ")";
    }
    return file_ >= 0;
}

// The lock decides alone: whatever the file records is written over, so a
// file that is another's too and still came this far (it names a copy of
// this folder that no longer holds it) loses its name here first, while
// still held, so no other copy takes it meanwhile.
bool GameFolderLock::TakeLocked() {
    struct stat status {};
    if (!IsStillNamed(file_) || ::fstat(file_, &status) != 0 || !S_ISREG(status.st_mode)) {
        Close();
        return false;
    }
    if (status.st_nlink > 1) {
        const Step step = MakeRoom(kShared, [this] { return DecidedLocked(file_); });
        return Settle(step.claimed == LockRecord::Outcome::kHeldByAnother, step.unread, step.left);
    }
    WriteHolder();
    return true;
}

// After a step on what was in the lock file's place: done when another
// copy holds the folder, when that could not be told or what was there
// stays; else it is to be taken again.
bool GameFolderLock::Settle(bool heldByAnother, const std::string& unread, const std::string& left) {
    Close();
    heldByAnother_ = heldByAnother;
    cannotTell_ = unread;
    failure_ = heldByAnother || !unread.empty() ? "" : left;
    return heldByAnother_ || !cannotTell_.empty() || !failure_.empty();
}

// The copy whose record is in the lock file's place holds the folder; its
// file stays open, to know it by as it ends. A folder the game cannot write
// to has no room for a record of its own: only a record there that names a
// running copy of this folder keeps this one out.
void GameFolderLock::TakeByRecord(const std::string& noLock) {
    LockRecord record(kLockFile);
    std::string unread;
    LockRecord::Outcome taken = LockRecord::Outcome::kFailed;
    if (record.IsWritten()) {
        taken = record.LinkInPlace(kLockFile, unread);
    } else if (LockRecord::HoldsTheFolder(kLockFile, unread)) {
        taken = LockRecord::Outcome::kHeldByAnother;
    } else if (!unread.empty()) {
        taken = LockRecord::Outcome::kCannotTell;
    }
    heldByAnother_ = taken == LockRecord::Outcome::kHeldByAnother;
    if (taken == LockRecord::Outcome::kTaken) {
        file_ = record.Release();
        note_ = noLock + "; a second copy finds this one by the process it names";
    } else if (taken == LockRecord::Outcome::kCannotTell) {
        cannotTell_ = unread;
    } else if (!heldByAnother_) {
        failure_ = noLock;
    }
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
