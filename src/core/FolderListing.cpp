/*
 * Wraps opendir, readdir and closedir; a folder that failed to open lists nothing.
 */
#include "core/FolderListing.h"

FolderListing::FolderListing(const std::string& folder) : folder_(::opendir(folder.empty() ? "." : folder.c_str())) {}

FolderListing::~FolderListing() {
    if (folder_ != nullptr) {
        ::closedir(folder_);
    }
}

const char* FolderListing::Next() {
    const dirent* const entry = folder_ != nullptr ? ::readdir(folder_) : nullptr;
    // The name lives in the stream's entry, which the next readdir may overwrite.
    return entry != nullptr ? entry->d_name : nullptr;
}
