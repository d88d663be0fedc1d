#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/SourcePaths.h"

// The lines of the files under a folder of the checkout ("src", "tests/
// gamedata") that hold any of the words, each as "path:number: text"; the
// files of the checkout named in allowed ("src/platform/EndSignals.cpp")
// are left out. A door's test lists the ways around it this way.
inline std::vector<std::string> SourceLinesWith(const std::string& folder, const std::vector<std::string>& words,
                                                const std::set<std::string>& allowed) {
    const std::filesystem::path root(SourceDir());
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        if (!entry.is_regular_file() || allowed.count(path) != 0) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (const std::string& word : words) {
                if (line.find(word) != std::string::npos) {
                    found.push_back(path + ":" + std::to_string(number) + ": " + line);
                    break;
                }
            }
        }
    }
    return found;
}
