#include "core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"
#include "core/WriteAll.h"

namespace {

// "<name>.bf-writing-<pid>-<n>": only our writer makes such names, and the
// process id tells start-up whether the writer still runs.
constexpr const char* kTemporaryMarker = ".bf-writing-";

// The folders the game writes files to, besides the game folder itself.
constexpr const char* kWrittenFolders[] = {"Data", "Data\\Saves"};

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

// The file the path leads to through the symbolic links of its last
// component; the path itself when it is no link (or nothing yet).
bool FollowLinks(const std::string& hostPath, std::string& target, std::string& why) {
    std::filesystem::path path = hostPath;
    for (int depth = 0; depth < kMostLinkHops; ++depth) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            target = path.string();
            return true;
        }
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error) {
            why = "cannot read the link: " + error.message();
            return false;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    why = "too many links";
    return false;
}

// Created with the mode the umask leaves a new file.
int CreateTemporary(const std::string& target, std::string& temporaryPath) {
    const std::string stem = target + kTemporaryMarker + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kMostTemporaryNameAttempts; ++attempt) {
        temporaryPath = stem + std::to_string(attempt);
        const int file = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    errno = EEXIST;
    return -1;
}

// The process whose writer made a temporary file of that name; 0 for a
// name our writer does not make.
pid_t WriterOf(const std::string& name) {
    const size_t marker = name.rfind(kTemporaryMarker);
    if (marker == std::string::npos || marker == 0) {
        return 0;
    }
    const size_t digits = marker + std::strlen(kTemporaryMarker);
    const size_t dash = name.find('-', digits);
    const auto allDigits = [&name](size_t from, size_t to) {
        return from < to && to - from <= 9 &&
               std::all_of(name.begin() + from, name.begin() + to, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || !allDigits(digits, dash) || !allDigits(dash + 1, name.size())) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(name.substr(digits, dash - digits)));
}

// This process writes nothing while it looks, so a file of its own id is
// an earlier process's.
bool IsRunning(pid_t pid) { return pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM); }

// Every byte into the open temporary file and onto the disk. It takes the
// mode of the file it replaces before any byte, so no one reads them whom
// that mode keeps out.
bool FillTemporary(int file, const std::string& target, const uint8_t* bytes, size_t size, std::string& why) {
    struct stat replaced;
    if (::stat(target.c_str(), &replaced) == 0 && ::fchmod(file, replaced.st_mode & 07777) != 0) {
        why = Reason("cannot set its mode");
        return false;
    }
    if (!WriteAll(file, bytes, size)) {
        why = Reason("cannot write");
        return false;
    }
    if (::fsync(file) != 0) {
        why = Reason("cannot sync");
        return false;
    }
    return true;
}

bool IsStray(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    const pid_t writer = WriterOf(entry.path().filename().string());
    return writer > 0 && entry.is_regular_file(error) && !IsRunning(writer);
}

int RemoveTemporaryFilesIn(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (IsStray(entry) && std::filesystem::remove(entry.path(), error)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& hostPath, const uint8_t* bytes, size_t size, std::string& why) {
    std::string target;
    if (!FollowLinks(hostPath, target, why)) {
        return false;
    }
    // A device, a pipe or a folder there is the player's, not a file of ours.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        why = "it is not a plain file";
        return false;
    }
    std::string temporaryPath;
    const int file = CreateTemporary(target, temporaryPath);
    if (file < 0) {
        why = Reason("cannot create a temporary file");
        return false;
    }
    bool done = FillTemporary(file, target, bytes, size, why);
    if (::close(file) != 0 && done) {
        why = Reason("cannot close");
        done = false;
    }
    if (done && std::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        why = Reason("cannot replace");
        done = false;
    }
    if (!done) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    if (!SyncFolderOf(target)) {
        LogMessage(GetLogStream(), 0, "File %s is replaced, but its folder cannot be synced: %s",
                   ClipForLog(target).c_str(), std::strerror(errno));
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
