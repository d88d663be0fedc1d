#pragma once

#include <string>

#include "core/PTokenizer.h"

// The sky files' splitter: words separated by one space, quotes kept whole.
class SkyTokenizer : public CPTokenizer {
public:
    explicit SkyTokenizer(const std::string& line) : CPTokenizer(line, " ", true) {}
};
