#pragma once

#include <string>
#include <string_view>

namespace plat::win {

// Converts UTF-8 text to the program's 8-bit code page, Windows-1252, one
// byte per character. Characters the code page lacks, control characters
// and malformed sequences are dropped.
std::string ToWindows1252(std::string_view utf8);

// True for a byte of the code page that stands for a letter or a decimal
// digit: the edit boxes take only these as typed text.
bool IsCharAlphaNumericA(char ch);

}  // namespace plat::win
