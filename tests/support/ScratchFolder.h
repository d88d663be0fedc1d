#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Makes a fresh folder named after the running test and makes it the working
// folder (the game folder) until destroyed, so file tests never share files.
class ScratchFolder {
public:
    ScratchFolder() : ScratchFolder(std::filesystem::current_path(), "") {}

    // In memory (/dev/shm) where the machine has it, for a test that writes
    // and syncs files over and over, to whom the disk's syncing is only time
    // lost. The folder there is every build tree's: the name holds the
    // process id.
    static ScratchFolder InMemory() {
        const std::filesystem::path memory = "/dev/shm";
        return std::filesystem::is_directory(memory) ? ScratchFolder(memory, "_" + std::to_string(::getpid()))
                                                     : ScratchFolder();
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_; }

    // The folder a scratch folder made now would be: named after the running
    // test, in the working folder.
    static std::filesystem::path OfTheRunningTest() { return std::filesystem::current_path() / NameOfTheRunningTest(""); }

private:
    ScratchFolder(const std::filesystem::path& base, const std::string& suffix)
        : previous_(std::filesystem::current_path()), folder_(base / NameOfTheRunningTest(suffix)) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }

    static std::string NameOfTheRunningTest(const std::string& suffix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterized names hold '/'; the folder stays one level down.
        std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name() + suffix;
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
