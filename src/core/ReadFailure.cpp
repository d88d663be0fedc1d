/*
 * Builds the log line for a game file that could not be read, finding its reason by looking at the
 * resolved host path and by trying the game's file reader.
 */
#include "core/ReadFailure.h"

#include <filesystem>
#include <system_error>

#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

std::string ReadFailureReason(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(ResolveReadPath(path), error);
    if (std::filesystem::is_directory(status)) {
        return "it is a folder";
    }
    CPFileReader reader(path);
    // When the reader can load the file, the file is there and readable, so the failure lay in its
    // content.
    if (plat::Succeeded(reader.Load())) {
        return "damaged, or not of a kind this game reads";
    }
    // Otherwise the host path's status decides between unreadable and not found.
    return std::filesystem::exists(status) ? "it cannot be read" : "not found in the game folder or its archives";
}

void LogReadFailure(const std::string& what, const std::string& path) {
    LogReadFailure(what, path, ReadFailureReason(path));
}

void LogReadFailure(const std::string& what, const std::string& path, const std::string& why) {
    LogMessage(GetLogStream(), 0, "%s: cannot read %s: %s", ClipForLog(what).c_str(), ClipForLog(path).c_str(),
               why.c_str());
}

std::string TooLargeReason(uint64_t limit) {
    return "it is damaged: larger than a file of its kind can be (" + std::to_string(limit) + " bytes)";
}
