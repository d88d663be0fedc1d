#pragma once

#include <grp.h>
#include <unistd.h>

#include <string>
#include <vector>

// A player other than the test's sharing the game folder: the unprivileged
// user "nobody", whom modes bind. Only root can act as another user, so a
// test run by anyone else has none.
namespace another_user {

constexpr uid_t kId = 65534;

inline bool IsThere() { return ::geteuid() == 0; }

// The words that start a program as that user, its groups dropped.
inline std::vector<std::string> Launcher() {
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(kId), "--regid=" + std::to_string(kId), "--clear-groups",
            "--"};
}

// Makes this process, a child of the test's about to act as a player,
// that user for good; false when it cannot.
inline bool Become() { return ::setgroups(0, nullptr) == 0 && ::setgid(kId) == 0 && ::setuid(kId) == 0; }

}  // namespace another_user
