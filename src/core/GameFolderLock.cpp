#include "core/GameFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/Budgets.h"
#include "core/DamagedFile.h"
#include "core/LockHolder.h"
#include "core/WriteAll.h"

namespace {

constexpr const char* kLockFile = "brackenfold.lock";

std::string Reason(const char* step, int error) {
    return std::string(kLockFile) + ": " + step + ": " + std::strerror(error);
}

// A lock file is written over: it is a plain file of no other name.
std::string OddnessOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        return "it is not a plain file";
    }
    return status.st_nlink > 1 ? "it is another file's too" : "";
}

// Why what has the lock file's name is no lock file (a pipe, a folder, a
// link, another file's second name); empty when it is one or nothing is
// there.
std::string OddnessOfTheEntry() {
    struct stat status {};
    return ::lstat(kLockFile, &status) == 0 ? OddnessOf(status) : "";
}

bool IsLockFile(int file) {
    struct stat status {};
    return ::fstat(file, &status) == 0 && OddnessOf(status).empty();
}

// The open file is still the one of the lock file's name: a copy that ended
// meanwhile removes it, and a lock on a removed file locks nothing.
bool IsStillNamed(int file) {
    struct stat open {};
    struct stat named {};
    return ::fstat(file, &open) == 0 && ::lstat(kLockFile, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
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
    // Set aside as a damaged file is, so a fresh lock takes its place.
    const std::string oddness = OddnessOfTheEntry();
    if (!oddness.empty() && !DamagedFile::KeepAside(kLockFile, oddness)) {
        failure_ = std::string(kLockFile) + ": " + oddness + " and cannot be set aside";
        return true;
    }
    if (!Open()) {
        failure_ = Reason("cannot be opened", errno);
        return true;
    }
    if (!IsLockFile(file_)) {
        Close();
        return false;
    }
    std::string noLock;
    if (::flock(file_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            heldByAnother_ = true;
            Close();
            return true;
        }
        noLock = Reason("cannot be locked", errno);
    } else if (!IsStillNamed(file_)) {
        Close();
        return false;
    }
    if (NamesAnotherRunningCopy()) {
        heldByAnother_ = true;
        Close();
        return true;
    }
    const bool named = WriteHolder();
    if (!noLock.empty() && !named) {
        failure_ = noLock;
        Close();
    } else if (!noLock.empty()) {
        note_ = noLock + "; a second copy finds this one by the process it names";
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

bool GameFolderLock::NamesAnotherRunningCopy() const {
    std::string record(kMostProcessLineBytes, '\0');
    const ssize_t read = ::pread(file_, record.data(), record.size(), 0);
    record.resize(read > 0 ? static_cast<size_t>(read) : 0);
    const std::optional<LockHolder> holder = LockHolder::FromRecord(record);
    return holder && holder != LockHolder::ThisProcess() && holder->IsRunning();
}

bool GameFolderLock::WriteHolder() const {
    const std::optional<LockHolder> self = LockHolder::ThisProcess();
    if (!writable_ || !self || ::ftruncate(file_, 0) != 0) {
        return false;
    }
    const std::string record = self->Record();
    return WriteAll(file_, record.data(), record.size());
}

void GameFolderLock::Close() {
    if (file_ >= 0) {
        ::close(file_);
    }
    file_ = -1;
}
