#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/ProcessSpawner.h"

namespace plat::win {

// Spawns with posix_spawnp, standard streams on /dev/null; children that
// have ended are reaped on each later spawn and at destruction.
class PosixProcessSpawner : public ProcessSpawner {
public:
    PosixProcessSpawner() = default;
    ~PosixProcessSpawner() override;
    PosixProcessSpawner(const PosixProcessSpawner&) = delete;
    PosixProcessSpawner& operator=(const PosixProcessSpawner&) = delete;

    bool Spawn(const std::vector<std::string>& argv) override;

private:
    void ReapEnded();

    std::vector<pid_t> children_;
};

}  // namespace plat::win
