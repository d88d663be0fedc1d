/*
 * Routes each log message into lines_ through a capture callback while the object lives, and
 * clears the callback on destruction. The lambda holds this, so copying is deleted.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/PLog.h"

// Collects the log's messages for the lifetime of the object.
class LogCapture {
public:
    LogCapture() {
        GetLogStream()->SetCapture([this](int, const std::string& text) { lines_.push_back(text); });
    }
    ~LogCapture() { GetLogStream()->SetCapture(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // Substring match over every captured line, so an empty part matches as soon as any line
    // exists.
    bool Contains(const std::string& part) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};
