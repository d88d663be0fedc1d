#pragma once

// A game folder of the harness's own under the system's temporary folder:
// files a reader takes by name are written there, and it is the working
// folder only while one input runs. Harnesses so run side by side and from
// any folder (the corpus path stays relative to where the fuzzer started;
// the Makefile gives crash inputs a folder of their own), and never write
// into a real data/.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

// Made on first use, removed when the process ends normally. The path is
// never destroyed, so it is still there when the removal runs.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "brackenfold-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot make the fuzz scratch folder");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *folder;
}

// The scratch folder, or a folder in it, is the working folder until this
// is destroyed.
class Inside {
public:
    explicit Inside(const std::string& subfolder = "") : previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(Folder() / subfolder);
        std::filesystem::current_path(Folder() / subfolder);
    }
    ~Inside() { std::filesystem::current_path(previous_); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

private:
    std::filesystem::path previous_;
};

// Writes a file under the scratch folder, making its folders.
inline void Write(const std::string& relative, const void* data, size_t size) {
    const std::filesystem::path path = Folder() / relative;
    std::filesystem::create_directories(path.parent_path());
    if (std::FILE* const file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// Copies a file of the repository's data/ (where the harness was built) to
// the same place under the scratch folder.
inline void CopyGameFile(const std::string& relative) {
    const std::filesystem::path target = Folder() / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(BF_SOURCE_DIR) / relative, target,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace fuzzscratch
