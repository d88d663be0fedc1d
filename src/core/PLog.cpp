#include "core/PLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Budgets.h"
#include "core/TextUtils.h"
#include "core/WriteAll.h"
#include "platform/PlatError.h"

namespace {

std::string OldPathOf(const std::filesystem::path& path) {
    return (path.parent_path() / (path.stem().string() + ".old" + path.extension().string())).string();
}

constexpr const char* kNotPlain = "it is not a plain file";

// Why what is at path may not be written in place; empty for a plain file,
// or nothing.
std::string RefusalOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    return S_ISREG(info.st_mode) ? std::string() : kNotPlain;
}

// A log file that has other names (its folder copied by hard links) is the
// other folder's log too: its name here goes, its other names keep it, and
// this log starts a file of its own rather than emptying the other's.
void LeaveSharedFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1) {
        ::unlink(path.c_str());
    }
}

constexpr std::string_view kCutMark = " [...]";

// A message past the bound, cut at the start of a character so that it
// ends with the mark within the bound.
std::string Cut(const std::string& text) {
    return text.substr(0, CharacterStart(text, kMostLogLineBytes - kCutMark.size())).append(kCutMark);
}

}  // namespace

CPLog::CPLog() : CPLog("log.txt", kMostLogFileBytes) {}

CPLog::CPLog(const std::string& path, uint64_t sizeLimit)
    : filePath_(std::filesystem::absolute(path).string()), oldFilePath_(OldPathOf(filePath_)), sizeLimit_(sizeLimit) {
    // Past a file-size limit a write fails with EFBIG instead of ending the
    // process; the failed write starts a new file. A pipe whose reader left
    // (standard error, or any other) fails its write with EPIPE in the same
    // way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (!OpenFile()) {
        Write(0, "Cannot write the log to " + filePath_ + ": " + refusal_ + "; the log goes to standard error only");
    }
}

CPLog::~CPLog() {
    if (file_ >= 0) {
        ::close(file_);
    }
}

// However many things a message sums up, or however long a name it
// quotes, the file, standard error and the capture get a short line.
void CPLog::Write(int level, const std::string& text) {
    if (text.size() > kMostLogLineBytes) {
        Write(level, Cut(text));
        return;
    }
    WriteToFile(text);
    if (echo_) {
        std::fputs(text.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (capture_) {
        capture_(level, text);
    }
}

void CPLog::WriteToFile(const std::string& text) {
    const std::string line = text + '\n';
    if (file_ >= 0 && written_ > 0 && written_ + line.size() > sizeLimit_ && !StartNewFile()) {
        return;
    }
    for (int attempt = 0; file_ >= 0 && attempt < 2; ++attempt) {
        if (AppendWhole(line)) {
            written_ += line.size();
            return;
        }
        // Refused (a size limit, a full disk): a fresh file may still take it.
        if (written_ == 0 || !StartNewFile()) {
            return;
        }
    }
}

// A line the system takes only in part is cut off again, so the file ends
// with the last whole line.
bool CPLog::AppendWhole(const std::string& line) {
    if (WriteAll(file_, line.data(), line.size())) {
        return true;
    }
    if (::ftruncate(file_, static_cast<off_t>(written_)) == 0) {
        ::lseek(file_, static_cast<off_t>(written_), SEEK_SET);
    }
    return false;
}

// The one file written in place. Whatever is there and no plain file (a
// pipe, a device, a folder) is never opened: a pipe would wait for a
// reader, or end the process when its reader leaves.
bool CPLog::OpenFile() {
    written_ = 0;
    refusal_ = RefusalOf(filePath_);
    if (refusal_.empty()) {
        LeaveSharedFile(filePath_);
    }
    file_ = refusal_.empty() ? ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666)
                             : -1;
    if (file_ < 0) {
        refusal_ = refusal_.empty() ? std::strerror(errno) : refusal_;
        return false;
    }
    struct stat info;
    if (::fstat(file_, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal_ = kNotPlain;
    } else if (::ftruncate(file_, 0) != 0) {
        refusal_ = std::strerror(errno);
    }
    if (!refusal_.empty()) {
        ::close(file_);
        file_ = -1;
    }
    return file_ >= 0;
}

// The current file becomes the old one; false, and no file, when no new one
// can be opened.
bool CPLog::StartNewFile() {
    ::close(file_);
    std::rename(filePath_.c_str(), oldFilePath_.c_str());
    return OpenFile();
}

void CPLog::SetCapture(Sink sink) { capture_ = std::move(sink); }

void CPLog::SetEchoToStderr(bool echo) { echo_ = echo; }

CPLog* GetLogStream() {
    static CPLog log;
    return &log;
}

void LogMessage(CPLog* log, int level, const char* format, ...) {
    if (log == nullptr || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    log->Write(level, text);
}

void LogDXError(const char* source, int line, uint32_t status, int level) {
    LogMessage(GetLogStream(), level, "DXError if %s on line %d\n%s\n%s\n", source, line,
               plat::ErrorName(status), plat::ErrorDescription(status));
}
