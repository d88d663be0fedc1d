#pragma once

#include <cstdint>
#include <string>

// Why a file of the game could not be read: whether it is missing or there
// but unreadable.
std::string ReadFailureReason(const std::string& path);

// The log line of a load that failed for want of its file: "<what>: cannot
// read <path>: <why>".
void LogReadFailure(const std::string& what, const std::string& path);
// The same line with a reason the caller already knows, so that the file is
// not looked at again.
void LogReadFailure(const std::string& what, const std::string& path, const std::string& why);

// The reason for a file refused unread for being larger than a file of its
// kind can be.
std::string TooLargeReason(uint64_t limit);
