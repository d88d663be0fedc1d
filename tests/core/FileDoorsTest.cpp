// Every file the game opens by name goes through one of two doors: the read
// door (ReadDoor) and the write door (the atomic writer). A new way of
// opening a file anywhere else in src/ fails here, so it cannot wait on a
// pipe, read a device without end or read a huge file whole unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/SourcePaths.h"

namespace {

// A way of opening a file: a word every use of it holds, and the pattern
// that finds it in a line of source.
struct OpeningCall {
    const char* name;
    const char* word;
    std::regex pattern;
};

const std::vector<OpeningCall>& OpeningCalls() {
    static const std::vector<OpeningCall> calls = {
        {"fopen", "fopen", std::regex(R"(\bfopen(64)?\s*\()")},
        {"freopen", "freopen", std::regex(R"(\bfreopen(64)?\s*\()")},
        {"fdopen", "fdopen", std::regex(R"(\bfdopen\s*\()")},
        {"a file stream", "stream", std::regex(R"(\b(basic_)?[io]?fstream\b)")},
        {"a file buffer", "filebuf", std::regex(R"(\b(basic_)?filebuf\b)")},
        {"open", "open", std::regex(R"((^|[^\w.>:])(::)?open(64)?\s*\()")},
        {"openat", "openat", std::regex(R"(\bopenat(2|64)?\s*\()")},
        {"creat", "creat", std::regex(R"(\bcreat(64)?\s*\()")},
        {"opendir", "opendir", std::regex(R"(\bopendir\s*\()")},
        {"dlopen", "dlopen", std::regex(R"(\bdlopen\s*\()")},
        {"copy_file", "copy_file", std::regex(R"(\bcopy_file\s*\()")},
        {"sf_open", "sf_", std::regex(R"(\bsf_(wchar_)?open\s*\()")},
        {"avformat_open_input", "avformat_open_input", std::regex(R"(\bavformat_open_input\s*\()")},
        {"avio_open", "avio_open", std::regex(R"(\bavio_open2?\s*\()")},
        {"SDL_RWFromFile", "SDL_RWFromFile", std::regex(R"(\bSDL_RWFromFile\s*\()")},
        {"a Lua file load", "luaL_", std::regex(R"(\bluaL_(loadfile|dofile)\s*\()")},
        {"an XML file load", "File", std::regex(R"([.>](LoadFile|SaveFile)\s*\()")},
    };
    return calls;
}

// The files allowed a way of opening, and why.
const std::map<std::pair<std::string, std::string>, const char*> kAllowed = {
    {{"src/core/ReadDoor.cpp", "open"}, "the read door"},
    {{"src/core/AtomicFile.cpp", "open"},
     "the write door: its own new temporary file (O_EXCL) and the folder it syncs (O_DIRECTORY)"},
    {{"src/core/PLog.cpp", "open"}, "the log, the one file written in place, opened only when it is a plain file"},
    {{"src/core/GameFolderLock.cpp", "open"},
     "the folder's lock: never read or written, opened without waiting and held only when a plain file"},
    {{"src/core/PathResolver.cpp", "opendir"}, "lists a folder; opening a folder never waits"},
    {{"src/core/PFileFinder.cpp", "opendir"}, "lists a folder; opening a folder never waits"},
    {{"src/platform/video/MediaStream.cpp", "avformat_open_input"},
     "opens the plain file the read door holds, through /proc/self/fd"},
    {{"src/platform/video/FfmpegLibrary.cpp", "dlopen"}, "loads the system's FFmpeg libraries, no game file"},
};

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(FileDoors, NoFileIsOpenedOutsideTheReadAndWriteDoors) {
    const std::filesystem::path root = SourceDir();
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        const std::vector<std::string> lines = Lines(entry.path());
        for (size_t number = 0; number < lines.size(); ++number) {
            for (const OpeningCall& call : OpeningCalls()) {
                if (lines[number].find(call.word) == std::string::npos ||
                    !std::regex_search(lines[number], call.pattern)) {
                    continue;
                }
                used.insert({file, call.name});
                EXPECT_TRUE(kAllowed.count({file, call.name}) != 0)
                    << file << ":" << number + 1 << ": " << call.name << " outside the read and write doors:\n"
                    << lines[number];
            }
        }
    }
    // An allowance nothing uses any more is one too many.
    for (const auto& [place, why] : kAllowed) {
        EXPECT_TRUE(used.count(place) != 0) << place.first << " no longer uses " << place.second << " (" << why << ")";
    }
}
