// Hostile data files in the game's own data folder, met as a player would
// meet them: the built game started as a child process over the shipped
// data. Each file either loads or is refused with one line naming it; the
// live memory the game counts stays within its ceiling, and at its peak the
// process holds no more than the game does without the file and what the
// file took of the counted live memory besides: memory the game holds but
// does not count shows. After a refusal the game gives back to the system
// what the refused load took.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/Budgets.h"
#include "packer/DeepArchive.h"
#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"
#include "support/WaveBytes.h"

namespace {

namespace fs = std::filesystem;

constexpr long kCeilingKilobytes = static_cast<long>(kMostLiveBytes >> 10);
// A sanitized build carries shadow memory, red zones round every block and
// a quarantine of freed blocks besides, which say nothing of the game's own
// peak, nor of what it gives back: its allocator keeps what the C library
// would trim.
#ifdef __SANITIZE_ADDRESS__
constexpr long kSanitizerKilobytes = 3L << 20;
#else
constexpr long kSanitizerKilobytes = 0;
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
        if (name == "meshes" || name == "scripts" || name == "interface" || name == "sounds") {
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

// Written by a child of its own: the archive's bytes would raise this
// process's peak, which a game started from it takes over as its own.
void WriteDeepArchive(uint32_t entries) {
    fs::remove("data/game1.dat");
    const pid_t writer = ::fork();
    if (writer == 0) {
        WriteBytes("data/game1.dat", DeepArchive(entries));
        std::_Exit(0);
    }
    ASSERT_EQ(WaitForChild(writer), 0);
}

// A wave of silence of as many bytes, added to the sound list.
void WriteHugeSound(uint32_t bytes) {
    wavebytes::WriteSilentWave("data/sounds/huge.wav", bytes);
    WriteData("sounds/sounds.dat", FileText(fs::path(SourceDir()) / "data/sounds/sounds.dat") + "huge;huge.wav;2d\n");
}

// The interface "huge": as many plain windows as given.
void WriteHugeInterface(int windows) {
    std::ofstream file("data/interface/huge1024.int", std::ios::binary);
    file << "none\nui.tga,512,512\nlight,off\n";
    for (int i = 0; i < windows; ++i) {
        file << "window\nw" << i << " 0,0,8,8,0,0,8,8\n";
    }
}

// How a started game ended: its status, its peak resident memory and the
// peak of the live memory it counted, which it logs as it ends.
struct GameEnd {
    int status = -1;
    long peakKilobytes = 0;
    long countedPeakKilobytes = 0;
};

constexpr const char* kCountedPeakLine = "Live memory at its peak: ";

// The counted peak of the log's line; 0 when the log has none.
long CountedPeakKilobytes(const std::string& log) {
    const size_t at = log.find(kCountedPeakLine);
    if (at == std::string::npos) {
        return 0;
    }
    return static_cast<long>(std::stoull(log.substr(at + std::char_traits<char>::length(kCountedPeakLine))) >> 10);
}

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
        end.countedPeakKilobytes = CountedPeakKilobytes(FileText("log.txt"));
    }
    return end;
}

constexpr const char* kLevelLoads =
    "if not InitLevel('level1') then error('level 1 did not load') end\nKillAllTasks()\nUpdate()\n";
constexpr const char* kLevelIsRefused =
    "if InitLevel('level1') then error('level 1 loaded') end\nKillAllTasks()\nUpdate()\n";
constexpr const char* kHugeInterfaceThenTheLevel =
    "CreateInterface('huge', 0)\n"
    "if not InitLevel('level1') then error('level 1 did not load') end\nKillAllTasks()\nUpdate()\n";

// The game's own peaks over the shipped data, loading level 1 as every case
// does or tries to: measured once a process, in a folder of its own.
const GameEnd& OwnEnd() {
    static const GameEnd end = [] {
        const ScratchFolder folder;
        LinkShippedData(kLevelLoads);
        const GameEnd own = RunGameToItsEnd();
        EXPECT_EQ(own.status, 0) << "the game without a hostile file";
        EXPECT_GT(own.countedPeakKilobytes, 0) << FileText("log.txt").substr(0, 4000);
        return own;
    }();
    return end;
}

