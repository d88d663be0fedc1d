#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The process-wide diagnostic log: "log.txt" in the working folder and
// standard error, one line at a time; standard error alone when log.txt is
// there and no plain file. The file stays bounded: past its size
// limit it becomes "log.old.txt" (replacing the one before) and a new
// "log.txt" begins. A write the system refuses never ends the program, and
// every file holds whole lines only. A message longer than a line may be
// (kMostLogLineBytes) is cut to it, ending with " [...]".
class CPLog {
public:
    using Sink = std::function<void(int level, const std::string& text)>;

    CPLog();
    // A log of its own at path; the old file is path's stem + ".old" + its
    // extension.
    CPLog(const std::string& path, uint64_t sizeLimit);
    ~CPLog();
    CPLog(const CPLog&) = delete;
    CPLog& operator=(const CPLog&) = delete;

    void Write(int level, const std::string& text);

    // Tests capture messages here; the file and stderr still get them.
    void SetCapture(Sink sink);
    void SetEchoToStderr(bool echo);
    const std::string& FilePath() const { return filePath_; }
    const std::string& OldFilePath() const { return oldFilePath_; }

private:
    void WriteToFile(const std::string& text);
    bool AppendWhole(const std::string& line);
    bool OpenFile();
    bool StartNewFile();

    std::string filePath_;
    std::string oldFilePath_;
    uint64_t sizeLimit_;
    uint64_t written_ = 0;
    int file_ = -1;
    // Why the file could not be opened.
    std::string refusal_;
    bool echo_ = true;
    Sink capture_;
};

CPLog* GetLogStream();
void LogMessage(CPLog* log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Report of a failed platform call: source module, fixed line, status.
void LogDXError(const char* source, int line, uint32_t status, int level = 0);
