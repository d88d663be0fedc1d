#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatError.h"

// Collects bytes in memory and saves them in one piece, optionally
// scrambled. Saving again writes the same bytes again. A save that fails
// leaves the file as it was.
class CPFileWriter {
public:
    explicit CPFileWriter(const std::string& path, bool scramble = false);
    virtual ~CPFileWriter() = default;

    plat::HRESULT Write(const void* source, int32_t count);
    plat::HRESULT WriteInt(int32_t value);
    plat::HRESULT WriteString(const std::string& text);
    // 0x80004005 when the file cannot be created or not every byte lands.
    plat::HRESULT Save();
    // The system's code (EACCES, ENOSPC...) of the last save that failed
    // writing its file; 0 when it did not fail, or failed before a file was
    // tried (a folder of the path could not be made).
    int GetFailureCode() const { return failureCode_; }

    const std::vector<uint8_t>& GetData() const { return data_; }

private:
    std::vector<uint8_t> data_;
    std::string path_;
    bool scramble_;
    int failureCode_ = 0;
};
