// Each task the game starts, made unable to begin as a player's folder or
// machine can make it, in the built program: the game either plays on
// without it and says so, or says why it cannot start and ends with a
// failure; either way on standard error and in the log. So is a start that
// runs out of memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"
#include "support/WaveBytes.h"

namespace {

namespace fs = std::filesystem;

// The bindings the game has when its data gives them, and when it does not.
constexpr const char* kGameBindings = "menu;menu;Esc;false\r\nrestart;restart;R;false\r\n";

struct TaskFailureCase {
    const char* name;
    void (*prepare)();
    std::vector<std::string> environment;
    int status;
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const TaskFailureCase& c) { return out << c.name; }

class TaskFailureTest : public ::testing::TestWithParam<TaskFailureCase> {
protected:
    // Every task has what it begins with; the game ends at once.
    void SetUp() override {
        WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga", "actions.cfg", "particles.dat",
                       "spots.dat", "particlesystems.dat", "flames.dat", "weapons.dat"});
        WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    }

    ScratchFolder folder_;
};

// A game that plays gives the player keys for every action of its menus,
// and no game leaves its lock file.
TEST_P(TaskFailureTest, IsToldAndTheGamePlaysOnOrEndsWithAFailure) {
    GetParam().prepare();

    EXPECT_EQ(WaitForGame(StartGame(GetParam().environment)), GetParam().status) << TextOf("game.out");

    EXPECT_NE(TextOf("game.out").find(GetParam().told), std::string::npos) << TextOf("game.out");
    EXPECT_NE(TextOf("log.txt").find(GetParam().told), std::string::npos) << TextOf("log.txt");
    EXPECT_EQ(TextOf("actions.cfg"), GetParam().status == 0 ? kGameBindings : "");
    EXPECT_FALSE(fs::exists("brackenfold.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, TaskFailureTest,
    ::testing::Values(
        TaskFailureCase{"RendererOnAnOpenGLTooOld", [] {}, {"MESA_GL_VERSION_OVERRIDE=3.1"}, 1,
                        "Brackenfold cannot start: The graphics device cannot be made: OpenGL 4.5 needed, 3.1 found."},
        TaskFailureCase{"InputWithoutTheGamesBindings", [] { fs::remove("data/actions.cfg"); }, {}, 0,
                        "Cannot read Data\\Actions.cfg: no default bindings; the game's own are used"},
        TaskFailureCase{"InputWithTheGamesBindingsEmpty", [] { WriteBytes("data/actions.cfg", {}); }, {}, 0,
                        "Cannot read Data\\Actions.cfg: no default bindings; the game's own are used"},
        TaskFailureCase{"ParticlesWithoutTheirFile", [] { fs::remove("data/particles.dat"); }, {}, 0,
                        "Particle file \"data\\particles.dat\" could not be loaded; particles stay off"},
        TaskFailureCase{"WeaponsWithoutTheirTable", [] { fs::remove("data/weapons.dat"); }, {}, 0,
                        "Cannot load weapons \"Data\\weapons.dat\"; the game plays without weapons"}),
    [](const ::testing::TestParamInfo<TaskFailureCase>& info) { return std::string(info.param.name); });

// The start with the least of the game's data and three files it takes
// tens of megabytes for: a sound of the sound list before the graphics
// device, the loading screen's picture after it and a font's picture last.
// Limits from 240 MB up to some 600 MB are met in one of those, in bands
// 60 to 100 MB wide, or where the GL driver makes its device; a limit met
// inside the driver ends the process there, which is the driver's to mend.
// Each limit below sits in the middle of a band, far from the driver's.
// Mesa draws on the calling thread alone, the C library keeps one heap and
// thread stacks take 8 MB, so the process takes the same room on any
// machine of the same system.
struct MemoryLimitCase {
    const char* name;
    uint64_t megabytes;
    int status;
    // Where the player is told why; null for a game that starts.
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const MemoryLimitCase& c) { return out << c.name; }

constexpr const char* kNoMoreMemory = "Brackenfold cannot start: The system gives the game no more memory";

// A file of the header's bytes, then zeros up to its whole size.
void WriteLargeFile(const std::string& path, const std::string& header, uint64_t bytes) {
    WriteBytes(path, Bytes(header));
    fs::resize_file(path, bytes);
}

// Mono 16-bit samples at 22050 a second.
void WriteLargeSound(const std::string& path, uint32_t dataBytes) {
    const std::string head = "WAVE" + wavebytes::Fmt(1, 16, 22050) + "data";
    std::string header = "RIFF";
    wavebytes::PutWord(header, static_cast<uint32_t>(head.size() + 4 + dataBytes));
    header += head;
    wavebytes::PutWord(header, dataBytes);
    WriteLargeFile(path, header, header.size() + dataBytes);
}

// An uncompressed 32-bit TGA picture, top row first.
void WriteLargePicture(const std::string& path, uint16_t width, uint16_t height) {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = 32;
    header[17] = 0x28;
    WriteLargeFile(path, header, header.size() + uint64_t{width} * height * 4);
}

class MemoryLimitTest : public ::testing::TestWithParam<MemoryLimitCase> {
protected:
    void SetUp() override {
        WriteGameData({"textures/error.tga", "textures/glow.tga", "actions.cfg", "particles.dat", "spots.dat",
                       "particlesystems.dat", "flames.dat", "weapons.dat", "fonts/small.fnt"});
        fs::create_directories("data/effects");
        for (const fs::directory_entry& effect : fs::directory_iterator(SourceDir() + "/data/effects")) {
            fs::copy_file(effect.path(), "data/effects/" + effect.path().filename().string());
        }
        WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
        WriteBytes("data/fonts/fonts.dat", Bytes("small\t0\t0\n"));
        WriteBytes("data/sounds/sounds.dat", Bytes("door;door.wav;2d\n"));
        WriteLargeSound("data/sounds/door.wav", 48 << 20);
        WriteLargePicture("data/textures/load.tga", 4096, 3072);
        WriteLargePicture("data/textures/small.tga", 4096, 3072);
    }

    ScratchFolder folder_;
};

TEST_P(MemoryLimitTest, EndsWithAFailureAndALineOrStartsAndLeavesNoLock) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit here";
#endif
    const std::vector<std::string> limits = {"/usr/bin/prlimit", "--as=" + std::to_string(GetParam().megabytes << 20),
                                             "--stack=" + std::to_string(8 << 20), "--core=0"};
    const pid_t game = StartGame({"LP_NUM_THREADS=0", "MALLOC_ARENA_MAX=1"}, -1, "game.out", limits);

    EXPECT_EQ(WaitForGame(game), GetParam().status) << TextOf("game.out");

    const std::string told = TextOf("game.out");
    if (GetParam().told != nullptr) {
        EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
    } else {
        EXPECT_EQ(told.find("cannot start"), std::string::npos) << told;
    }
    EXPECT_FALSE(fs::exists("brackenfold.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, MemoryLimitTest,
    ::testing::Values(MemoryLimitCase{"TooSmallForTheWindow", 160, 1, "Brackenfold cannot start: No window can be opened"},
                      MemoryLimitCase{"MetByASoundBeforeTheGraphicsDevice", 290, 1, kNoMoreMemory},
                      MemoryLimitCase{"MetByTheLoadingScreenAfterTheGraphicsDevice", 460, 1, kNoMoreMemory},
                      MemoryLimitCase{"MetByAFontLast", 555, 1, kNoMoreMemory},
                      MemoryLimitCase{"WithRoomToSpare", 720, 0, nullptr}),
    [](const ::testing::TestParamInfo<MemoryLimitCase>& info) { return std::string(info.param.name); });

}  // namespace
