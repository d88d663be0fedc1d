#include "core/PSectionReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/TextUtils.h"

CPSectionReader::CPSectionReader(const void* data, int32_t size)
    : data_(static_cast<const char*>(data)), size_(data != nullptr && size > 0 ? size : 0) {}

// The text up to the next line end or zero byte, which is passed over;
// found by the C library's search, not a byte at a time. The next zero
// byte is searched for once and kept, so a text of many lines ended by
// zeros alone is still searched once over.
void CPSectionReader::ReadRawLine() {
    if (position_ >= size_) {
        return;
    }
    if (nextZero_ < position_) {
        const void* const zero = std::memchr(data_ + position_, '\0', static_cast<size_t>(size_ - position_));
        nextZero_ = zero != nullptr ? static_cast<int32_t>(static_cast<const char*>(zero) - data_) : size_;
    }
    const char* const start = data_ + position_;
    const void* const newline = std::memchr(start, '\n', static_cast<size_t>(nextZero_ - position_));
    const int32_t end =
        newline != nullptr ? static_cast<int32_t>(static_cast<const char*>(newline) - data_) : nextZero_;
    line_.append(start, static_cast<size_t>(end - position_));
    position_ = end < size_ ? end + 1 : end;
}

// Comments drop whole lines: a "//" anywhere, and every line from the one
// holding "/*" through the one holding "*/".
void CPSectionReader::ApplyComments() {
    if (line_.find("//") != std::string::npos) {
        line_.clear();
    }
    if (line_.find("/*") != std::string::npos) {
        inComment_ = true;
    }
    if (line_.find("*/") != std::string::npos) {
        inComment_ = false;
        line_.clear();
    }
    if (inComment_) {
        line_.clear();
    }
}

void CPSectionReader::TakeHeader() {
    if (line_.size() >= 2 && line_.front() == '[' && line_.back() == ']') {
        line_ = line_.substr(1, line_.size() - 2);
        dataLine_ = 0;
    } else {
        dataLine_ = 1;
    }
}

bool CPSectionReader::NextLine() {
    do {
        line_.clear();
        ReadRawLine();
        ApplyComments();
        TrimString(line_);
    } while (line_.empty() && position_ < size_);
    TakeHeader();
    return !line_.empty();
}

bool CPSectionReader::ReadLine(std::string& destination) {
    const bool found = NextLine();
    destination = line_;
    return found;
}
