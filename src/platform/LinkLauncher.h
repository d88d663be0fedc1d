#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ProcessSpawner.h"

namespace plat::win {

// Opens the web address of an internet-shortcut file (".url") of the game
// folder in the desktop's browser. The path is found as every game path is
// (either separator, names matched ignoring case); only a relative path that
// stays inside the game folder and an http or https address are accepted.
// The address goes to xdg-open as one argument, never through a shell.
class LinkLauncher {
public:
    LinkLauncher(std::filesystem::path gameRoot, ProcessSpawner& spawner);

    // False, with a log line, when the link was refused or could not start.
    bool Open(const std::string& path) const;

    static bool IsWebAddress(const std::string& address);

private:
    std::optional<std::filesystem::path> ResolveInsideRoot(const std::string& path) const;

    std::filesystem::path root_;
    ProcessSpawner& spawner_;
};

}  // namespace plat::win