// What a run takes differently from another over the same data: the
// driver's and the sound library's threads, and the frames drawn meanwhile.
constexpr long kRunToRunKilobytes = 8 << 10;

// What the heap holds besides the bytes the live memory counts of its
// blocks: a word in front of each block, so a case's blocks of some tens of
// bytes on average cost it a fraction of the ceiling more.
constexpr long HeapOverheadKilobytes(long blockBytes) { return kCeilingKilobytes * 8 / blockBytes; }

struct HostileCase {
    const char* name;
    std::function<void()> write;
    const char* probe;
    const char* line;  // the refusal, or null for a file that loads
    // The heap's own overhead for the case's blocks.
    long marginKilobytes;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Flip books and frame effects are tables of half a megabyte, and a sound's
// samples one buffer; a deep archive's entry is two blocks of some three
// hundred bytes on average (a node and its long path); a window of the huge
// interface is some blocks of sixty-odd bytes on average (its lines, the
// window, its table entries).
constexpr long kLargeBlocks = HeapOverheadKilobytes(512 << 10);
constexpr long kArchiveBlocks = HeapOverheadKilobytes(300);
constexpr long kWindowBlocks = HeapOverheadKilobytes(64);

const HostileCase kHostileCases[] = {
    {"TwoThousandFlipBooks", [] { WriteFlipBooks(2000); }, kLevelLoads,
     "Particles Data\\particles.dat is refused: building data\\particles.dat would take more than", kLargeBlocks},
    {"ThirteenThousandFlipBooks", [] { WriteFlipBooks(13000); }, kLevelLoads,
     "Particles Data\\particles.dat is refused: building data\\particles.dat would take more than", kLargeBlocks},
    {"AThousandFrameEffectsOnTheBlock", [] { WriteBlockEffects(1000); }, kLevelIsRefused,
     "Level Data\\Levels\\level1.lvl is refused: building Data\\Meshes\\cuboid_small1.rdf would take more than",
     kLargeBlocks},
    {"EightThousandFrameEffectsOnTheBlock", [] { WriteBlockEffects(8000); }, kLevelIsRefused,
     "Level Data\\Levels\\level1.lvl is refused: building Data\\Meshes\\cuboid_small1.rdf would take more than",
     kLargeBlocks},
    {"AnArchiveOfAMillionDeepEntries", [] { WriteDeepArchive(1000000); }, kLevelLoads,
     "Archive Data\\game1.dat is refused: it would take more than", kArchiveBlocks},
    {"AnArchiveOfFourMillionDeepEntries", [] { WriteDeepArchive(4000000); }, kLevelLoads,
     "Archive Data\\game1.dat is refused: it would take more than", kArchiveBlocks},
    {"AnInterfaceOfAMillionWindows", [] { WriteHugeInterface(1000000); }, kHugeInterfaceThenTheLevel,
     "Interface huge is refused in Interfaces: it would take more than", kWindowBlocks},
    // A sound holds its samples three times: the file's bytes, the game's
    // buffer and the sound library's copy; the larger fits the ceiling only
    // without the library's.
    {"ASoundOfAHundredAndTwentyEightMegabytes", [] { WriteHugeSound(128 << 20); }, kLevelLoads, nullptr,
     kLargeBlocks},
    {"ASoundOfAHundredAndNinetyTwoMegabytes", [] { WriteHugeSound(192 << 20); }, kLevelLoads,
     "Sound Data\\Sounds\\huge.wav is refused", kLargeBlocks},
};

class HostileDataGameTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataGameTest, LoadsOrIsRefusedByNameWithinTheCeilingAndWhatItCountsOfTheFile) {
    const GameEnd& own = OwnEnd();
    const ScratchFolder folder;
    LinkShippedData(GetParam().probe);
    GetParam().write();

    const GameEnd end = RunGameToItsEnd();

