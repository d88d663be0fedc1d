// The signals that ask the game to end, at the box that says why the game
// cannot start.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/PApplication.h"
#include "platform/Clock.h"
#include "platform/FatalMessage.h"
#include "support/ChildWait.h"
#include "support/EndSignalCases.h"
#include "support/ScratchFolder.h"
#include "support/SourceLines.h"

namespace {

// How long the box waits for a player who is not there.
constexpr uint32_t kBoxWaitMilliseconds = 20000;

// Orphans of the processes this one starts come back to it to be waited
// for, as they would to the system.
class OrphansComeHere {
public:
    OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    OrphansComeHere(const OrphansComeHere&) = delete;
    OrphansComeHere& operator=(const OrphansComeHere&) = delete;
};

// A game on an OpenGL older than it needs, whose box says why it cannot
// start and waits, from a process of its own as SDL's box does, until the
// player closes it; while it waits the signal comes. The box's process is
// named in "box.pid". Past the box the game would end with 2.
void StartOnAnOldOpenGLAndSignalAtTheBox(int signal) {
    EndThisProcessWhenHung();
    const ScratchFolder folder;
    ::setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
    WriteBytes("data/scripts/main.lua", Bytes("while true do Update() end\n"));
    plat::win::SetFatalMessageBox([signal](const std::string&, const std::string&) {
        const pid_t box = ::fork();
        if (box == 0) {
            plat::win::Sleep(kBoxWaitMilliseconds);
            ::_exit(0);
        }
        WriteBytes("box.pid", Bytes(std::to_string(box)));
        ::kill(::getpid(), signal);
        return std::string();
    });
    CPApplication application;
    application.RunApplication(nullptr);
    std::exit(2);
}

class SignalAtTheBoxTest : public ::testing::TestWithParam<EndSignalCase> {};

TEST_P(SignalAtTheBoxTest, EndsTheGameWithAFailureAndTheBoxWithIt) {
    const OrphansComeHere orphans;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartOnAnOldOpenGLAndSignalAtTheBox(GetParam().signal), ::testing::ExitedWithCode(1),
                "Brackenfold cannot start: The graphics device cannot be made: OpenGL 4.5 needed, 2.1 found.");
    GTEST_FLAG_SET(death_test_style, style);
    // The ended game's folder, where this test would make its own.
    const std::vector<uint8_t> named = ReadBytes(ScratchFolder::OfTheRunningTest() / "box.pid");
    const ScratchFolder leftBehind;
    const pid_t box = static_cast<pid_t>(std::atoi(std::string(named.begin(), named.end()).c_str()));
    ASSERT_GT(box, 0) << "the box had no process";
    EXPECT_NE(WaitForChild(box), 0) << "the box outlived the game";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheBoxTest, EndSignalCases(), EndSignalCaseName);

// Each signal has one handler, which knows when nothing is left to keep,
// and each box goes through the fatal message, which says so.
TEST(EndSignalsDoor, NoOtherCodeHandlesTheEndSignalsOrShowsABox) {
    EXPECT_EQ(SourceLinesWith("src", {"SIGINT", "SIGTERM", "SIGHUP"},
                              {"src/platform/EndSignals.h", "src/platform/EndSignals.cpp"}),
              std::vector<std::string>());
    EXPECT_EQ(SourceLinesWith("src", {"SDL_ShowSimpleMessageBox", "SDL_ShowMessageBox"},
                              {"src/platform/FatalMessage.cpp"}),
              std::vector<std::string>());
}

}  // namespace
