/*
 * Builds tables from source paths to the symbols their objects import or define by running nm over
 * the build tree's target folders. It counts an object's references by running objdump -r on it.
 * The engine and test import tables, and the combined definition table, are each read once into
 * function statics. SymbolMatches decides every pattern match: a trailing star matches a prefix,
 * and otherwise a name matches exactly or followed by its argument list.
 */
#include "support/ObjectImports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/SourcePaths.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// The object folders of the build's targets that hold the game's own code,
// and the test program's.
const std::vector<std::string> kEngineTargets = {"brackenfold_engine.dir", "brackenfold.dir"};
const std::vector<std::string> kTestTargets = {"brackenfold_tests.dir"};

fs::path TargetFolder(const std::string& target) { return fs::path(BinaryDir()) / "CMakeFiles" / target; }

// "src/core/ReadDoor.cpp" for ".../brackenfold_engine.dir/src/core/ReadDoor.cpp.o".
std::string SourceOf(const fs::path& object, const fs::path& targetFolder) {
    std::string name = object.lexically_relative(targetFolder).generic_string();
    // Drops the two characters of the trailing ".o".
    return name.substr(0, name.size() - 2);
}

// One nm over a target's objects: lines "object: U symbol", or with
// definitions ("--defined-only") "object:ADDRESS T symbol". An object
// whose source is gone is left over from an older build.
void ReadTarget(const fs::path& targetFolder, ObjectImportTable& table, const char* which) {
    std::vector<std::string> args = {"-A", "-C", which};
    for (const auto& entry : fs::recursive_directory_iterator(targetFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".o" &&
            fs::exists(fs::path(SourceDir()) / SourceOf(entry.path(), targetFolder))) {
            args.push_back(entry.path().string());
            // Each kept object gets an entry even before nm runs, so an object importing nothing
            // still appears.
            table[SourceOf(entry.path(), targetFolder)];
        }
    }
    std::istringstream lines(ProgramOutput("nm", args));
    for (std::string line; std::getline(lines, line);) {
        // Lines with no ".o:" name no object and are skipped. The object is the text through ".o".
        const size_t cut = line.find(".o:");
        if (cut == std::string::npos) {
            continue;
        }
        const std::string object = line.substr(0, cut + 2);
        std::string rest = line.substr(cut + 3);
        rest.erase(0, rest.find_first_not_of(' '));
        // A defined symbol's line carries an address before its type, as in "0000000000000040 T
        // f()", which is cut to "T f()". An undefined line is already "U f()".
        if (rest.size() > 2 && rest[1] != ' ') {
            rest.erase(0, rest.find(' ') + 1);
        }
        // What is left must be a type letter, a space and a name, and only the name is kept.
        if (rest.size() < 3 || rest[1] != ' ') {
            continue;
        }
        table[SourceOf(object, targetFolder)].insert(rest.substr(2));
    }
}

ObjectImportTable ReadTargets(const std::vector<std::string>& targets, const char* which = "-u") {
    ObjectImportTable read;
    for (const std::string& target : targets) {
        const fs::path folder = TargetFolder(target);
        EXPECT_TRUE(fs::is_directory(folder)) << folder << " is not built";
        if (fs::is_directory(folder)) {
            ReadTarget(folder, read, which);
        }
    }
    // So few objects means the build tree was not found, and the test fails rather than checking
    // an empty table.
    EXPECT_GT(read.size(), 100u) << "the objects were not found under " << BinaryDir();
    return read;
}

// The object file built from the source, in whichever target holds it.
fs::path ObjectFileOf(const std::string& source) {
    // Engine targets are searched before test targets, and the first object that exists wins.
    for (const std::vector<std::string>* targets : {&kEngineTargets, &kTestTargets}) {
        for (const std::string& target : *targets) {
            const fs::path object = TargetFolder(target) / (source + ".o");
            if (fs::exists(object)) {
                return object;
            }
        }
    }
    ADD_FAILURE() << "no object is built from " << source;
    return {};
}

bool MatchesAny(const std::string& symbol, const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        if (SymbolMatches(symbol, pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const ObjectImportTable& EngineObjectImports() {
    // Read on first use only; later calls return the same table.
    static const ObjectImportTable table = ReadTargets(kEngineTargets);
    return table;
}

const ObjectImportTable& TestObjectImports() {
    static const ObjectImportTable table = ReadTargets(kTestTargets);
    return table;
}

ObjectImportTable ObjectsUnder(const ObjectImportTable& table, const std::string& folder) {
    ObjectImportTable under;
    for (const auto& [object, symbols] : table) {
        // Prefix test on the source path: folder "src/core/" keeps "src/core/ReadDoor.cpp".
        if (object.rfind(folder, 0) == 0) {
            under.emplace(object, symbols);
        }
    }
    return under;
}

bool SymbolMatches(const std::string& symbol, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*') {
        // The star itself is not compared, so "fopen*" matches "fopen64".
        return symbol.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    // Demangled names carry their arguments, so "open" matches "open" and "open(char const*, int,
    // ...)" but not "openat".
    return symbol == pattern || (symbol.size() > pattern.size() && symbol.compare(0, pattern.size(), pattern) == 0 &&
                                 symbol[pattern.size()] == '(');
}

std::map<std::string, std::set<std::string>> ObjectsImporting(const std::vector<std::string>& patterns,
                                                              const ObjectImportTable& table) {
    std::map<std::string, std::set<std::string>> found;
    for (const auto& [object, symbols] : table) {
        for (const std::string& symbol : symbols) {
            if (MatchesAny(symbol, patterns)) {
                found[object].insert(symbol);
            }
        }
    }
    return found;
}

std::map<std::string, std::set<std::string>> ObjectsDefining(const std::vector<std::string>& patterns) {
    // ObjectsImporting only filters by pattern, so it serves this definition table just as well.
    static const ObjectImportTable table = [] {
        std::vector<std::string> targets = kEngineTargets;
        targets.insert(targets.end(), kTestTargets.begin(), kTestTargets.end());
        return ReadTargets(targets, "--defined-only");
    }();
    return ObjectsImporting(patterns, table);
}

int SymbolReferences(const std::string& object, const std::vector<std::string>& patterns) {
    const fs::path file = ObjectFileOf(object);
    // ObjectFileOf has already failed the test here.
    if (file.empty()) {
        return 0;
    }
    // "RELOCATION RECORDS FOR [section]:", then "offset type symbol+addend".
    const std::regex record(R"(^[0-9a-f]+ +\S+ +(.*?)([+-]0x[0-9a-f]+)?$)");
    std::istringstream lines(ProgramOutput("objdump", {"-r", "-C", file.string()}));
    bool counted = false;
    int references = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.rfind("RELOCATION RECORDS FOR [", 0) == 0) {
            // 24 is the length of "RELOCATION RECORDS FOR [", leaving the section name between the
            // brackets.
            const std::string section = line.substr(24, line.find(']') - 24);
            // Debug and unwind sections also refer to functions, but not from code, so their
            // records are not counted.
            counted = section.rfind(".debug", 0) != 0 && section != ".eh_frame";
        } else if (counted && std::regex_match(line, match, record) && MatchesAny(match[1].str(), patterns)) {
            ++references;
        }
    }
    return references;
}
