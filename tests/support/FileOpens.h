#pragma once

#include <map>
#include <string>

// Counts how often the files of one folder are opened while it lives
// (through inotify), so a test can show how many times a loader read a file.
// Closes are watched too: the system folds an event into an unread one just
// like it, and opens only come apart with a close between them.
class FileOpens {
public:
    // The folder must exist.
    explicit FileOpens(const std::string& folder);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // Opens of the file of that name in the folder so far; "name/" counts
    // the listings of the folder of that name in it.
    int Count(const std::string& name);

private:
    void Collect();

    int watch_ = -1;
    std::map<std::string, int> counts_;
};
