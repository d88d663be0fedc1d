#pragma once

#include <string>
#include <vector>

// Host paths for every read and write. Backslashes and slashes both separate
// components; each component matches what is on disk ignoring ASCII case.
// Paths may be relative (to the game folder, the working folder) or absolute.

// The path's components without empty and "." ones.
std::vector<std::string> SplitPathComponents(const std::string& path);

// One key for every spelling of a path that names the same file: its
// components in lower case, joined by "/".
std::string PathKey(const std::string& path);

// A path from data or scripts: relative, and no ".." component.
bool IsGamePath(const std::string& path);

// Components not on disk are kept as given.
std::string ResolveReadPath(const std::string& path);
// Missing folders are created and new names are lower case; empty when a
// folder cannot be made.
std::string ResolveWritePath(const std::string& path);

// The checked forms for paths from data and scripts: a path outside the game
// folder is refused with a log line.
bool ResolveGameReadPath(const std::string& path, std::string& hostPath);
bool ResolveGameWritePath(const std::string& path, std::string& hostPath);

// A disk entry of that name is there, whether or not it can be read (a link
// to nothing counts).
bool GamePathExists(const std::string& path);
