#include "core/PLog.h"

#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <vector>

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
    file_ = std::fopen(filePath_.c_str(), "w");
}

CPLog::~CPLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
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
    const uint64_t size = text.size() + 1;
    if (file_ != nullptr && written_ > 0 && written_ + size > sizeLimit_ && !StartNewFile()) {
        return;
    }
    for (int attempt = 0; file_ != nullptr && attempt < 2; ++attempt) {
        std::clearerr(file_);
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
        if (std::fflush(file_) == 0 && std::ferror(file_) == 0) {
            written_ += size;
            return;
        }
        // Refused (a size limit, a full disk): a fresh file may still take it.
        if (written_ == 0 || !StartNewFile()) {
            return;
        }
    }
}

// The current file becomes the old one; false, and no file, when no new one
// can be opened.
bool CPLog::StartNewFile() {
    std::fclose(file_);
    std::rename(filePath_.c_str(), oldFilePath_.c_str());
    file_ = std::fopen(filePath_.c_str(), "w");
    written_ = 0;
    return file_ != nullptr;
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
