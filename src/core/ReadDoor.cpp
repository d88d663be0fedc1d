/*
 * Opens a file for reading while the door is built: the path is looked at with stat, opened
 * without blocking, and then the open file is checked again with fstat. The descriptor, its size
 * and the reason for any refusal stay in the door for the caller. A missing file only sets
 * missing_; any other failure sets refusal_, and a system error also sets openError_. Reads go
 * through pread on the held descriptor, which the destructor closes unless Release has handed it
 * over.
 */
#include "core/ReadDoor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/AssetLoad.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

std::string SystemReason(const char* step, int error) {
    return std::string(step) + " (" + std::strerror(error) + ")";
}

// ENOTDIR comes when a folder on the path is a file, which also means nothing of that name is
// there.
bool IsNothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

ReadDoor::ReadDoor(const std::string& hostPath, const std::string& name, Telling telling)
    : name_(name), telling_(telling) {
    Open(hostPath);
}

ReadDoor::~ReadDoor() {
    if (file_ >= 0) {
        ::close(file_);
    }
}

void ReadDoor::Open(const std::string& hostPath) {
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0) {
        RefuseUnlessMissing(errno);
        return;
    }
    // A device or a pipe is never opened: opening one may wait, or do
    // something.
    if (!S_ISREG(info.st_mode)) {
        Refuse("it is not a plain file");
        return;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    file_ = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file_ < 0) {
        RefuseUnlessMissing(errno);
        return;
    }
    // What was looked at may have been replaced since: the open file holds.
    if (::fstat(file_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file_);
        file_ = -1;
        Refuse("it is not a plain file");
        return;
    }
    // The size comes from the open file, not from the first stat.
    size_ = static_cast<uint64_t>(info.st_size);
}

void ReadDoor::RefuseUnlessMissing(int error) {
    // A missing file is neither logged nor given a refusal, and openError_ stays 0.
    missing_ = IsNothingThere(error);
    if (!missing_) {
        openError_ = error;
        Refuse(SystemReason("it cannot be opened", error));
    }
}

void ReadDoor::Refuse(const std::string& why) {
    refusal_ = why;
    if (telling_ == Telling::kLogged) {
        LogMessage(GetLogStream(), 0, "Cannot read %s: %s", ClipForLog(name_).c_str(), why.c_str());
    }
}

bool ReadDoor::Admits(const std::string& name, uint64_t size, uint64_t maxBytes) {
    if (size > maxBytes) {
        LogMessage(GetLogStream(), 0, "File %s is damaged: %llu bytes, larger than its kind of file can be (%llu)",
                   ClipForLog(name).c_str(), static_cast<unsigned long long>(size),
                   static_cast<unsigned long long>(maxBytes));
        return false;
    }
    AssetLoad* const load = AssetLoad::Current();
    // With no load under way, only the limit for the file's kind applies.
    return load == nullptr || load->Fits(AssetLoad::Kind::FileBytes, size, name);
}

size_t ReadDoor::ReadAt(uint64_t offset, void* destination, size_t count) const {
    auto* const out = static_cast<uint8_t*>(destination);
    size_t got = 0;
    int error = 0;
    while (file_ >= 0 && got < count) {
        // pread reads at the given offset without moving the file's position, so each read starts
        // where it is asked whatever came before.
        const ssize_t read = ::pread(file_, out + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 is the file's end and leaves errno at 0 for the caller; a door with no
        // open file reads nothing and also leaves 0.
        if (read <= 0) {
            error = read < 0 ? errno : 0;
            break;
        }
        got += static_cast<size_t>(read);
    }
    // The caller tells an error from the file's end by it.
    errno = error;
    return got;
}

// A buffer that comes unfilled gets zeros where the file ended early.
bool ReadDoor::ReadAll(void* destination, size_t count) const {
    const size_t got = ReadAt(0, destination, count);
    if (got == count) {
        return true;
    }
    if (errno != 0) {
        LogMessage(GetLogStream(), 0, "Cannot read %s: %s", ClipForLog(name_).c_str(),
                   SystemReason("it cannot be read", errno).c_str());
    } else {
        LogMessage(GetLogStream(), 0, "Short read of file %s: %zu of %zu bytes", ClipForLog(name_).c_str(), got, count);
    }
    // For example, a count of 100 with 60 bytes read zeroes bytes 60 to 99.
    std::memset(static_cast<uint8_t*>(destination) + got, 0, count - got);
    return false;
}

int ReadDoor::Release() {
    const int file = file_;
    // With file_ at -1 the destructor closes nothing, and the caller now owns the descriptor.
    file_ = -1;
    return file;
}
