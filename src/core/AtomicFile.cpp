#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

namespace {

// mkstemp replaces the six X; the marker lets start-up know our leftovers.
constexpr const char* kTemporaryMarker = ".tmp-";
constexpr size_t kUniqueLength = 6;

// The folders the game writes files to, besides the game folder itself.
constexpr const char* kWrittenFolders[] = {"Data", "Data\\Saves"};

bool WriteAll(int file, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A new file gets the usual mode, a replaced one keeps its own.
mode_t ModeFor(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
}

bool SyncFolderOf(const std::string& hostPath) {
    const std::string folder = std::filesystem::path(hostPath).parent_path().string();
    const int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0) {
        return false;
    }
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

std::string Reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Every byte into the open temporary file, with the target's mode, and onto
// the disk.
bool FillTemporary(int file, const std::string& hostPath, const uint8_t* bytes, size_t size, std::string& why) {
    if (!WriteAll(file, bytes, size)) {
        why = Reason("cannot write");
        return false;
    }
    if (::fchmod(file, ModeFor(hostPath)) != 0) {
        why = Reason("cannot set its mode");
        return false;
    }
    if (::fsync(file) != 0) {
        why = Reason("cannot sync");
        return false;
    }
    return true;
}

int RemoveTemporaryFilesIn(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && IsTemporaryFileName(entry.path().filename().string()) &&
            std::filesystem::remove(entry.path(), error)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& hostPath, const uint8_t* bytes, size_t size, std::string& why) {
    std::string temporaryPath = hostPath + kTemporaryMarker + std::string(kUniqueLength, 'X');
    const int file = ::mkstemp(temporaryPath.data());
    if (file < 0) {
        why = Reason("cannot create a temporary file");
        return false;
    }
    bool done = FillTemporary(file, hostPath, bytes, size, why);
    if (::close(file) != 0 && done) {
        why = Reason("cannot close");
        done = false;
    }
    if (done && std::rename(temporaryPath.c_str(), hostPath.c_str()) != 0) {
        why = Reason("cannot replace");
        done = false;
    }
    if (!done) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    if (!SyncFolderOf(hostPath)) {
        LogMessage(GetLogStream(), 0, "File %s is replaced, but its folder cannot be synced: %s",
                   ClipForLog(hostPath).c_str(), std::strerror(errno));
    }
    return true;
}

bool IsTemporaryFileName(const std::string& name) {
    const size_t marker = std::strlen(kTemporaryMarker);
    if (name.size() <= marker + kUniqueLength) {
        return false;
    }
    const size_t unique = name.size() - kUniqueLength;
    if (name.compare(unique - marker, marker, kTemporaryMarker) != 0) {
        return false;
    }
    for (size_t i = unique; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

int RemoveStrayTemporaryFiles() {
    int removed = RemoveTemporaryFilesIn(".");
    for (const char* folder : kWrittenFolders) {
        removed += RemoveTemporaryFilesIn(ResolveReadPath(folder));
    }
    if (removed > 0) {
        LogMessage(GetLogStream(), 0, "Removed %d temporary file(s) an interrupted save left", removed);
    }
    return removed;
}
