#pragma once

#include <fcntl.h>

#include <filesystem>
#include <set>
#include <string>

#ifdef __SANITIZE_ADDRESS__
// A sanitized build's checks find whether memory can be read by writing it
// to a pipe of their own: two descriptors more, which the program itself
// never sees. Without them its first check of an object's type fails.
inline constexpr int kSanitizerDescriptors = 2;
#else
inline constexpr int kSanitizerDescriptors = 0;
#endif

// The descriptor limit (prlimit --nofile) that leaves a program this
// process starts free descriptors, and no more, besides those it starts
// with: standard input, output and error, and each of this process's that
// is not closed on exec (a test runner may hand some down). The limit
// bounds the numbers of descriptors, so the free ones are those below it.
inline int DescriptorLimitLeaving(int free) {
    std::set<int> taken = {0, 1, 2};
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            taken.insert(descriptor);
        }
    }
    int limit = 0;
    for (int left = free + kSanitizerDescriptors; left > 0; ++limit) {
        left -= taken.count(limit) == 0 ? 1 : 0;
    }
    return limit;
}
