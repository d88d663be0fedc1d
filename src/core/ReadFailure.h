#pragma once

#include <string>

// Why a file of the game could not be read: whether it is missing or there
// but unreadable.
std::string ReadFailureReason(const std::string& path);

// The log line of a load that failed for want of its file: "<what>: cannot
// read <path>: <why>".
void LogReadFailure(const std::string& what, const std::string& path);
