/*
 * Counts opens of names in one folder through a nonblocking, close-on-exec inotify descriptor.
 * Count first drains every pending event into counts_, so counts grow only when asked.
 */
#include "support/FileOpens.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

FileOpens::FileOpens(const std::string& folder) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watch_ < 0 || ::inotify_add_watch(watch_, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        throw std::runtime_error("cannot watch " + folder + ": " + std::strerror(errno));
    }
}

FileOpens::~FileOpens() { ::close(watch_); }

int FileOpens::Count(const std::string& name) {
    Collect();
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

void FileOpens::Collect() {
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got = 0;
    // The descriptor is nonblocking, so read fails once no event waits and the loop ends instead
    // of stalling.
    while ((got = ::read(watch_, buffer, sizeof(buffer))) > 0) {
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            // Events vary in length: a fixed header, then len bytes of name padded with nuls. So
            // the name follows the header, and at advances past both.
            std::memcpy(&event, buffer + at, sizeof(event));
            // Events with no name are about the watched folder itself. Close events are only
            // stepped over.
            if (event.len > 0 && (event.mask & IN_OPEN) != 0) {
                const std::string name(buffer + at + sizeof(event));
                ++counts_[(event.mask & IN_ISDIR) != 0 ? name + "/" : name];
            }
            at += static_cast<ssize_t>(sizeof(event) + event.len);
        }
    }
}
