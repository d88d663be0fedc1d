#include "core/PLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <vector>

#include "core/WriteAll.h"
#include "platform/PlatError.h"

namespace {

std::string OldPathOf(const std::filesystem::path& path) {
    return (path.parent_path() / (path.stem().string() + ".old" + path.extension().string())).string();
}

}  // namespace

CPLog::CPLog() : CPLog("log.txt", kDefaultSizeLimit) {}

CPLog::CPLog(const std::string& path, uint64_t sizeLimit)
    : filePath_(std::filesystem::absolute(path).string()), oldFilePath_(OldPathOf(filePath_)), sizeLimit_(sizeLimit) {
    // Past a file-size limit a write fails with EFBIG instead of ending the
    // process; the failed write starts a new file.
    std::signal(SIGXFSZ, SIG_IGN);
    OpenFile();
}

CPLog::~CPLog() {
    if (file_ >= 0) {
        ::close(file_);
    }
}

void CPLog::Write(int level, const std::string& text) {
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

bool CPLog::OpenFile() {
    file_ = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    written_ = 0;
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
