// Building a path's ring of nodes from many short segments: 1,000 to
// 100,000 straight segments of 2 units, up to the longest path the nodes
// allow. The time should grow with the count of segments, not with its
// square (each node's two points are found walking on from the last ones).
#include <benchmark/benchmark.h>

#include <vector>

#include "FailingReporter.h"
#include "core/PLog.h"
#include "scene/SplinePath.h"

namespace {

std::vector<SplineSegment> ShortSegments(int count) {
    std::vector<SplineSegment> segments(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto x = static_cast<float>(2 * i);
        SplineSegment& segment = segments[static_cast<size_t>(i)];
        segment.p0 = {x, 0.0f, 0.0f};
        segment.p1 = {x + 2.0f / 3.0f, 0.0f, 0.0f};
        segment.p2 = {x + 4.0f / 3.0f, 0.0f, 0.0f};
        segment.p3 = {x + 2.0f, 0.0f, 0.0f};
    }
    return segments;
}

void BuildRing(benchmark::State& state) {
    const std::vector<SplineSegment> segments = ShortSegments(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SplinePath path;
        if (!path.Build(segments, "Bench path")) {
            state.SkipWithError("the path was refused");
            return;
        }
        benchmark::DoNotOptimize(path.GetFirstNode());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BuildRing)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(false);
    return RunBenchmarks(argc, argv);
}