    const std::string log = FileText("log.txt");
    EXPECT_EQ(end.status, 0) << log.substr(0, 4000);
    EXPECT_GT(end.countedPeakKilobytes, 0) << log.substr(0, 4000);
    EXPECT_LE(end.countedPeakKilobytes, kCeilingKilobytes);
    const long mostPeak = own.peakKilobytes + (end.countedPeakKilobytes - own.countedPeakKilobytes) +
                          GetParam().marginKilobytes + kRunToRunKilobytes + kSanitizerKilobytes;
    EXPECT_LT(end.peakKilobytes, mostPeak) << "the game's own peak is " << own.peakKilobytes << " kB, counting "
                                           << own.countedPeakKilobytes << " kB; this run counted "
                                           << end.countedPeakKilobytes << " kB";
    if (GetParam().line != nullptr) {
        EXPECT_NE(log.find(GetParam().line), std::string::npos) << log.substr(0, 4000);
    } else {
        EXPECT_EQ(log.find("is refused"), std::string::npos) << log.substr(0, 4000);
    }
    EXPECT_EQ(log.find("not enough memory"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDataGameTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Makes the interface "huge" (an empty one without its file), leaves the
// file "loaded" and keeps the game running until the test leaves "go".
constexpr const char* kWaitingProbe = R"(
local function seen(name)
  local file = io.open(name, "r")
  if file then file:close() end
  return file ~= nil
end
CreateInterface('huge', 0)
io.open("loaded", "w"):close()
while not seen("go") do
  Update()
end
KillAllTasks()
Update()
)";

// The resident memory of a running process, in kilobytes; 0 when unread.
long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

struct Residence {
    int status = -1;
    long kilobytes = 0;
};

// Starts the game on the waiting probe and reads its resident memory once
// the probe's loads are done, with the game still running; then lets it end.
Residence ResidentAfterTheLoads() {
    Residence residence;
    const pid_t pid = StartGame();
    if (pid <= 0 || !WaitForGameToLeave(pid, "loaded")) {
        return residence;
    }
    residence.kilobytes = ResidentKilobytes(pid);
    WriteBytes("go", {});
    residence.status = WaitForGame(pid);
    return residence;
}

// The game's own resident memory there without a hostile file: measured
// once a process, in a folder of its own.
long OwnResidentKilobytes() {
    static const long resident = [] {
        const ScratchFolder folder;
        LinkShippedData(kWaitingProbe);
        const Residence residence = ResidentAfterTheLoads();
        EXPECT_EQ(residence.status, 0) << "the game without a hostile file";
        return residence.kilobytes;
    }();
    return resident;
}

// What the heap may keep split in pages that still hold a block after it
// gave back every whole free page.
constexpr long kResidentSlackKilobytes = 32 << 10;

struct RefusedCase {
    const char* name;
    std::function<void()> write;
    const char* line;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase kRefusedCases[] = {
    {"AnInterfaceOfAMillionWindows", [] { WriteHugeInterface(1000000); },
     "Interface huge is refused in Interfaces: it would take more than"},
    {"AnArchiveOfAMillionDeepEntries", [] { WriteDeepArchive(1000000); },
     "Archive Data\\game1.dat is refused: it would take more than"},
};

class RefusedLoadGameTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLoadGameTest, TheGameGivesBackWhatTheRefusedLoadTook) {
    const long own = OwnResidentKilobytes();
    const ScratchFolder folder;
    LinkShippedData(kWaitingProbe);
    GetParam().write();

    const Residence residence = ResidentAfterTheLoads();

    const std::string log = FileText("log.txt");
    EXPECT_EQ(residence.status, 0) << log.substr(0, 4000);
    EXPECT_NE(log.find(GetParam().line), std::string::npos) << log.substr(0, 4000);
    EXPECT_GT(residence.kilobytes, 0);
    EXPECT_LT(residence.kilobytes, own + kResidentSlackKilobytes + kSanitizerKilobytes)
        << "the game's own is " << own << " kB";
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedLoadGameTest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
