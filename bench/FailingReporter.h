#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

// The console report, and a loud line on standard error for every
// benchmark whose set-up failed; the program then exits with 1, so a
// failed scene is never mistaken for a skipped one.
class FailingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed_ = true;
                std::fprintf(stderr, "FAILED: %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Runs the benchmarks asked for; 1 when any of them failed.
inline int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FailingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
