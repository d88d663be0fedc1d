#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/SourcePaths.h"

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

}  // namespace
