// One kernel pass over 1,000 no-op tasks beside a plain loop of 1,000
// virtual calls: the pass should cost at most three times the loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/PKernel.h"

namespace {

constexpr int kTasks = 1000;

class NoOpTask : public CPTask {
public:
    void Update() override { benchmark::ClobberMemory(); }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "NoOpTask"; }
};

struct Callable {
    virtual ~Callable() = default;
    virtual void Update() = 0;
};

struct NoOpCallable : Callable {
    void Update() override { benchmark::ClobberMemory(); }
};

struct OtherNoOpCallable : Callable {
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_KernelPass(benchmark::State& state) {
    CPKernel kernel;
    for (int i = 0; i < kTasks; ++i) {
        CPRefPtr<CPTask> task(new NoOpTask);
        task->SetOrderKey(i % 7);
        kernel.AddTask(task);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel.RunPass());
    }
}
BENCHMARK(BM_KernelPass);

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Callable>> calls;
    for (int i = 0; i < kTasks; ++i) {
        // Two classes, so the calls stay virtual.
        if (i % 2 == 0) {
            calls.push_back(std::make_unique<NoOpCallable>());
        } else {
            calls.push_back(std::make_unique<OtherNoOpCallable>());
        }
    }
    for (auto _ : state) {
        for (auto& call : calls) {
            Callable* target = call.get();
            benchmark::DoNotOptimize(target);
            target->Update();
        }
    }
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace

BENCHMARK_MAIN();
