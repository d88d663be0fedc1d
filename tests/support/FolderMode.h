#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Until destroyed, a folder with the given mode (0555: one this process
// cannot write to), which binds this process: one running as root, whom
// modes do not bind, acts as an unprivileged user meanwhile.
class FolderMode {
public:
    FolderMode(std::string path, mode_t mode) : path_(std::move(path)) {
        ::chmod(path_.c_str(), mode);
        if (::geteuid() == 0) {
            actsAsUser_ = ::seteuid(kUnprivilegedUser) == 0;
        }
    }
    ~FolderMode() {
        if (actsAsUser_) {
            (void)::seteuid(0);
        }
        ::chmod(path_.c_str(), 0755);
    }
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;

private:
    static constexpr uid_t kUnprivilegedUser = 65534;

    std::string path_;
    bool actsAsUser_ = false;
};
