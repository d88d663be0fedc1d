#include "core/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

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

bool EqualsIgnoringCase(std::string a, std::string b) { return ToLowerText(a) == ToLowerText(b); }

// The exact name when it exists, else the first case-insensitive match in
// byte order, else empty.
std::string FindOnDisk(const std::string& folder, const std::string& name) {
    if (Exists(Join(folder, name))) {
        return name;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (EqualsIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best;
}

std::string Resolve(const std::string& path, bool forWrite) {
    std::string host = !path.empty() && IsSeparator(path.front()) ? "/" : "";
    const std::vector<std::string> parts = SplitPathComponents(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string found = FindOnDisk(host, parts[i]);
        if (!found.empty()) {
            host = Join(host, found);
            continue;
        }
        if (!forWrite) {
            for (; i < parts.size(); ++i) {
                host = Join(host, parts[i]);
            }
            return host;
        }
        std::string name = parts[i];
        host = Join(host, ToLowerText(name));
        const bool isFolder = i + 1 < parts.size();
        if (isFolder && ::mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) {
            LogMessage(GetLogStream(), 0, "Cannot create folder \"%s\"", host.c_str());
            return {};
        }
    }
    return host;
}

bool CheckGamePath(const std::string& path) {
    if (IsGamePath(path)) {
        return true;
    }
    LogMessage(GetLogStream(), 0, "Refused path \"%s\": it leaves the game folder", path.c_str());
    return false;
}

}  // namespace

std::vector<std::string> SplitPathComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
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

std::string ResolveReadPath(const std::string& path) { return Resolve(path, false); }

std::string ResolveWritePath(const std::string& path) { return Resolve(path, true); }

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
    return !hostPath.empty();
}
