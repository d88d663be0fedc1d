#pragma once

#include <string>
#include <vector>

namespace plat::win {

// Starts a program with the given arguments, without waiting for it and
// without a shell. Tests give a recording spawner instead of the real one.
class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // argv[0] names the program, looked up on PATH; false when it could not start.
    virtual bool Spawn(const std::vector<std::string>& argv) = 0;
};

}  // namespace plat::win
