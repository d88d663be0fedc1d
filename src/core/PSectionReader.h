#pragma once

#include <cstdint>
#include <string>

// Line reader over a text buffer it does not own: drops comment lines and
// blank lines, trims, and reports "[name]" lines as section headers.
class CPSectionReader {
public:
    CPSectionReader(const void* data, int32_t size);
    virtual ~CPSectionReader() = default;

    bool NextLine();
    bool ReadLine(std::string& destination);
    bool IsDataLine() const { return dataLine_ != 0; }
    const std::string& GetLine() const { return line_; }

private:
    void ReadRawLine();
    void ApplyComments();
    void TakeHeader();

    const char* data_;
    int32_t size_;
    int32_t position_ = 0;
    int32_t nextZero_ = -1;  // at or past position_ once searched; size_ for none
    std::string line_;
    bool inComment_ = false;
    int32_t dataLine_ = 0;
};
