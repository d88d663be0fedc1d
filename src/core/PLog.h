#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The process-wide diagnostic log: "log.txt" in the working folder and
// standard error, one line at a time.
class CPLog {
public:
    using Sink = std::function<void(int level, const std::string& text)>;

    CPLog();
    ~CPLog();
    CPLog(const CPLog&) = delete;
    CPLog& operator=(const CPLog&) = delete;

    void Write(int level, const std::string& text);

    // Tests capture messages here; the file and stderr still get them.
    void SetCapture(Sink sink);
    void SetEchoToStderr(bool echo);
    const std::string& FilePath() const { return filePath_; }

private:
    std::string filePath_;
    FILE* file_ = nullptr;
    bool echo_ = true;
    Sink capture_;
};

CPLog* GetLogStream();
void LogMessage(CPLog* log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Report of a failed platform call: source module, fixed line, status.
void LogDXError(const char* source, int line, uint32_t status, int level = 0);
