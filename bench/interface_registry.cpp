// Deleting interfaces, oldest first as a teardown lets them go: each
// leaves the registry in constant time, so deleting 100,000 at once costs
// for each about what deleting 10,000 does (the heap's own work grows a
// little once the objects outgrow the processor's caches). The program
// fails when it costs more than three times as much, the two timed by
// turns. The log goes to a game folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "FailingReporter.h"
#include "GameBenchFolder.h"
#include "PairedRatio.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "interface/PInterface.h"

namespace {

constexpr int kFewestInterfaces = 10000;
constexpr int kMostInterfaces = 100000;
constexpr PairedRatio kFlatClaim{"deleting 100,000 interfaces / 10 x 10,000", 3.0, 7, 1};

// Makes the interfaces and lets them go, oldest first, then collects them:
// the seconds the collection took.
double TimedDeletion(int interfaces) {
    std::vector<CPRefPtr<CPInterface>> made;
    made.reserve(static_cast<size_t>(interfaces));
    for (int i = 0; i < interfaces; ++i) {
        made.emplace_back(new CPInterface);
    }
    made.clear();
    const double start = pairedratio::ThreadSeconds();
    CollectGarbage();
    return pairedratio::ThreadSeconds() - start;
}

// Deletions of so many interfaces each, as many as make the most.
double TimedDeletions(int interfaces) {
    double seconds = 0.0;
    for (int made = 0; made < kMostInterfaces; made += interfaces) {
        seconds += TimedDeletion(interfaces);
    }
    return seconds;
}

void BM_DeleteInterfacesOldestFirst(benchmark::State& state) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    const auto interfaces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CPRefPtr<CPInterface>> made;
        for (int i = 0; i < interfaces; ++i) {
            made.emplace_back(new CPInterface);
        }
        made.clear();
        state.ResumeTiming();
        CollectGarbage();
    }
    state.SetItemsProcessed(state.iterations() * interfaces);
}
BENCHMARK(BM_DeleteInterfacesOldestFirst)->RangeMultiplier(10)->Range(kFewestInterfaces, kMostInterfaces);

bool FlatClaimHolds() {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    return CheckSelfTimedRatio(
        kFlatClaim, []() -> std::optional<double> { return TimedDeletions(kFewestInterfaces); },
        []() -> std::optional<double> { return TimedDeletions(kMostInterfaces); });
}

}  // namespace

int main(int argc, char** argv) {
    const int status = RunBenchmarks(argc, argv);
    const bool flat = FlatClaimHolds();
    return status != 0 || !flat ? 1 : 0;
}
