// The time from a fresh program's exec to its first drawn menu frame: the
// loading of the program and its libraries, the whole start-up (services,
// window, device, tasks, fonts, the script list) and the first passes of the
// script "main", which builds the menus, until a frame with the main menu
// has been drawn. Each iteration execs this program anew in its child role,
// which plays the game until the menu shows, writes the clock's reading and
// closes; nothing loaded by an earlier run is reused. At 800 x 600; run from
// the repository root (data/); it plays in a folder of its own.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/gamedata/GameDriver.h"
#include "FailingReporter.h"
#include "GameBenchFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kPassLimit = 100000;
constexpr const char* kChildRole = "--first-menu-frame";
constexpr const char* kShownMark = "menu drawn at ";

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The child: plays until the menu has been drawn, then prints the clock
// (the same clock in every process) and closes the program.
int RunChild() {
    gamedata::GameDriver driver(kPassLimit);
    int64_t shown = 0;
    // The pass after the one that showed the menu: that pass's frame,
    // drawn last in it, held the menu.
    driver.Then([&] {
        if (!gamedata::GameDriver::Showing("menu")) {
            return false;
        }
        shown = Now();
        return true;
    });
    driver.Run();
    if (!driver.Finished()) {
        return 1;
    }
    std::printf("%s%lld\n", kShownMark, static_cast<long long>(shown));
    return 0;
}

// Execs the child and returns the seconds from the exec to its menu frame;
// negative when the child failed.
double TimeFreshStart() {
    int out[2];
    if (pipe(out) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    char role[64];
    std::snprintf(role, sizeof(role), "%s", kChildRole);
    char* const argv[] = {self, role, nullptr};
    const int64_t start = Now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = read(out[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (spawned != 0) {
        return -1.0;
    }
    int status = 0;
    waitpid(child, &status, 0);
    const size_t mark = text.rfind(kShownMark);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mark == std::string::npos) {
        return -1.0;
    }
    const long long shown = std::strtoll(text.c_str() + mark + std::strlen(kShownMark), nullptr, 10);
    return static_cast<double>(shown - start) * 1e-9;
}

void BM_StartToFirstMenuFrame(benchmark::State& state) {
    const GameBenchFolder folder;
    for (auto _ : state) {
        const double seconds = TimeFreshStart();
        if (seconds < 0.0) {
            state.SkipWithError("the main menu never showed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildRole) == 0) {
        return RunChild();
    }
    return RunBenchmarks(argc, argv);
}
