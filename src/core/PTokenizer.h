#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits a text at a delimiter sequence. With quotes on, text between double
// quotes is kept whole and two double quotes inside stand for one.
class CPTokenizer {
public:
    CPTokenizer(const std::string& text, const std::string& delimiter, bool quotes);
    virtual ~CPTokenizer() = default;

    bool NextToken(std::string& token);
    // Every token of the text.
    static std::vector<std::string> Split(const std::string& text, const std::string& delimiter, bool quotes);

private:
    std::string text_;
    std::string delimiter_;
    uint32_t position_ = 0;
    bool quotes_;
};
