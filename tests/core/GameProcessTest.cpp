// The game started as a player starts it: the built program, as a child
// process, in a folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/PFileWriter.h"
#include "platform/Clock.h"
#include "support/EndSignalCases.h"
#include "support/GameRun.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A main script that stops, and what the player is told.
struct StoppedMainCase {
    const char* name;
    const char* source;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const StoppedMainCase& c) { return out << c.name; }

// The least of the game's data the game starts with.
void WriteSmallGame() {
    for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
        WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
    }
    WriteBytes("Actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
}

class StoppedMainScriptTest : public ::testing::TestWithParam<StoppedMainCase> {
protected:
    void SetUp() override { WriteSmallGame(); }

    ScratchFolder folder_;
};

TEST_P(StoppedMainScriptTest, TellsTheScriptFileAndLineAndEndsWithAFailureAfterANormalShutdown) {
    WriteBytes("data/scripts/main.lua", Bytes(GetParam().source));

    EXPECT_EQ(RunGame(), 1) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find(GetParam().message), std::string::npos) << FileText("log.txt");
    // The shutdown of a close ran: the settings were written.
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
    EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StoppedMainScriptTest,
    ::testing::Values(
        StoppedMainCase{"RuntimeError", "Update()\nlocal t = nil\nUpdate()\nlocal y = t.field\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 4):\n"
                        "attempt to index local 't' (a nil value)"},
        StoppedMainCase{"SyntaxError", "Update()\nx = = 1\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 2):\n"
                        "unexpected symbol near '='"},
        StoppedMainCase{"ErrorWithATable", "Update()\nUpdate()\nerror({})\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 3):\n"
                        "error object is a table value"}),
    [](const ::testing::TestParamInfo<StoppedMainCase>& info) { return info.param.name; });

// The size the settings ask for, and what the log says of the window of
// that size, which cannot be made, and of none that it does not try.
struct WindowlessCase {
    const char* name;
    const char* settings;
    const char* said;
    const char* notSaid;
};

std::ostream& operator<<(std::ostream& out, const WindowlessCase& c) { return out << c.name; }

class WindowlessStartTest : public ::testing::TestWithParam<WindowlessCase> {};

TEST_P(WindowlessStartTest, SaysWhyEndsWithAFailureAndWritesNothing) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("while true do Update() end\n"));
    WriteBytes("config.cfg", Bytes(GetParam().settings));

    EXPECT_EQ(WaitForGame(StartGame({"SDL_VIDEODRIVER=no_such_driver"})), 1) << FileText("game.out");

    const std::string log = FileText("log.txt");
    EXPECT_NE(log.find("No window can be opened: video cannot start: "), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().said), std::string::npos) << log;
    EXPECT_EQ(log.find(GetParam().notSaid), std::string::npos) << log;
    EXPECT_EQ(FileText("config.cfg"), GetParam().settings);
    EXPECT_EQ(FileText("Actions.cfg"), "menu;menu;Esc;false\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowlessStartTest,
    ::testing::Values(WindowlessCase{"OfItsOwn", "screenWidth = 800\r\n",
                                     "Window: 800x480 cannot be made; trying the default size, 640x480\n",
                                     "the default size, cannot be made"},
                      WindowlessCase{"TheDefault", "screenWidth = 640\r\n",
                                     "Window: 640x480, the default size, cannot be made\n", "trying"}),
    [](const ::testing::TestParamInfo<WindowlessCase>& info) { return info.param.name; });

// A start that could show nothing: the environment it runs in, and what
// the player is told.
struct BlindStartCase {
    const char* name;
    std::vector<std::string> environment;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const BlindStartCase& c) { return out << c.name; }

class BlindStartTest : public ::testing::TestWithParam<BlindStartCase> {};

