#pragma once

#include <dirent.h>

#include <string>

// A folder on disk open for listing, closed when this goes: a listing may
// be cut short by an exception (a load refused midway), and the folder's
// descriptor goes back then too.
class FolderListing {
public:
    // The folder ("" for the working folder); nothing is listed when it
    // cannot be opened.
    explicit FolderListing(const std::string& folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next entry's name, "." and ".." among them; null after the last.
    const char* Next();

private:
    DIR* folder_;
};
