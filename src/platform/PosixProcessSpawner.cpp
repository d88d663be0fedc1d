/*
 * Starts programs with posix_spawnp, passing the parent's environment and /dev/null for the three
 * standard streams. It keeps the pids of the children it starts so that ReapEnded can collect the
 * ones that have exited.
 */
#include "platform/PosixProcessSpawner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "core/PLog.h"

extern char** environ;

namespace plat::win {

PosixProcessSpawner::~PosixProcessSpawner() { ReapEnded(); }

bool PosixProcessSpawner::Spawn(const std::vector<std::string>& argv) {
    ReapEnded();
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t child = 0;
    const int status = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        LogMessage(GetLogStream(), 0, "Cannot start %s: %s", argv[0].c_str(), std::strerror(status));
        return false;
    }
    children_.push_back(child);
    return true;
}

void PosixProcessSpawner::ReapEnded() {
    // With WNOHANG, waitpid gives 0 for a child that is still running, which stays in the list; an
    // exited child's pid, or -1, drops it.
    std::erase_if(children_, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

}  // namespace plat::win
