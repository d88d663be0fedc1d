#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/SourcePaths.h"

// The engine's source files (under src/, as paths relative to it) whose
// text holds any of the calls, so a test can hold a hazard to its one door:
// a new file making the call around it shows up.
inline std::set<std::string> SourcesCalling(const std::vector<std::string>& calls) {
    const std::filesystem::path root = std::filesystem::path(SourceDir()) / "src";
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::string& call : calls) {
            if (text.find(call) != std::string::npos) {
                files.insert(entry.path().lexically_relative(root).generic_string());
            }
        }
    }
    return files;
}
