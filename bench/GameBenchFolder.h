#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A game folder of its own for a benchmark run from the repository root:
// the root's data and key bindings, settings for an 800 x 600 screen, and
// whatever the game writes kept out of the repository. It is the working
// folder while the object lives.
class GameBenchFolder {
public:
    GameBenchFolder() : root_(std::filesystem::current_path()) {
        // Of this process alone: another benchmark may play beside it.
        folder_ = std::filesystem::temp_directory_path() / ("brackenfold_bench_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directory_symlink(root_ / "data", folder_ / "data");
        std::filesystem::copy_file(root_ / "actions.cfg", folder_ / "actions.cfg");
        std::ofstream(folder_ / "config.cfg") << "screenWidth = 800\r\nscreenHeight = 600\r\n";
        std::filesystem::current_path(folder_);
    }
    ~GameBenchFolder() {
        std::filesystem::current_path(root_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    GameBenchFolder(const GameBenchFolder&) = delete;
    GameBenchFolder& operator=(const GameBenchFolder&) = delete;

private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};
