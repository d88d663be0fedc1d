#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FailingReporter.h"

// The failures FailingReporter notes, and each run's time under the name
// the program gives it (no name leaves the run out), for a claim that one
// benchmark costs at most so many times another.
class ClaimReporter : public FailingReporter {
public:
    using Namer = std::function<std::optional<std::string>(const Run&)>;

    explicit ClaimReporter(Namer namer) : namer_(std::move(namer)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (const std::optional<std::string> name = namer_(run)) {
                times_[*name] = run.GetAdjustedRealTime();
            }
        }
        FailingReporter::ReportRuns(runs);
    }

    // Prints the ratio of over to under as what; false, with a line on
    // standard error, when it passes most. Runs filtered to leave either out
    // claim nothing.
    bool RatioHolds(const std::string& over, const std::string& under, const char* what, double most) const {
        const auto top = times_.find(over);
        const auto bottom = times_.find(under);
        if (top == times_.end() || bottom == times_.end() || bottom->second <= 0.0) {
            return true;
        }
        const double ratio = top->second / bottom->second;
        std::printf("%s: %.2f (at most %.2f)\n", what, ratio, most);
        if (ratio > most) {
            std::fprintf(stderr, "FAILED: %s is %.2f, more than %.2f\n", what, ratio, most);
            return false;
        }
        return true;
    }

private:
    Namer namer_;
    std::map<std::string, double> times_;
};
