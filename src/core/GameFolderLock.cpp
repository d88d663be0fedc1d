#include "core/GameFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kLockFile = "brackenfold.lock";

std::string Reason(const char* step) { return std::string(kLockFile) + ": " + step + ": " + std::strerror(errno); }

}  // namespace

// Without waiting: a pipe or a device in the lock file's place answers at
// once, and a link is not followed out of the folder.
GameFolderLock::GameFolderLock() {
    file_ = ::open(kLockFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file_ < 0) {
        failure_ = Reason("cannot be opened");
        return;
    }
    struct stat status {};
    if (::fstat(file_, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure_ = std::string(kLockFile) + ": it is not a plain file";
    } else if (::flock(file_, LOCK_EX | LOCK_NB) != 0) {
        heldByAnother_ = errno == EWOULDBLOCK;
        failure_ = heldByAnother_ ? std::string() : Reason("cannot be locked");
    }
    if (heldByAnother_ || !failure_.empty()) {
        ::close(file_);
        file_ = -1;
    }
}

GameFolderLock::~GameFolderLock() {
    if (file_ >= 0) {
        ::close(file_);
    }
}
