/*
 * Lists the folder part of a wildcard pattern in First, keeps the entries whose name matches the
 * last part, and sorts them by name. First and Next then hand the kept entries out one by one into
 * found_. First clears the list and resets the position, so calling it again restarts the walk on
 * a fresh listing, and Next before First finds nothing.
 */
#include "core/PFileFinder.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/FolderListing.h"
#include "core/PathResolver.h"

namespace {

struct PatternParts {
    std::string folder;
    std::string name;
};

PatternParts SplitPattern(const std::string& pattern) {
    // Either separator splits the pattern; with none, the whole pattern is the name and the folder
    // is empty. For example, "data\\*.tex" gives "data" and "*.tex".
    const size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos) {
        return {"", pattern};
    }
    return {pattern.substr(0, cut), pattern.substr(cut + 1)};
}

bool IsFolderOnDisk(const std::string& path) {
    struct stat info;
    // A name that cannot be stat'ed counts as no folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<CPFileFinder::FoundEntry> ListFolder(const std::string& hostFolder) {
    std::vector<CPFileFinder::FoundEntry> entries;
    FolderListing listing(hostFolder);
    while (const char* const entry = listing.Next()) {
        const std::string name = entry;
        // The folder's own entry and its parent entry are never returned.
        if (name == "." || name == "..") {
            continue;
        }
        // The joined host path serves only to stat the entry; the bare name is what gets kept.
        const std::string full = hostFolder.empty() ? name : hostFolder + "/" + name;
        entries.push_back({name, IsFolderOnDisk(full)});
    }
    // Plain std::string comparison orders by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

CPFileFinder::CPFileFinder(const std::string& pattern) : pattern_(pattern) {}

bool CPFileFinder::Matches(const std::string& name) const {
    const std::string wanted = SplitPattern(pattern_).name;
    // "*.*" is taken as every name, whereas fnmatch would demand a dot. Other patterns match
    // ignoring case, so "*.TEX" finds "a.tex".
    return wanted == "*.*" || ::fnmatch(wanted.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

plat::HRESULT CPFileFinder::First() {
    search_.clear();
    next_ = 0;
    found_ = FoundEntry{};
    std::string hostFolder;
    const std::string folder = SplitPattern(pattern_).folder;
    // A pattern without a folder lists "."; a folder that does not resolve fails before any
    // listing.
    if (!ResolveGameReadPath(folder.empty() ? "." : folder, hostFolder)) {
        return plat::E_FAIL;
    }
    for (FoundEntry& entry : ListFolder(hostFolder)) {
        if (Matches(entry.name)) {
            search_.push_back(std::move(entry));
        }
    }
    // First succeeds only when at least one name matched, and that first match is already in
    // found_.
    return TakeCurrent() ? plat::S_OK : plat::E_FAIL;
}

bool CPFileFinder::Next() { return TakeCurrent(); }

// Copies the entry at next_ into found_ and advances. Past the end it returns false, and found_
// keeps the last entry.
bool CPFileFinder::TakeCurrent() {
    if (next_ >= search_.size()) {
        return false;
    }
    found_ = search_[next_++];
    return true;
}
