// The game started as a player starts it: the built program, as a child
// process, in a folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/PFileWriter.h"
#include "core/PathResolver.h"
#include "platform/Clock.h"
#include "scriptapi/SaveSlot.h"
#include "scriptapi/SlotMedals.h"
#include "support/ChildWait.h"
#include "support/EndSignalCases.h"
#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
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

// A file the game opens by name as it starts, plays and ends: its path,
// and how the game ends when it cannot take it.
struct OpenedFileCase {
    const char* name;
    const char* path;
    int status;
    // The log, written in place: a plain file there is the log's to write over.
    bool log = false;
};

std::ostream& operator<<(std::ostream& out, const OpenedFileCase& c) { return out << c.name; }

const OpenedFileCase kOpenedFiles[] = {
    {"Settings", "config.cfg", 0},
    {"Bindings", "Actions.cfg", 0},
    {"Log", "log.txt", 0, true},
    {"SaveSlot", "data/saves/save0.sav", 0},
    {"SlotMedals", "data/saves/save0.med", 0},
    {"MainScript", "data/scripts/main.lua", 1},
    {"Strings", "data/strings.txt", 0},
};

// What stands in the file's place, and how the test puts it there.
struct OddEntryCase {
    const char* name;
    void (*make)(const char* path);
    // A plain file, only far too large to read.
    bool plain = false;
};

std::ostream& operator<<(std::ostream& out, const OddEntryCase& c) { return out << c.name; }

constexpr uint64_t kHugeFileBytes = uint64_t{1536} << 20;

