// One kernel pass over 1,000 no-op tasks beside a plain loop of 1,000
// virtual calls: the pass should cost at most three times the loop, the two
// timed by turns; the program fails when it does not.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "FailingReporter.h"
#include "PairedRatio.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PRefObject.h"

namespace {

constexpr int kTasks = 1000;
constexpr PairedRatio kPassClaim{"kernel pass / plain virtual loop", 3.0, 21, 2000};

class NoOpTask : public CPTask {
public:
    // Clobbering memory gives each call an effect the compiler must keep, the same work the loop's
    // callables do.
    void Update() override { benchmark::ClobberMemory(); }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "NoOpTask"; }
};

// The loop's own interface, so that every call goes through a virtual table as a task's Update
// does.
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

using Calls = std::vector<std::unique_ptr<Callable>>;

void AddTasks(CPKernel& kernel) {
    for (int i = 0; i < kTasks; ++i) {
        CPRefPtr<CPTask> task(new NoOpTask);
        // Spreads the tasks over seven keys, 0 to 6: keys 0 to 5 get 143 tasks each and key 6 gets
        // 142; task 9, for one, gets key 2.
        task->SetOrderKey(i % 7);
        kernel.AddTask(task);
    }
}

// Two classes, so the calls stay virtual.
Calls MakeCalls() {
    Calls calls;
    for (int i = 0; i < kTasks; ++i) {
        // Alternating the two classes gives 500 of each.
        if (i % 2 == 0) {
            calls.push_back(std::make_unique<NoOpCallable>());
        } else {
            calls.push_back(std::make_unique<OtherNoOpCallable>());
        }
    }
    return calls;
}

void CallAll(const Calls& calls) {
    for (const auto& call : calls) {
        Callable* target = call.get();
        // The compiler can no longer tell which class the pointer holds, so it must make the
        // virtual call.
        benchmark::DoNotOptimize(target);
        target->Update();
    }
}

void BM_KernelPass(benchmark::State& state) {
    // The kernel and its tasks are built before the timed loop, so only the passes are measured.
    CPKernel kernel;
    AddTasks(kernel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel.RunPass());
    }
}
BENCHMARK(BM_KernelPass);

void BM_PlainVirtualLoop(benchmark::State& state) {
    const Calls calls = MakeCalls();
    for (auto _ : state) {
        CallAll(calls);
    }
}
BENCHMARK(BM_PlainVirtualLoop);

bool PassClaimHolds() {
    bool holds = false;
    {
        CPKernel kernel;
        AddTasks(kernel);
        const Calls calls = MakeCalls();
        holds = CheckPairedRatio(
            kPassClaim, [&calls] { CallAll(calls); }, [&kernel] { benchmark::DoNotOptimize(kernel.RunPass()); });
    }
    CollectGarbage();
    return holds;
}

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(false);
    const int status = RunBenchmarks(argc, argv);
    // A failed claim returns 1; otherwise the benchmark status is returned.
    return PassClaimHolds() ? status : 1;
}
