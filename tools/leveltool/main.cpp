// The level tool: writes level files from text descriptions, prints level
// files as descriptions, checks levels and finds their shortest solution
// with the engine's own rules.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "game/puzzle/LevelCheck.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelReview.h"
#include "game/puzzle/LevelSolver.h"

namespace {

// The process exits with 0 on success, with kFailed when a level cannot be loaded, passes no
// check, has no solution or cannot be written, and with kUsage for a malformed command line.
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// The usage text repeats these numbers in words, so a change here needs the same change there.
constexpr size_t kCarefulTries = 10000;
constexpr uint32_t kCarefulSeed = 1;

// The usage goes to standard error and the function returns kUsage, so main can return its result
// directly.
int Usage() {
    std::fputs(
        "usage:\n"
        "  leveltool write <description> <level.lvl>  check a text description and write its level file\n"
        "  leveltool print <level.lvl>                print a level file as a text description\n"
        "  leveltool check <level>                    check a level, search for a solution and measure it\n"
        "  leveltool solve <level>                    print the shortest solution, one key per roll\n"
        "A <level> is a level file when its name ends in \".lvl\", else a text description.\n"
        "The check measures how hard a level is by the states the search visits and by how\n"
        "often a careful random player wins: one who, at each rest, rolls one of the moves\n"
        "that do not fall, each as likely, in 10000 tries from seed 1. It warns of switches\n"
        "the solution does not need, and names the rolls before which it waits for doors.\n",
        stderr);
    return kUsage;
}

// This returns false when the file cannot be opened or reading fails. An empty file gives empty
// bytes and true.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be opened\n", path.c_str());
        return false;
    }
    // The iterators copy every byte unformatted, and binary mode keeps line endings as they are.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The check needs at least one character before ".lvl" and is case-sensitive, so "A.LVL" is read
// as a text description.
bool IsLevelFile(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".lvl") == 0; }

// Only the name's ending chooses the reader, so every command accepts both forms of a level.
bool LoadLevel(const std::string& path, LevelFileData& data) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        return false;
    }
    if (IsLevelFile(path)) {
        // The bytes move into the reader and are not used after this.
        CPFileReader reader(path, std::move(bytes));
        if (!ReadLevelFile(reader, data)) {
            std::fprintf(stderr, "%s: not a readable level file\n", path.c_str());
            return false;
        }
        return true;
    }
    LevelDescription description;
    std::string error;
    if (!ParseLevelDescription(std::string(bytes.begin(), bytes.end()), description, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // Both forms end up as the same LevelFileData, so the checks and the solver treat them alike.
    data = BuildLevelFile(description);
    return true;
}

// Prints the findings; true when none is an error.
bool ReportIssues(const std::string& path, const std::vector<LevelIssue>& issues) {
    for (const LevelIssue& issue : issues) {
        std::printf("%s: %s: %s\n", path.c_str(), issue.IsError ? "error" : "warning", issue.Text.c_str());
    }
    // Warnings are printed but do not fail the command; only an error does.
    return !HasErrors(issues);
}

std::string MoveList(const std::vector<LevelMove>& moves) {
    std::string text;
    for (const LevelMove move : moves) {
        // A space goes before every key except the first, so three moves give three keys separated
        // by two spaces.
        text += text.empty() ? "" : " ";
        text += LevelMoveKey(move);
    }
    return text;
}

int Write(const std::string& source, const std::string& target) {
    LevelFileData data;
    // The level is checked before it is written, so a level with errors is never written. When
    // loading fails, the short-circuit skips the checks.
    if (!LoadLevel(source, data) || !ReportIssues(source, CheckLevelRecords(data))) {
        return kFailed;
    }
    const std::vector<uint8_t> bytes = WriteLevelFile(data);
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    // A failure to create the folder is ignored here and shows up instead as the write's error
    // below.
    std::error_code ignored;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    std::string why;
    // When the write fails, the reason comes back in why.
    if (!ReplaceFileAtomically(target, bytes.data(), bytes.size(), why)) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", target.c_str(), why.c_str());
        return kFailed;
    }
    return 0;
}

int Print(const std::string& path) {
    LevelFileData data;
    if (!LoadLevel(path, data)) {
        return kFailed;
    }
    // The level is turned back into a description, so a description file given to print comes out
    // in the printed form of its level.
    std::fputs(PrintLevelDescription(DescribeLevelFile(data)).c_str(), stdout);
    return 0;
}

void ReportPlay(const std::string& path, const LevelFileData& data, const std::vector<LevelMove>& moves) {
    // For example, 2500 wins in 10000 tries prints as 25.00%.
    const size_t wins = CarefulRandomWins(data, kCarefulTries, kCarefulSeed);
    std::printf("%s: a careful random player wins %zu of %zu tries (%.2f%%)\n", path.c_str(), wins, kCarefulTries,
                100.0 * static_cast<double>(wins) / static_cast<double>(kCarefulTries));
    for (const IdleSwitch& idle : FindIdleSwitches(data, moves)) {
        std::printf("%s: warning: the switch \"%s\" at (%g, %g) changes nothing: as a plate, the same solution wins\n",
                    path.c_str(), idle.Text.c_str(), static_cast<double>(idle.X), static_cast<double>(idle.Y));
    }
    for (const size_t roll : RollsThatWaitForDoors(data, moves)) {
        // Rolls are numbered from 1, so roll - 1 indexes moves.
        std::printf("%s: the solution waits for the doors to settle before roll %zu (%s)\n", path.c_str(), roll,
                    LevelMoveKey(moves[roll - 1]));
    }
}

// Checks first; a level with errors is not searched.
int CheckAndSolve(const std::string& path, bool keysOnly) {
    LevelFileData data;
    if (!LoadLevel(path, data) || !ReportIssues(path, CheckLevelRecords(data))) {
        return kFailed;
    }
    const LevelSolution solution = LevelSolver().Solve(data);
    if (!solution.Solved) {
        std::printf("%s: error: %s after %zu states\n", path.c_str(),
                    solution.GaveUp ? "the search gave up" : "no solution", solution.StatesSeen);
        return kFailed;
    }
    // solve prints only the keys and skips the counts and the play report, so its output is the
    // bare move list.
    if (keysOnly) {
        std::printf("%s\n", MoveList(solution.Moves).c_str());
    } else {
        std::printf("%s: solvable in %zu rolls (%zu states): %s\n", path.c_str(), solution.Moves.size(),
                    solution.StatesSeen, MoveList(solution.Moves).c_str());
        ReportPlay(path, data, solution.Moves);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With the log's echo off, the console shows only the tool's own messages.
    GetLogStream()->SetEchoToStderr(false);
    // Dropping argv[0] leaves the command word at args[0].
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "write") {
        return Write(args[1], args[2]);
    }
    if (args.size() == 2 && args[0] == "print") {
        return Print(args[1]);
    }
    if (args.size() == 2 && args[0] == "check") {
        return CheckAndSolve(args[1], false);
    }
    if (args.size() == 2 && args[0] == "solve") {
        return CheckAndSolve(args[1], true);
    }
    // Any other command word or argument count, including none, gets the usage.
    return Usage();
}