const OddEntryCase kOddEntries[] = {
    {"Pipe", [](const char* path) { ASSERT_EQ(::mkfifo(path, 0644), 0); }},
    {"LinkToAnEndlessDevice", [](const char* path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"Folder", [](const char* path) { std::filesystem::create_directory(path); }},
    // Sparse: it takes no room on the disk.
    {"HugeFile",
     [](const char* path) {
         WriteBytes(path, Bytes("x"));
         std::filesystem::resize_file(path, kHugeFileBytes);
     },
     true},
};

class OddFileTest : public ::testing::TestWithParam<std::tuple<OpenedFileCase, OddEntryCase>> {
protected:
    // A game that reads its save slots and saves, with one good slot whose
    // medals it reads.
    void SetUp() override {
        WriteSmallGame();
        WriteBytes("data/actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
        WriteBytes("data/scripts/main.lua", Bytes("GetSaves()\nSaveGame()\nKillAllTasks()\nUpdate()\n"));
        WriteBytes("data/strings.txt", Bytes("hello~Hello\r\n"));
        SaveSlot slot;
        slot.ProfileName = "Ann";
        slot.Mission = 1;
        slot.Stamp.wYear = 2010;
        slot.Stamp.wMonth = 1;
        slot.Stamp.wDay = 1;
        const std::vector<uint8_t> slotBytes = slot.Bytes();
        WriteBytes("data/saves/save0.sav", slotBytes);
        SaveSlot::MedalTable medals;
        medals.fill(CPGameData::kNoMedal);
        SlotMedals slotMedals;
        slotMedals.Add(SlotMedals::KeyOf(slotBytes), medals);
        WriteBytes("data/saves/save0.med", slotMedals.Bytes());
    }

    ScratchFolder folder_;
};

// The game says which file it cannot take and goes on, or ends with a word;
// what stands there stays as it was, and so does what it leads to.
TEST_P(OddFileTest, IsToldOfAndLeftAsItWas) {
    const auto& [file, entry] = GetParam();
    std::filesystem::remove(file.path);
    entry.make(file.path);
    const std::filesystem::file_type before = std::filesystem::symlink_status(file.path).type();

    EXPECT_EQ(WaitForGame(StartGame()), file.status) << FileText("game.out");

    // Standard error carries every log line, wherever the log file went.
    const std::string log = FileText("game.out");
    const std::string name = std::filesystem::path(file.path).filename().string();
    if (file.log && entry.plain) {
        EXPECT_LT(std::filesystem::file_size(file.path), kHugeFileBytes);
    } else {
        const std::string reason = entry.plain ? "larger than" : file.log ? "the log goes to standard error only"
                                                                          : "it is not a plain file";
        EXPECT_NE(log.find(reason), std::string::npos) << log;
        EXPECT_NE(Lowered(log).find(Lowered(name)), std::string::npos) << log;
        EXPECT_EQ(std::filesystem::symlink_status(file.path).type(), before);
    }
    if (entry.plain && !file.log) {
        EXPECT_EQ(std::filesystem::file_size(file.path), kHugeFileBytes);
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddFileTest, ::testing::Combine(::testing::ValuesIn(kOpenedFiles), ::testing::ValuesIn(kOddEntries)),
    [](const ::testing::TestParamInfo<OddFileTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "As" + std::get<1>(info.param).name;
    });

// A settings or bindings file as a player, or an editor, left it: what the
// game writes back at its end, and the copy of a damaged file it keeps.
struct PlayersFileCase {
    const char* name;
    const char* path;
    std::string bytes;
    // The file written back whole, or a line of it.
    std::string written;
    bool whole;
    // The damaged file kept aside, or none.
    const char* kept;
    // What the log says of it; none for a file read whole.
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const PlayersFileCase& c) { return out << c.name; }

class PlayersFileTest : public ::testing::TestWithParam<PlayersFileCase> {
protected:
    ScratchFolder folder_;
};

TEST_P(PlayersFileTest, IsReadAsWrittenAndWhatCannotBeIsKept) {
    const PlayersFileCase& c = GetParam();
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    WriteBytes(c.path, Bytes(c.bytes));

    EXPECT_EQ(WaitForGame(StartGame()), 0) << FileText("game.out");

    const std::string log = FileText("log.txt");
    const std::string written = FileText(ResolveReadPath(c.path));
    if (c.logged != nullptr) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    if (c.whole) {
        EXPECT_TRUE(written == c.written) << written.size() << " bytes written back:\n" << written.substr(0, 600);
    } else {
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
    }
    if (c.kept != nullptr) {
        EXPECT_EQ(FileText(ResolveReadPath(c.kept)), c.bytes);
        EXPECT_NE(log.find(std::string("it is kept as ") + c.kept), std::string::npos) << log;
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << "a whole file is kept aside";
        }
    }
}

const std::string kTwoBindings = "menu;menu;Esc;false\r\nrestart;restart;R;false\r\n";
const std::string kLargeSettings = "screenWidth = 800\r\n" + std::string(2 << 20, ' ');

INSTANTIATE_TEST_SUITE_P(
    Files, PlayersFileTest,
    ::testing::Values(
        PlayersFileCase{"BindingsEndedByCarriageReturnsAlone", "Actions.cfg",
                        "menu;menu;Esc;false\rrestart;restart;R;false\r", kTwoBindings, true, nullptr, nullptr},
        PlayersFileCase{"BindingsAfterAByteOrderMark", "Actions.cfg", "\xEF\xBB\xBF" + kTwoBindings, kTwoBindings, true,
                        nullptr, nullptr},
        PlayersFileCase{"BindingsOfOneActionOnTwoLines", "Actions.cfg", kTwoBindings + "menu;menu;M;false\r\n",
                        "menu;menu;M;false\r\nrestart;restart;R;false\r\n", true, "Actions.damaged.cfg",
                        "gives \"menu\" on more than one line; the last one is kept"},
        PlayersFileCase{"BindingOfNoDevice", "Actions.cfg", "menu;menu;Esc;false\r\nrestart;restart;1;TRUE\r\n",
                        kTwoBindings, true, "Actions.damaged.cfg",
                        "action \"restart\" names no device (\"TRUE\""},
        PlayersFileCase{"BindingWithAZeroByte", "Actions.cfg",
                        std::string("menu;menu;Esc;false\r\nrestart;re\0start;R;false\r\n", 44), kTwoBindings,
                        true, "Actions.damaged.cfg",
                        "Actions.cfg line 2 holds a zero byte; skipped"},
        PlayersFileCase{"SettingWithOneLetterChanged", "config.cfg", "musicVolumf = 0.1\r\n", "\nmusicVolume = 0.5\r\n",
                        false, "config.damaged.cfg", "unknown setting \"musicVolumf\""},
        PlayersFileCase{"SettingsOfRandomBytes", "config.cfg", "\x9c\x01\xfe\n\x7f=\xd3\x88\r\x10\x22\xef",
                        "\nscreenWidth = 640\r\n", false, "config.damaged.cfg", "config.cfg is damaged ("},
        PlayersFileCase{"SettingGivenTwice", "config.cfg", "screenWidth = 800\r\nscreenWidth = 1024\r\n",
                        "\nscreenWidth = 1024\r\n", false, "config.damaged.cfg",
                        "gives \"screenWidth\" on more than one line; the last one is kept"},
        // Too large to be read: kept as it is, with the rest.
        PlayersFileCase{"SettingsLargerThanSettingsCanBe", "config.cfg", kLargeSettings, kLargeSettings, true, nullptr,
                        "larger than its kind of file can be"}),
    [](const ::testing::TestParamInfo<PlayersFileCase>& info) { return std::string(info.param.name); });

// Nobody reads what the game writes to its standard error: its writes there
// fail, and the game plays and ends as ever.
TEST(GameProcessTest, AGameWhoseOutputNobodyReadsEndsNormallyAndWritesItsSettings) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);
    const pid_t game = StartGame({}, output[1]);
    ::close(output[1]);

    EXPECT_EQ(WaitForGame(game), 0);

    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
}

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

    EXPECT_EQ(WaitForChild(saving), 0) << "a save of the other game failed";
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

