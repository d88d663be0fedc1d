// The time from a fresh program's exec to its first drawn menu frame: the
// loading of the program and its libraries, the whole start-up (services,
// window, device, tasks, fonts, the script list) and the first passes of the
// script "main", which builds the menus, until a frame with the main menu
// has been drawn. Each iteration execs this program anew in its child role,
// which plays the game until the menu shows, writes the clock's reading and
// its processor time so far, and closes; nothing the game loaded in an
// earlier run is reused, only the driver's shader cache, as on every start
// but a player's first. At 800 x 600; run from the repository root (data/);
// it plays in a folder of its own, headless unless another video driver is
// asked for.
//
// The start-up should take at most so many times the processor time of a
// bare SDL2 and OpenGL program to its first frame (bare_window, built beside
// this program; the claims below): the two are started by turns, in the
// same environment, and the claim judged on the median of the rounds'
// ratios, once without the C library's tunables and once with its large
// pages asked for, as a player may set them; the program fails when it does
// not hold.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/gamedata/GameDriver.h"
#include "FailingReporter.h"
#include "GameBenchFolder.h"
#include "PairedRatio.h"
#include "ProcessSeconds.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kPassLimit = 100000;
constexpr const char* kChildRole = "--first-menu-frame";
constexpr const char* kShownMark = "menu drawn at ";
constexpr const char* kProcessorMark = "cpu ";
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kShaderCache = "MESA_SHADER_CACHE_DIR";

// An environment both programs of a claim start in: the bench's own with
// the C library's tunables as given (nullptr: none).
struct StartClaim {
    PairedRatio ratio;
    const char* tunables;
};

// Measured on a loaded machine: the 8-core machine busy with other builds
// and runs (load 17 to 22), the benchmark pinned to two cores beside a
// spinning process on every core, with an empty driver cache (Mesa 22.3
// llvmpipe). In five runs the medians of 9 rounds ran from 1.52 to 1.67
// without tunables and from 1.47 to 1.77 with large pages: both claims
// held in every run.
constexpr StartClaim kStartClaims[] = {
    {{"start-up / bare SDL2 and OpenGL window, no tunables", 2.5, 9, 1}, nullptr},
    {{"start-up / bare SDL2 and OpenGL window, glibc.malloc.hugetlb=1", 2.5, 9, 1}, "glibc.malloc.hugetlb=1"},
};

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The child: plays until the menu has been drawn, then prints the clock
// (the same clock in every process) and its processor time, and closes the
// program.
int RunChild() {
    gamedata::GameDriver driver(kPassLimit);
    int64_t shown = 0;
    double processor = 0.0;
    // The pass after the one that showed the menu: that pass's frame,
    // drawn last in it, held the menu.
    driver.Then([&] {
        if (!gamedata::GameDriver::Showing("menu")) {
            return false;
        }
        shown = Now();
        processor = ProcessSeconds();
        return true;
    });
    driver.Run();
    if (!driver.Finished()) {
        return 1;
    }
    std::printf("%s%lld\n%s%.6f\n", kShownMark, static_cast<long long>(shown), kProcessorMark, processor);
    return 0;
}

// This process's environment, its tunables as given, and the driver's
// shader cache in the folder played in: the measured starts find it warm
// (as every start but a player's first does) wherever the user's own cache
// is, or cannot be written.
std::vector<std::string> EnvironmentWith(const char* tunables) {
    const std::string tunablesName = std::string(kTunables) + "=";
    const std::string cacheName = std::string(kShaderCache) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with(tunablesName) && !text.starts_with(cacheName)) {
            entries.emplace_back(text);
        }
    }
    if (tunables != nullptr) {
        entries.push_back(tunablesName + tunables);
    }
    entries.push_back(cacheName + (std::filesystem::current_path() / "shader-cache").string());
    return entries;
}

// What a program printed before it ended with status 0; nothing when it
// could not start or failed.
std::optional<std::string> RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                                      std::vector<std::string> environment) {
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// The number printed after the mark; nothing when the mark is missing.
std::optional<double> Reading(const std::optional<std::string>& text, const char* mark) {
    const size_t at = text ? text->rfind(mark) : std::string::npos;
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return std::strtod(text->c_str() + at + std::strlen(mark), nullptr);
}

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The seconds from the exec of a fresh game to its menu frame; negative
// when the game failed.
double TimeFreshStart() {
    const int64_t start = Now();
    const std::vector<std::string> environment = EnvironmentWith(std::getenv(kTunables));
    const std::optional<double> shown = Reading(RunProgram(Self(), {kChildRole}, environment), kShownMark);
    return shown ? (*shown - static_cast<double>(start)) * 1e-9 : -1.0;
}

void BM_StartToFirstMenuFrame(benchmark::State& state) {
    const GameBenchFolder folder;
    // Fills the folder's shader cache.
    TimeFreshStart();
    for (auto _ : state) {
        const double seconds = TimeFreshStart();
        if (seconds < 0.0) {
            state.SkipWithError("the main menu never showed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The floor's processor time to its first frame. A floor that could not
// start (its display refused the window, as a busy X server now and then
// does) is started once more before its round counts as failed: it does
// nothing else that could fail.
std::optional<double> FloorSeconds(const std::string& bare, const std::vector<std::string>& environment) {
    std::optional<double> seconds = Reading(RunProgram(bare, {}, environment), kProcessorMark);
    if (!seconds) {
        std::fprintf(stderr, "%s did not start; starting it once more\n", bare.c_str());
        seconds = Reading(RunProgram(bare, {}, environment), kProcessorMark);
    }
    return seconds;
}

bool StartClaimHolds(const StartClaim& claim) {
    const std::string bare = (std::filesystem::path(Self()).parent_path() / "bare_window").string();
    const GameBenchFolder folder;
    const std::vector<std::string> environment = EnvironmentWith(claim.tunables);
    // A start unmeasured fills the folder's shader cache.
    RunProgram(Self(), {kChildRole}, environment);
    return CheckSelfTimedRatio(
        claim.ratio, [&] { return FloorSeconds(bare, environment); },
        [&] { return Reading(RunProgram(Self(), {kChildRole}, environment), kProcessorMark); });
}

}  // namespace

BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildRole) == 0) {
        return RunChild();
    }
    // Headless unless another video driver is asked for; both programs of a
    // claim inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int status = RunBenchmarks(argc, argv);
    for (const StartClaim& claim : kStartClaims) {
        status = StartClaimHolds(claim) ? status : 1;
    }
    return status;
}
