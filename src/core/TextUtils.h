#pragma once

#include <string>

// Byte-string helpers shared by the text readers, the archive index and the
// settings parser. Only ASCII is known here; other bytes pass unchanged.
bool IsBlankChar(char c);
std::string& TrimString(std::string& text);
std::string& ToLowerText(std::string& text);
// Character-set tests only: the order of the characters is not checked.
bool IsIntegerText(const std::string& text);
bool IsNumberText(const std::string& text);
// The text cut to a length a log line can show, marked with "..." when cut.
std::string ClipForLog(const std::string& text);