TEST_P(BlindStartTest, SaysWhyEndsWithAFailureAndWritesNothing) {
    const ScratchFolder folder;
    WriteSmallGame();
    // A game that did start would end at once, and so fail the test rather
    // than hang it.
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    WriteBytes("config.cfg", Bytes("screenWidth = 800\r\n"));

    EXPECT_EQ(WaitForGame(StartGame(GetParam().environment)), 1) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find(std::string("Brackenfold cannot start: ") + GetParam().message),
              std::string::npos)
        << FileText("log.txt");
    EXPECT_EQ(FileText("config.cfg"), "screenWidth = 800\r\n");
    EXPECT_EQ(FileText("Actions.cfg"), "menu;menu;Esc;false\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, BlindStartTest,
    ::testing::Values(
        // As over a plain remote shell: no display, and no video driver asked for.
        BlindStartCase{"NoDisplay",
                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                       "No window can be opened: no display answered"},
        BlindStartCase{"OpenGLTooOld",
                       {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.1"},
                       "The graphics device cannot be made: OpenGL 4.5 needed, 3.1 found."},
        // Before 3.0 the version is only told as text.
        BlindStartCase{"OpenGLTwoPointOne",
                       {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=2.1"},
                       "The graphics device cannot be made: OpenGL 4.5 needed, 2.1 found."}),
    [](const ::testing::TestParamInfo<BlindStartCase>& info) { return info.param.name; });

// A file that is no plain file, and how the test makes one at a path.
struct OddFileCase {
    const char* name;
    void (*make)(const char* path);
};

std::ostream& operator<<(std::ostream& out, const OddFileCase& c) { return out << c.name; }

auto OddFiles() {
    return ::testing::Values(OddFileCase{"Pipe", [](const char* path) { ASSERT_EQ(::mkfifo(path, 0644), 0); }},
                             OddFileCase{"LinkToAnEndlessDevice",
                                         [](const char* path) { std::filesystem::create_symlink("/dev/zero", path); }},
                             OddFileCase{"Folder", [](const char* path) { std::filesystem::create_directory(path); }});
}

std::string OddFileName(const ::testing::TestParamInfo<OddFileCase>& info) { return info.param.name; }

class OddSettingsFileTest : public ::testing::TestWithParam<OddFileCase> {};

// The game starts on its own settings, says why, and leaves the file as it
// found it, and what it leads to.
TEST_P(OddSettingsFileTest, StartsOnTheGamesOwnSettingsAndKeepsTheFile) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    GetParam().make("config.cfg");
    const std::filesystem::file_status before = std::filesystem::symlink_status("config.cfg");

    EXPECT_EQ(RunGame(), 0) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find("Cannot read config.cfg: it is not a plain file"), std::string::npos)
        << FileText("log.txt");
    EXPECT_EQ(std::filesystem::symlink_status("config.cfg").type(), before.type());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(Files, OddSettingsFileTest, OddFiles(), OddFileName);

// A second game in the same folder: saves one file over and over until the
// pipe's other end closes; 0 when every save went through.
pid_t StartSavingGame(const int stop[2]) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(stop[1]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        const std::vector<uint8_t> bytes(64 * 1024, 's');
        bool saved = true;
        char ignored = 0;
        while (::read(stop[0], &ignored, 1) < 0 && errno == EAGAIN) {
            CPFileWriter writer("Data\\Saves\\save0.sav");
            writer.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
            saved = writer.Save() == plat::S_OK && saved;
        }
        ::_exit(saved ? 0 : 1);
    }
    return pid;
}

TEST(GameProcessTest, AGameStartingWhileAnotherSavesLeavesThatSaveAlone) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    WriteBytes("data/saves/save0.sav", Bytes("first"));
    // The games started meanwhile must not hold the pipe open.
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    const pid_t saving = StartSavingGame(stop);
    ::close(stop[0]);
    for (int start = 0; start < 3; ++start) {
        EXPECT_EQ(RunGame(), 0) << FileText("game.out");
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(saving, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other game failed";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/saves"), {}), 1) << "no temporary file stays";
}

// A game that plays on until it is ended, and says when it plays by
// leaving the file "running"; a game started where that file is ends at
// once.
constexpr const char* kPlayUntilEnded = R"(
local seen = io.open("running", "r")
if seen then
  seen:close()
  KillAllTasks()
  Update()
else
  io.open("running", "w"):close()
  while true do Update() end
end
)";

// Waits until the game's main script plays; false when the game ended
// first (it is left to WaitForGame).
bool WaitUntilPlaying(pid_t game) {
    while (!std::filesystem::exists("running")) {
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(game), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0) {
            return false;
        }
        plat::win::Sleep(10);
    }
    return true;
}

// A second copy in the folder leaves the first one's files alone, its log
// above all, and says why it ends; a copy that dies leaves the folder free.
TEST(GameProcessTest, ASecondCopyInTheFolderSaysSoAndEndsAndADeadCopyLeavesTheFolderFree) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes(kPlayUntilEnded));
    const pid_t first = StartGame();
    ASSERT_TRUE(WaitUntilPlaying(first)) << FileText("game.out");
    const std::string firstLog = FileText("log.txt");
    EXPECT_FALSE(firstLog.empty());

    EXPECT_EQ(WaitForGame(StartGame({}, "second.out")), 1) << FileText("second.out");

    EXPECT_NE(FileText("second.out").find("Brackenfold cannot start: Another copy of the game runs in the folder " +
                                          folder.Path().string() + "."),
              std::string::npos)
        << FileText("second.out");
    EXPECT_EQ(FileText("log.txt"), firstLog);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    ::kill(first, SIGKILL);
    EXPECT_EQ(WaitForGame(first), 128 + SIGKILL);
    EXPECT_EQ(RunGame(), 0) << FileText("game.out");
}

class OddLockFileTest : public ::testing::TestWithParam<OddFileCase> {};

// Without a lock the game still plays, and says why it has none.
TEST_P(OddLockFileTest, IsToldAndTheGamePlaysOn) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    GetParam().make("brackenfold.lock");

    EXPECT_EQ(RunGame(), 0) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find("The game folder cannot be locked against a second copy: brackenfold.lock: "),
              std::string::npos)
        << FileText("log.txt");
}

INSTANTIATE_TEST_SUITE_P(Files, OddLockFileTest, OddFiles(), OddFileName);

class EndSignalTest : public ::testing::TestWithParam<EndSignalCase> {};

// As a close of the window does: the settings and the bindings are written.
TEST_P(EndSignalTest, EndsThePlayingGameAsACloseDoes) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes(kPlayUntilEnded));
    const pid_t game = StartGame();
    ASSERT_TRUE(WaitUntilPlaying(game)) << FileText("game.out");

    ::kill(game, GetParam().signal);

    EXPECT_EQ(WaitForGame(game), 0) << FileText("game.out");
    EXPECT_NE(FileText("config.cfg").find("screenWidth = 640\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, EndSignalCases(), EndSignalCaseName);

}  // namespace
