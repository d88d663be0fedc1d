#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"
#include "support/ToolRun.h"

namespace {

// A benchmark's claim that one side costs at most so many times another is
// judged by PairedRatio, which times the sides by turns over many rounds:
// one run's time of each side, as a reporter sees it, swings past any bound
// on a busy machine. No benchmark source reads a run's time from the
// framework's reports.
TEST(BenchClaims, NoBenchmarkJudgesARunsReportedTime) {
    const std::filesystem::path bench = std::filesystem::path(SourceDir()) / "bench";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bench)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        for (const char* reading :
             {"GetAdjustedRealTime", "GetAdjustedCPUTime", "real_accumulated_time", "cpu_accumulated_time"}) {
            EXPECT_EQ(text.str().find(reading), std::string::npos)
                << entry.path() << " reads " << reading << ": judge the claim through PairedRatio";
        }
    }
    EXPECT_GT(files, 0) << "no benchmark sources under " << bench;
}

// `make bench` runs every bench and fails when any of them failed, wherever
// it stands in the list.
struct BenchRun {
    const char* name;
    std::vector<int> statuses;  // of bench_0, bench_1...
    bool fails;
};

void PrintTo(const BenchRun& run, std::ostream* out) { *out << run.name; }

class MakeBenchTest : public ::testing::TestWithParam<BenchRun> {};

TEST_P(MakeBenchTest, FailsWhenAnyBenchFailed) {
    const ScratchFolder folder;
    for (size_t i = 0; i < GetParam().statuses.size(); ++i) {
        const std::filesystem::path bench = folder.Path() / ("bench_" + std::to_string(i));
        std::ofstream(bench) << "#!/bin/sh\nexit " << GetParam().statuses[i] << "\n";
        std::filesystem::permissions(bench, std::filesystem::perms::owner_all);
    }

    const int status = RunProgram(
        "make", {"-s", "-C", SourceDir(), "bench-run", "BUILD_DIR=" + folder.Path().string()}, "make.txt");

    EXPECT_EQ(status != 0, GetParam().fails) << "make bench ended with " << status;
}

const BenchRun kBenchRuns[] = {
    {"AllPass", {0, 0, 0}, false},
    {"TheFirstFails", {1, 0, 0}, true},
    {"AMiddleOneFails", {0, 1, 0}, true},
    {"TheLastFails", {0, 0, 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, MakeBenchTest, ::testing::ValuesIn(kBenchRuns),
                         [](const ::testing::TestParamInfo<BenchRun>& info) { return info.param.name; });

}  // namespace
