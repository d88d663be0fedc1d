// The collector's cost. A collection of objects each of a class of its own
// (a model's lights carry their names in their classes) costs the same for
// each object however many there are, its line one short line; deleting
// what a refused load made costs what the load let go, however many
// objects from before wait in the garbage list. The log goes to a game
// folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FailingReporter.h"
#include "GameBenchFolder.h"
#include "core/PLog.h"
#include "core/PRefObject.h"

namespace {

class Named : public CPRefObject {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return name_.c_str(); }

private:
    std::string name_;
};

// Released, so waiting in the garbage list.
void Release(const std::string& name) {
    CPRefObject* const object = new Named(name);
    object->AddRef();
    object->Release();
}

void BM_CollectObjectsOfDistinctClasses(benchmark::State& state) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    const auto objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < objects; ++i) {
            Release("CPGameObject - light" + std::to_string(i));
        }
        state.ResumeTiming();
        CollectGarbage();
    }
    state.SetComplexityN(objects);
}
BENCHMARK(BM_CollectObjectsOfDistinctClasses)->RangeMultiplier(2)->Range(10000, 80000)->Complexity(benchmark::oN);

void BM_CollectWhatALoadMadeBehindWaitingObjects(benchmark::State& state) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    for (int64_t i = 0; i < state.range(0); ++i) {
        Release("waiting");
    }
    for (auto _ : state) {
        const uint64_t mark = ObjectsMade();
        for (int i = 0; i < 100; ++i) {
            Release("made");
        }
        CollectGarbageMadeSince(mark);
    }
    CollectGarbage();
}
BENCHMARK(BM_CollectWhatALoadMadeBehindWaitingObjects)->RangeMultiplier(10)->Range(10, 100000);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
