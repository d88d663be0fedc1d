// Hostile data files in the game's own data folder, met as a player would
// meet them: the built game started as a child process over the shipped
// data, its main script loading level 1. Each file either loads or is
// refused with one line naming it, and the whole process stays under a
// gigabyte at its peak.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "packer/DeepArchive.h"
#include "support/GameRun.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

// A gigabyte; a sanitized build carries shadow memory and a quarantine of
// freed blocks besides, which say nothing of the game's own peak.
#ifdef __SANITIZE_ADDRESS__
constexpr long kMostPeakKilobytes = 4 << 20;
#else
constexpr long kMostPeakKilobytes = 1 << 20;
#endif

std::string FileText(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The shipped data linked entry by entry, with the folders a case writes
// into made real; the main script is the probe.
void LinkShippedData(const std::string& probe) {
    const fs::path shipped = fs::path(SourceDir()) / "data";
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
        const std::string name = entry.path().filename().string();
        if (name == "meshes" || name == "scripts") {
            fs::create_directories("data/" + name);
            for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) {
                fs::create_symlink(file.path(), "data/" + name + "/" + file.path().filename().string());
            }
        } else {
            fs::create_directories("data");
            fs::create_symlink(entry.path(), "data/" + name);
        }
    }
    fs::copy_file(fs::path(SourceDir()) / "actions.cfg", "actions.cfg");
    fs::remove("data/scripts/main.lua");
    WriteBytes("data/scripts/main.lua", Bytes(probe));
}

// Replaces a linked shipped file, or adds one.
void WriteData(const std::string& relative, const std::string& text) {
    fs::remove("data/" + relative);
    WriteBytes("data/" + relative, Bytes(text));
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Flip-book definitions of 256 x 256 cells, each a table of half a megabyte.
void WriteFlipBooks(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "fb" + std::to_string(i) + " glow.tga particle.fx 256 256 1 0 50 1:1:1:1:0.5\n";
    }
    WriteData("particles.dat", text);
}

// The block's model with as many frame effects of 256 x 256 cells.
void WriteBlockEffects(int count) {
    WriteData("meshes/cuboid_small1.rdf",
              "mesh = cuboid_small1.msh\n[block]\neffectfile = simple.fx\ntexturefile1 = block.tga\ntype = 51\n"
              "vertexeffect = anim 256,256,1" +
                  Repeated(";anim 256,256,1", count - 1) + "\n");
}

void WriteDeepArchive(uint32_t entries) {
    fs::remove("data/game1.dat");
    WriteBytes("data/game1.dat", DeepArchive(entries));
}

// How a started game ended: its status and its peak resident memory.
struct GameEnd {
    int status = -1;
    long peakKilobytes = 0;
};

GameEnd RunGameToItsEnd() {
    const pid_t pid = StartGame();
    GameEnd end;
    if (pid <= 0) {
        return end;
    }
    ChildWatch watch(pid);
    int status = 0;
    rusage usage{};
    while (!watch.Changed(status, &usage)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!watch.Hung()) {
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        end.peakKilobytes = usage.ru_maxrss;
    }
    return end;
}

constexpr const char* kLevelLoads =
    "if not InitLevel('level1') then error('level 1 did not load') end\nKillAllTasks()\nUpdate()\n";
constexpr const char* kLevelIsRefused =
    "if InitLevel('level1') then error('level 1 loaded') end\nKillAllTasks()\nUpdate()\n";

struct HostileCase {
    const char* name;
    std::function<void()> write;
    const char* probe;
    const char* line;  // the refusal, or null for a file that loads
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase kHostileCases[] = {
    {"TwoThousandFlipBooks", [] { WriteFlipBooks(2000); }, kLevelLoads,
     "Particles Data\\particles.dat is refused: building data\\particles.dat would take more than"},
    {"ThirteenThousandFlipBooks", [] { WriteFlipBooks(13000); }, kLevelLoads,
     "Particles Data\\particles.dat is refused: building data\\particles.dat would take more than"},
    {"AThousandFrameEffectsOnTheBlock", [] { WriteBlockEffects(1000); }, kLevelIsRefused,
     "Level Data\\Levels\\level1.lvl is refused: building Data\\Meshes\\cuboid_small1.rdf would take more than"},
    {"EightThousandFrameEffectsOnTheBlock", [] { WriteBlockEffects(8000); }, kLevelIsRefused,
     "Level Data\\Levels\\level1.lvl is refused: building Data\\Meshes\\cuboid_small1.rdf would take more than"},
    {"AnArchiveOfAMillionDeepEntries", [] { WriteDeepArchive(1000000); }, kLevelLoads,
     "Archive Data\\game1.dat is refused: it would take more than"},
    {"AnArchiveOfFourMillionDeepEntries", [] { WriteDeepArchive(4000000); }, kLevelLoads,
     "Archive Data\\game1.dat is refused: it would take more than"},
};

class HostileDataGameTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataGameTest, LoadsOrIsRefusedByNameWithTheProcessUnderAGigabyte) {
    const ScratchFolder folder;
    LinkShippedData(GetParam().probe);
    GetParam().write();

    const GameEnd end = RunGameToItsEnd();

    const std::string log = FileText("log.txt");
    EXPECT_EQ(end.status, 0) << log.substr(0, 4000);
    EXPECT_LT(end.peakKilobytes, kMostPeakKilobytes);
    if (GetParam().line != nullptr) {
        EXPECT_NE(log.find(GetParam().line), std::string::npos) << log.substr(0, 4000);
    }
    EXPECT_EQ(log.find("not enough memory"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDataGameTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
