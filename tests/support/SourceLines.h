#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

// A match of a pattern in a file of the checkout: where it is, as
// "path:number: text", the file, and the pattern's first group.
struct SourceMatch {
    std::string where;
    std::string path;
    std::string group;
};

// Each match of the patterns in the files under a folder of the checkout,
// but the files named in allowed; a match may span lines.
inline std::vector<SourceMatch> SourceMatches(const std::string& folder, const std::vector<std::regex>& patterns,
                                              const std::set<std::string>& allowed) {
    const std::filesystem::path root(SourceDir());
    std::vector<SourceMatch> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        if (!entry.is_regular_file() || allowed.count(path) != 0) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::regex& pattern : patterns) {
            const auto end = std::sregex_iterator();
            for (auto at = std::sregex_iterator(text.begin(), text.end(), pattern); at != end; ++at) {
                const auto start = text.begin() + at->position();
                const int number = 1 + static_cast<int>(std::count(text.begin(), start, '\n'));
                found.push_back({path + ":" + std::to_string(number) + ": " + at->str(), path, (*at)[1].str()});
            }
        }
    }
    return found;
}
