#include "core/PSectionReader.h"

#include "core/TextUtils.h"

CPSectionReader::CPSectionReader(const void* data, int32_t size)
    : data_(static_cast<const char*>(data)), size_(data != nullptr && size > 0 ? size : 0) {}

void CPSectionReader::ReadRawLine() {
    while (position_ < size_) {
        const char c = data_[position_++];
        if (c == '\n' || c == '\0') {
            return;
        }
        line_ += c;
    }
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
