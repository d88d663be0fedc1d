#include "core/PLog.h"

#include <cstdarg>
#include <filesystem>
#include <vector>

#include "platform/PlatError.h"

CPLog::CPLog() : filePath_(std::filesystem::absolute("log.txt").string()), file_(std::fopen("log.txt", "w")) {}

CPLog::~CPLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void CPLog::Write(int level, const std::string& text) {
    if (file_ != nullptr) {
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (echo_) {
        std::fputs(text.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (capture_) {
        capture_(level, text);
    }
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
