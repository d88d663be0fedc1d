#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Until destroyed, a folder this process cannot write to: its mode lets no
// one write, and a process running as root, whom modes do not bind, acts
// as an unprivileged user meanwhile.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0555);
        if (::geteuid() == 0) {
            actsAsUser_ = ::seteuid(kUnprivilegedUser) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (actsAsUser_) {
            (void)::seteuid(0);
        }
        ::chmod(path_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    static constexpr uid_t kUnprivilegedUser = 65534;

    std::string path_;
    bool actsAsUser_ = false;
};
