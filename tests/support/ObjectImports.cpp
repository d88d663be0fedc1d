#include "support/ObjectImports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/SourcePaths.h"

namespace {

// The object folders of the build's targets that hold the game's own code.
const char* const kTargetFolders[] = {"brackenfold_engine.dir", "brackenfold.dir"};

// "src/core/ReadDoor.cpp" for ".../brackenfold_engine.dir/src/core/ReadDoor.cpp.o".
std::string SourceOf(const std::filesystem::path& object, const std::filesystem::path& targetFolder) {
    std::string name = object.lexically_relative(targetFolder).generic_string();
    return name.substr(0, name.size() - 2);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// One nm over a target's objects: lines "object: U symbol", or with
// definitions "object:ADDRESS T symbol".
void ReadTarget(const std::filesystem::path& targetFolder, ObjectImportTable& table, const char* which = "-u") {
    std::string command = std::string("nm -A -C ") + which;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(targetFolder)) {
        // An object whose source is gone is left from an earlier build.
        if (entry.is_regular_file() && entry.path().extension() == ".o" &&
            std::filesystem::exists(std::filesystem::path(SourceDir()) / SourceOf(entry.path(), targetFolder))) {
            command += " " + Quoted(entry.path().string());
            table[SourceOf(entry.path(), targetFolder)];
        }
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr) << command;
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        const size_t cut = line.find(".o:");
        if (cut == std::string::npos) {
            continue;
        }
        const std::string object = line.substr(0, cut + 2);
        std::string rest = line.substr(cut + 3);
        rest.erase(0, rest.find_first_not_of(' '));
        if (rest.size() > 2 && rest[1] != ' ') {
            rest.erase(0, rest.find(' ') + 1);
        }
        if (rest.size() < 3 || rest[1] != ' ') {
            continue;
        }
        table[SourceOf(object, targetFolder)].insert(rest.substr(2));
    }
}

// Each object of the table with its symbols the patterns match.
std::map<std::string, std::set<std::string>> Matching(const ObjectImportTable& table,
                                                      const std::vector<std::string>& patterns) {
    std::map<std::string, std::set<std::string>> found;
    for (const auto& [object, symbols] : table) {
        for (const std::string& symbol : symbols) {
            for (const std::string& pattern : patterns) {
                if (SymbolMatches(symbol, pattern)) {
                    found[object].insert(symbol);
                }
            }
        }
    }
    return found;
}

}  // namespace

const ObjectImportTable& EngineObjectImports() {
    static const ObjectImportTable table = [] {
        ObjectImportTable read;
        for (const char* target : kTargetFolders) {
            const std::filesystem::path folder = std::filesystem::path(BinaryDir()) / "CMakeFiles" / target;
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder << " is not built";
            if (std::filesystem::is_directory(folder)) {
                ReadTarget(folder, read);
            }
        }
        EXPECT_GT(read.size(), 100u) << "the engine's objects were not found under " << BinaryDir();
        return read;
    }();
    return table;
}

std::map<std::string, std::set<std::string>> ObjectsDefining(const std::vector<std::string>& patterns) {
    static const ObjectImportTable table = [] {
        ObjectImportTable read;
        for (const char* target : {"brackenfold_engine.dir", "brackenfold.dir", "brackenfold_tests.dir"}) {
            ReadTarget(std::filesystem::path(BinaryDir()) / "CMakeFiles" / target, read, "--defined-only");
        }
        return read;
    }();
    return Matching(table, patterns);
}

bool SymbolMatches(const std::string& symbol, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*') {
        return symbol.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    return symbol == pattern || (symbol.size() > pattern.size() && symbol.compare(0, pattern.size(), pattern) == 0 &&
                                 symbol[pattern.size()] == '(');
}

std::map<std::string, std::set<std::string>> ObjectsImporting(const std::vector<std::string>& patterns) {
    return Matching(EngineObjectImports(), patterns);
}
