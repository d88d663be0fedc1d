#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

// Counts the times a file is opened while this lives, as the system sees
// them, so a test can show that a loader reads a file once. Closes are
// watched too: the system folds an event into an unread one just like it,
// and opens only come apart with a close between them.
class FileOpens {
public:
    explicit FileOpens(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
        }
    }
    ~FileOpens() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // Opens so far; -1 when the file cannot be watched.
    int Count() {
        if (fd_ < 0) {
            return -1;
        }
        alignas(inotify_event) char events[4096];
        for (ssize_t got = 0; (got = ::read(fd_, events, sizeof(events))) > 0;) {
            for (const char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                opens_ += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};
