// A frame of level 5 in play with its play screen, at 800 x 600 on Mesa:
// the real program is started, level 5 is chosen as the level select's
// button would choose it, and once its block rests on the board the time of
// 300 passes of the main loop (input, scripts, the level, particles and the
// frame drawn and presented) is taken; an iteration's time is one pass.
// Each iteration is a full run of the program. Run from the repository root
// (data/); it plays in a folder of its own at 800 x 600.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "../tests/gamedata/GameDriver.h"
#include "FailingReporter.h"
#include "GameBenchFolder.h"
#include "game/puzzle/PLevel.h"
#include "script/PScriptManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kPassLimit = 100000;
constexpr int kMeasuredPasses = 300;
constexpr int kLevel = 5;

bool Resting() {
    const CPLevel* level = GetLevel();
    return level != nullptr && level->LevelNumber == kLevel && level->PlayClockRunning && level->BlockAtRest &&
           level->AnimatingCells.empty();
}

void BM_LevelFiveFrame(benchmark::State& state) {
    const GameBenchFolder folder;
    for (auto _ : state) {
        gamedata::GameDriver driver(kPassLimit);
        driver.Then(gamedata::GameDriver::WaitFor("menu"));
        driver.Then([] {
            GetScriptManager()->SendCommandByName("main", "button", "l_" + std::to_string(kLevel));
            return true;
        });
        driver.Then(Resting);
        int passes = 0;
        Clock::time_point start;
        double seconds = 0.0;
        driver.Then([&] {
            if (passes == 0) {
                start = Clock::now();
            }
            if (passes++ < kMeasuredPasses) {
                return false;
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count() / kMeasuredPasses;
            return true;
        });
        driver.Run();
        if (!driver.Finished()) {
            state.SkipWithError("level 5 never came to rest");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_LevelFiveFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Headless unless another video driver is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return RunBenchmarks(argc, argv);
}
