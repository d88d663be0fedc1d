/*
 * Keeps track of one damaged file at a time. NoteRead records the latest damaged read, or forgets
 * it when the same path reads whole. KeepAsideBeforeWriting sets that file aside before its first
 * write and then forgets it. KeepAside tries ".damaged", ".damaged-2" and so on up to
 * kMostKeptDamagedFiles, skipping names already taken.
 */
#include "core/DamagedFile.h"

#include <filesystem>
#include <system_error>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

namespace {

// "config.cfg", copy 2: "config.damaged-2.cfg".
std::string KeptName(const std::string& path, int copy) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "saves.d/config" becomes
    // "saves.d/config.damaged".
    const size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, stem) + ".damaged" + (copy > 1 ? "-" + std::to_string(copy) : "") + path.substr(stem);
}

// An empty path_ means nothing is noted, so it matches no path.
bool IsSamePath(const std::string& a, const std::string& b) { return !a.empty() && PathKey(a) == PathKey(b); }

}  // namespace

void DamagedFile::NoteRead(const std::string& path, const std::string& damage) {
    // A damaged read of another path replaces the noted one.
    if (!damage.empty()) {
        path_ = path;
        damage_ = damage;
    } else if (IsSamePath(path_, path)) {
        path_.clear();
    }
}

bool DamagedFile::KeepAsideBeforeWriting(const std::string& path) {
    if (!IsSamePath(path_, path)) {
        return true;
    }
    // On failure path_ stays noted, so each later write of it is refused again.
    if (!KeepAside(path, damage_)) {
        return false;
    }
    path_.clear();
    return true;
}

bool DamagedFile::KeepAside(const std::string& path, const std::string& damage) {
    std::string host;
    // With no damage, or no file left to keep, the write may go ahead.
    if (damage.empty() || !GamePathExists(path)) {
        return true;
    }
    if (!ResolveGameReadPath(path, host)) {
        return false;
    }
    const std::string shown = ClipForLog(path);
    for (int copy = 1; copy <= kMostKeptDamagedFiles; ++copy) {
        const std::string kept = KeptName(path, copy);
        std::string keptHost;
        // A taken name, or one that cannot be resolved for writing, moves on to the next number.
        if (GamePathExists(kept) || !ResolveGameWritePath(kept, keptHost)) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(host, keptHost, error);
        if (!error) {
            LogMessage(GetLogStream(), 0, "%s is damaged (%s); it is kept as %s", shown.c_str(), damage.c_str(),
                       ClipForLog(kept).c_str());
            return true;
        }
        // Only the first free name gets a rename; when it fails, no later name is tried and the
        // write is refused.
        LogMessage(GetLogStream(), 0, "%s is damaged (%s) and cannot be kept as %s (%s); it is not written over",
                   shown.c_str(), damage.c_str(), ClipForLog(kept).c_str(), error.message().c_str());
        return false;
    }
    LogMessage(GetLogStream(), 0, "%s is damaged (%s) and %d damaged copies are kept already; it is not written over",
               shown.c_str(), damage.c_str(), kMostKeptDamagedFiles);
    return false;
}
