/*
 * Turns a path written with slash or backslash separators into a host path whose existing
 * components carry the spelling found on disk, matched ignoring ASCII case. Each resolve splits
 * the path into components, walks them from the root or the working folder while they exist
 * (FindExisting), then appends the rest as written (JoinMissing). A write also checks that the
 * missing part can be created and makes its folders before returning. The game-path forms first
 * refuse, with a log line, a path holding a NUL byte, an absolute or drive-letter path, or a ".."
 * component.
 */
#include "core/PathResolver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/FolderListing.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// An empty folder stands for the working folder, and a folder already ending in '/' (the root)
// gets no second one: Join("/", "data") is "/data" and Join("", "data") is "data".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Takes copies because ToLowerText lowers its argument in place.
bool EqualsIgnoringCase(std::string a, std::string b) { return ToLowerText(a) == ToLowerText(b); }

// The exact name when it exists, else the first case-insensitive match in
// byte order, else empty.
std::string FindOnDisk(const std::string& folder, const std::string& name) {
    // The exact spelling is tried first, so the folder is listed only when that spelling is not
    // there.
    if (Exists(Join(folder, name))) {
        return name;
    }
    FolderListing listing(folder);
    std::string best;
    while (const char* const entry = listing.Next()) {
        const std::string candidate = entry;
        // Keeping the least name gives the same choice on every run, whatever order the listing
        // returns: with "Data" and "DATA" both there, "data" finds "DATA", since 'A' sorts before
        // 'a'.
        if (EqualsIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    return best;
}

bool IsWritableFolder(const std::string& folder) {
    struct stat info;
    // Adding an entry to a folder needs both write and search permission on it.
    const std::string path = folder.empty() ? "." : folder;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// A path starting with either separator starts from "/"; any other path starts from the working
// folder.
std::string RootOf(const std::string& path) { return !path.empty() && IsSeparator(path.front()) ? "/" : ""; }

// The leading components found on disk, case-insensitively: their host
// path and how many they are.
struct ExistingPart {
    std::string host;
    size_t count = 0;
};

ExistingPart FindExisting(const std::string& path, const std::vector<std::string>& parts) {
    ExistingPart existing{RootOf(path), 0};
    // Stops at the first component not found, so later ones are never looked up: for
    // "Data/Maps/new.txt" with "data/maps" on disk, host ends as "data/maps" and count as 2.
    for (; existing.count < parts.size(); ++existing.count) {
        const std::string found = FindOnDisk(existing.host, parts[existing.count]);
        if (found.empty()) {
            break;
        }
        existing.host = Join(existing.host, found);
    }
    return existing;
}

std::string JoinMissing(const ExistingPart& existing, const std::vector<std::string>& parts) {
    std::string host = existing.host;
    // Continuing that example, "new.txt" is appended as written, giving "data/maps/new.txt".
    for (size_t i = existing.count; i < parts.size(); ++i) {
        host = Join(host, parts[i]);
    }
    return host;
}

// Checked before any folder is made, so a refused write leaves none behind.
bool CanCreate(const ExistingPart& existing, const std::vector<std::string>& parts, const std::string& host) {
    if (existing.count == parts.size()) {
        return true;
    }
    for (size_t i = existing.count; i < parts.size(); ++i) {
        if (parts[i].size() > NAME_MAX) {
            return false;
        }
    }
    // The deepest existing component must be a folder this process can add to; a file there fails
    // the S_ISDIR test.
    return host.size() < PATH_MAX && IsWritableFolder(existing.host);
}

// New files and folders keep the case they are written with.
std::string ResolveForWrite(const std::string& path) {
    const std::vector<std::string> parts = SplitPathComponents(path);
    const ExistingPart existing = FindExisting(path, parts);
    const std::string host = JoinMissing(existing, parts);
    if (!CanCreate(existing, parts, host)) {
        LogMessage(GetLogStream(), 0, "Cannot write \"%s\"", ClipForLog(path).c_str());
        return {};
    }
    std::string folder = existing.host;
    // The last component is the file itself, so only the folders before it are made; EEXIST is
    // accepted for a folder that appeared between the look and the mkdir.
    for (size_t i = existing.count; i + 1 < parts.size(); ++i) {
        folder = Join(folder, parts[i]);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            LogMessage(GetLogStream(), 0, "Cannot create folder \"%s\"", ClipForLog(folder).c_str());
            return {};
        }
    }
    return host;
}

bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

bool CheckGamePath(const std::string& path) {
    // Tested before IsGamePath so that the log line gives this reason.
    if (HoldsNul(path)) {
        LogMessage(GetLogStream(), 0, "Refused path \"%s\": it holds a NUL byte", ClipForLog(path).c_str());
        return false;
    }
    if (IsGamePath(path)) {
        return true;
    }
    LogMessage(GetLogStream(), 0, "Refused path \"%s\": it leaves the game folder", ClipForLog(path).c_str());
    return false;
}

}  // namespace

std::string PathKey(const std::string& path) {
    std::string key;
    for (std::string& part : SplitPathComponents(path)) {
        // Separators and "." components vanish in the split, so "Data\Maps/./X" and "data/maps/x"
        // share the key "data/maps/x".
        key += (key.empty() ? "" : "/") + ToLowerText(part);
    }
    return key;
}

std::vector<std::string> SplitPathComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // Running i up to path.size() inclusive flushes the last component: "a//./b\c" gives a, b and
    // c.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    return parts;
}

bool IsGamePath(const std::string& path) {
    // A ':' as the second character refuses drive forms such as "C:maps"; empty and rooted paths
    // are refused as well.
    if (path.empty() || IsSeparator(path.front()) || (path.size() >= 2 && path[1] == ':')) {
        return false;
    }
    for (const std::string& part : SplitPathComponents(path)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// A name holding a NUL byte would be cut at it by the system calls.
std::string ResolveReadPath(const std::string& path) {
    if (HoldsNul(path)) {
        return {};
    }
    const std::vector<std::string> parts = SplitPathComponents(path);
    return JoinMissing(FindExisting(path, parts), parts);
}

std::string ResolveWritePath(const std::string& path) { return HoldsNul(path) ? std::string() : ResolveForWrite(path); }

bool ResolveGameReadPath(const std::string& path, std::string& hostPath) {
    if (!CheckGamePath(path)) {
        return false;
    }
    hostPath = ResolveReadPath(path);
    return true;
}

bool ResolveGameWritePath(const std::string& path, std::string& hostPath) {
    if (!CheckGamePath(path)) {
        return false;
    }
    hostPath = ResolveWritePath(path);
    // Empty here means the write was refused or a folder could not be made, both already logged.
    return !hostPath.empty();
}

bool GamePathExists(const std::string& path) {
    std::string hostPath;
    struct stat info;
    // lstat does not follow a final link, so a link to nothing still counts as there.
    return ResolveGameReadPath(path, hostPath) && ::lstat(hostPath.c_str(), &info) == 0;
}
