// The game started as a player starts it, its files naming pictures of the
// largest size, 8192 x 8192, each an 8 KB PNG: every texture alive counts
// against one texel ceiling, so each picture past it is refused with a line
// naming it and the whole process stays under a gigabyte.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfxx/PictureFiles.h"
#include "support/ChildWait.h"
#include "support/GameRun.h"
#include "support/LoadRoom.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

// The most the process may hold, in the kilobytes ru_maxrss counts. A
// sanitized build takes its large buffers from the heap, where its shadow
// memory and its quarantine of freed blocks come besides, which say
// nothing of the game's own peak.
#ifdef __SANITIZE_ADDRESS__
constexpr long kMostPeakKilobytes = 4000L * 1024;
#else
constexpr long kMostPeakKilobytes = 1000L * 1024;
#endif

// The pictures the start loads, each named by a part of its own: the
// loading screen's two, the noise, the two fonts, a particle's and the
// menu's interfaces.
const std::vector<std::string> kStartPictures = {"back2_.jpg", "load.tga", "noise.png", "main.tga",
                                                 "title.tga",  "glow.tga", "ui.tga",    "backdrop.tga"};

std::string FileText(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The refusals the log holds, each a line naming its picture.
std::vector<std::string> Refusals() {
    std::vector<std::string> lines;
    const std::string log = FileText("log.txt");
    for (size_t start = 0; start < log.size();) {
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        if (line.find(kTexelRefusal) != std::string::npos) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

// The pictures of the names that refusal lines name.
std::set<std::string> RefusedOf(const std::vector<std::string>& names) {
    std::set<std::string> refused;
    for (const std::string& line : Refusals()) {
        for (const std::string& name : names) {
            if (line.find("\\" + name + " needs ") != std::string::npos ||
                line.find("/" + name + " needs ") != std::string::npos) {
                refused.insert(name);
            }
        }
    }
    return refused;
}

// How a started game ended and the most memory it held.
struct GameEnd {
    int status = -1;  // 128 + the signal that ended it; -1 when it hung and was killed
    long peakKilobytes = 0;
};

// Waits for the watched game to end; one judged hung is killed.
GameEnd WaitForEnd(ChildWatch& watch) {
    GameEnd end;
    int status = 0;
    rusage usage{};
    while (!watch.Changed(status, &usage)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!watch.Hung() && !watch.Lost()) {
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        end.peakKilobytes = usage.ru_maxrss;
    }
    return end;
}

// Waits until the log holds the refusals, while the game plays; false when
// it ended or hung first (and has been waited for then).
bool WaitForRefusals(ChildWatch& watch, size_t count) {
    int status = 0;
    while (Refusals().size() < count) {
        if (watch.Changed(status)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The game's own data, seen through links, with the named textures
// written as the picture instead.
void LinkGameDataReplacing(const std::vector<std::string>& textures, const std::vector<uint8_t>& picture) {
    const fs::path source = fs::path(SourceDir()) / "data";
    fs::create_directories("data/textures");
    for (const auto& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        const bool archive = name.rfind("game", 0) == 0 && entry.path().extension() == ".dat";
        if (name != "textures" && name != "saves" && name != "scores.dat" && !archive) {
            fs::create_symlink(entry.path(), fs::path("data") / name);
        }
    }
    for (const auto& entry : fs::directory_iterator(source / "textures")) {
        const std::string name = entry.path().filename().string();
        if (std::find(textures.begin(), textures.end(), name) == textures.end()) {
            fs::create_symlink(entry.path(), fs::path("data/textures") / name);
        }
    }
    for (const std::string& name : textures) {
        WriteBytes(fs::path("data/textures") / name, picture);
    }
    WriteBytes("actions.cfg", ReadBytes(fs::path(SourceDir()) / "actions.cfg"));
    WriteBytes("config.cfg", Bytes("screenWidth = 800\r\nscreenHeight = 600\r\n"));
}

// The start's loads each name a picture of their own: the first fits the
// ceiling, every later one is refused by name, and the menu plays on until
// the player ends the game.
TEST(TextureCeilingGameTest, TheStartsPicturesOfTheLargestSizeFitOneAtATime) {
    const ScratchFolder folder;
    LinkGameDataReplacing(kStartPictures, picturefiles::BlackSquarePng(8192));
    const pid_t game = StartGame();
    ChildWatch watch(game);

    ASSERT_TRUE(WaitForRefusals(watch, kStartPictures.size() - 1)) << FileText("game.out");
    kill(game, SIGTERM);
    const GameEnd end = WaitForEnd(watch);

    EXPECT_EQ(end.status, 0) << FileText("game.out");
    EXPECT_LT(end.peakKilobytes, kMostPeakKilobytes);
    EXPECT_EQ(Refusals().size(), kStartPictures.size() - 1) << FileText("log.txt");
    EXPECT_EQ(RefusedOf(kStartPictures).size(), kStartPictures.size() - 1) << FileText("log.txt");
}

// Interfaces made one a pass, each cut from a picture of its own: pictures
// of 4096 and 1024 first, then of 8192, the first of which all but fills
// the ceiling, which the largest picture is made to fill last; each later
// one is refused by name.
TEST(TextureCeilingGameTest, InterfacesMadeOneAPassFillTheCeilingAndThenAreRefused) {
    const std::vector<uint32_t> sides = {4096, 1024, 8192, 8192, 8192, 8192};
    constexpr size_t kMade = 3;
    const ScratchFolder folder;
    for (const char* file : {"effects/error.fx", "effects/simple.fx", "effects/interface.fx", "textures/error.tga"}) {
        WriteBytes(std::string("data/") + file, ReadBytes(fs::path(SourceDir()) / "data" / file));
    }
    WriteBytes("Actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
    std::vector<std::string> pictures;
    for (size_t i = 0; i < sides.size(); ++i) {
        const std::string name = "ui" + std::to_string(i + 1);
        pictures.push_back(name + ".png");
        WriteBytes("data/textures/" + pictures.back(), picturefiles::BlackSquarePng(sides[i]));
        WriteBytes("data/interface/" + name + "1024.int", Bytes("none\n" + name + ".png,64,64\nlight,off\n"));
    }
    WriteBytes("data/scripts/main.lua", Bytes("for i = 1, " + std::to_string(sides.size()) +
                                              " do\n  CreateInterface('ui' .. i, 0)\n  Update()\nend\n"
                                              "KillAllTasks()\nUpdate()\n"));

    ChildWatch watch(StartGame());
    const GameEnd end = WaitForEnd(watch);

    EXPECT_EQ(end.status, 0) << FileText("game.out");
    EXPECT_LT(end.peakKilobytes, kMostPeakKilobytes);
    EXPECT_EQ(Refusals().size(), sides.size() - kMade) << FileText("log.txt");
    EXPECT_EQ(RefusedOf(pictures), std::set<std::string>(pictures.begin() + kMade, pictures.end()))
        << FileText("log.txt");
}

}  // namespace
