// The signals that ask the game to end, at the box that says why the game
// cannot start.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/PApplication.h"
#include "platform/Clock.h"
#include "platform/FatalMessage.h"
#include "platform/Window.h"
#include "support/CallDoor.h"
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

// A call that handles or sends a signal given by its number rather than its
// name: the signal first, or after one argument (a process, a set).
const std::vector<std::regex> kSignalsByNumber = {
    std::regex(R"(\b(signal|sigaction|sigset|sysv_signal|bsd_signal|raise)\s*\(\s*[1-9][0-9]*\s*[,)])"),
    std::regex(R"(\b(kill|killpg|pthread_kill|tgkill|sigqueue|sigaddset|sigdelset|sigismember)\s*)"
               R"(\([^,;()]*(\([^()]*\)[^,;()]*)*,\s*[1-9][0-9]*\s*[,)])"),
};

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

// SDL, started by the window, the box or the input, leaves the end signals
// as it found them, to the game's handler alone: a handler of its own would
// outlive the game's and turn them into a close asked for.
TEST(EndSignals, StartingSdlLeavesThemAsTheyWere) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndThisProcessWhenHung();
            if (!plat::win::StartVideo() || !plat::win::StartSdl(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK)) {
                std::exit(2);
            }
            for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
                struct sigaction now {};
                ::sigaction(signal, nullptr, &now);
                if (now.sa_handler != SIG_DFL) {
                    std::exit(3);
                }
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// Each signal has one handler, which knows when nothing is left to keep,
// and each box goes through the fatal message, which says so. What sets a
// handler or shows a box is read from what each object imports; what names
// an end signal, by its name or by its number, from the source.
TEST(EndSignalsDoor, NoOtherCodeHandlesTheEndSignalsOrShowsABox) {
    const CallDoor handlers{"SignalHandlers",
                            {"signal", "sigaction", "sysv_signal", "__sysv_signal", "bsd_signal", "sigset", "sigvec",
                             "signalfd", "sigwait", "sigwaitinfo", "sigtimedwait", "sigprocmask", "pthread_sigmask"},
                            {{"src/platform/EndSignals.cpp", kAllOfTheObject,
                              "the end signals' handler, set and given back"},
                             {"src/core/PLog.cpp", 2, "a full disk and a closed output ignored, not the end signals"}}};
    EXPECT_EQ(WaysAroundTheDoor(handlers), std::vector<std::string>());
    const CallDoor boxes{"MessageBoxes",
                         {"SDL_ShowSimpleMessageBox", "SDL_ShowMessageBox"},
                         {{"src/platform/FatalMessage.cpp", 1, "the start-failure box"}}};
    EXPECT_EQ(WaysAroundTheDoor(boxes), std::vector<std::string>());
    const std::set<std::string> door = {"src/platform/EndSignals.h", "src/platform/EndSignals.cpp"};
    EXPECT_EQ(SourceLinesWith("src", {"SIGINT", "SIGTERM", "SIGHUP"}, door), std::vector<std::string>());
    for (const SourceMatch& found : SourceMatches("src", kSignalsByNumber, door)) {
        ADD_FAILURE() << found.where << "\na signal named by number outside the end signals' door";
    }
}

}  // namespace
