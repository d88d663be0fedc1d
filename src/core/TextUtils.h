#pragma once

#include <cstdint>
#include <string>

// Byte-string helpers shared by the text readers, the archive index and the
// settings parser. Only ASCII is known here; other bytes pass unchanged.
bool IsBlankChar(char c);
std::string& TrimString(std::string& text);
std::string& ToLowerText(std::string& text);
// Character-set tests only: the order of the characters is not checked.
bool IsIntegerText(const std::string& text);
bool IsNumberText(const std::string& text);
// The decimal number or integer at the start of a text, as the text data
// files write them: leading blanks, a sign, digits (and for a number a
// decimal point and an exponent) up to the first other character; 0 when
// there is none. Integers are clamped to 32 bits.
float LeadingNumber(const std::string& text);
int32_t LeadingInteger(const std::string& text);
