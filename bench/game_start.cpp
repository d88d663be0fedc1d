// The time from the program's start to its first drawn menu frame: the
// whole start-up (services, window, device, tasks, fonts, the script list)
// and the first passes of the script "main", which builds the menus, until
// a frame with the main menu has been drawn. Each iteration is a full run of
// the program, closed again at once, at 800 x 600. Run from the repository
// root (data/); it plays in a folder of its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/gamedata/GameDriver.h"
#include "GameBenchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kPassLimit = 100000;

void BM_StartToFirstMenuFrame(benchmark::State& state) {
    const GameBenchFolder folder;
    for (auto _ : state) {
        gamedata::GameDriver driver(kPassLimit);
        const Clock::time_point start = Clock::now();
        double seconds = 0.0;
        // The pass after the one that showed the menu: that pass's frame,
        // drawn last in it, held the menu.
        driver.Then([&] {
            if (!gamedata::GameDriver::Showing("menu")) {
                return false;
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return true;
        });
        driver.Run();
        if (!driver.Finished()) {
            state.SkipWithError("the main menu never showed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