// Stops a game where it is: it writes nothing more until it is killed.
// False when it is not seen stopped within the time a hang takes.
bool StopGame(pid_t game) {
    ::kill(game, SIGSTOP);
    const auto deadline = std::chrono::steady_clock::now() + HangLimits{}.still;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(game), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == game) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A second copy in the folder leaves the first one's files alone, its log
// above all, and says why it ends; a copy that dies leaves the folder free.
// The first is held stopped meanwhile, so its log is as it left it.
TEST(GameProcessTest, ASecondCopyInTheFolderSaysSoAndEndsAndADeadCopyLeavesTheFolderFree) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes(kPlayUntilEnded));
    const pid_t first = StartGame();
    ASSERT_TRUE(WaitForGameToLeave(first, "running")) << FileText("game.out");
    ASSERT_TRUE(StopGame(first));
    const std::string firstLog = FileText("log.txt");
    EXPECT_FALSE(firstLog.empty());

    EXPECT_EQ(WaitForGame(StartGame({}, -1, "second.out")), 1) << FileText("second.out");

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

// How a player starts the game, and the name its process then has.
struct OwnNameCase {
    const char* name;
    std::vector<std::string> launcher;
    const char* comm;
};

std::ostream& operator<<(std::ostream& out, const OwnNameCase& c) { return out << c.name; }

class OwnNameTest : public ::testing::TestWithParam<OwnNameCase> {};

// The game plays as the program the player started, under that program's
// name (ps and pgrep find it so), with the environment it was given:
// nothing starts another program in its place.
TEST_P(OwnNameTest, TheGamePlaysAsTheProgramStartedWithItsEnvironment) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua",
               Bytes("local f = io.open(\"tunables\", \"w\")\nf:write(os.getenv(\"GLIBC_TUNABLES\") or \"none\")\n"
                     "f:close()\n" +
                     std::string(kPlayUntilEnded)));
    const pid_t game = StartGame({"GLIBC_TUNABLES"}, -1, "game.out", GetParam().launcher);
    ASSERT_TRUE(WaitForGameToLeave(game, "running")) << FileText("game.out");

    EXPECT_EQ(FileText("/proc/" + std::to_string(game) + "/comm"), std::string(GetParam().comm) + "\n");
    ::kill(game, SIGTERM);
    EXPECT_EQ(WaitForGame(game), 0) << FileText("game.out");
    EXPECT_EQ(FileText("tunables"), "none");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OwnNameTest,
    ::testing::Values(OwnNameCase{"Directly", {}, "brackenfold"},
                      OwnNameCase{"ThroughTheDynamicLoader", {"/lib64/ld-linux-x86-64.so.2"}, "ld-linux-x86-64"}),
    [](const ::testing::TestParamInfo<OwnNameCase>& info) { return std::string(info.param.name); });

class EndSignalTest : public ::testing::TestWithParam<EndSignalCase> {};

// As a close of the window does: the settings and the bindings are written.
TEST_P(EndSignalTest, EndsThePlayingGameAsACloseDoes) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes(kPlayUntilEnded));
    const pid_t game = StartGame();
    ASSERT_TRUE(WaitForGameToLeave(game, "running")) << FileText("game.out");

    ::kill(game, GetParam().signal);

    EXPECT_EQ(WaitForGame(game), 0) << FileText("game.out");
    EXPECT_NE(FileText("config.cfg").find("screenWidth = 640\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, EndSignalCases(), EndSignalCaseName);

}  // namespace
