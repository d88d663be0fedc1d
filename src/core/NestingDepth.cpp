/*
 * Counts a walk's depth and logs only its first refusal, adding the depth found when it is past
 * one beyond the budget.
 */
#include "core/NestingDepth.h"

#include <utility>

#include "core/Budgets.h"
#include "core/PLog.h"

NestingDepth::NestingDepth(std::string file, std::string what, std::string outcome)
    : file_(std::move(file)), what_(std::move(what)), outcome_(std::move(outcome)) {}

bool NestingDepth::Enter() {
    // Widened to 64 bits so the depth plus one cannot overflow.
    if (!Admits(int64_t{depth_} + 1)) {
        return false;
    }
    ++depth_;
    return true;
}

bool NestingDepth::Admits(int64_t levels) {
    if (levels <= kMostNestingLevels) {
        return true;
    }
    Refuse(levels);
    return false;
}

void NestingDepth::Refuse(int64_t levels) {
    if (refused_) {
        return;
    }
    refused_ = true;
    // Entering one level past the budget adds no number; a depth Admits was asked about further
    // past it, such as the budget plus five, is shown in brackets.
    const std::string found = levels == int64_t{kMostNestingLevels} + 1 ? "" : " (" + std::to_string(levels) + ")";
    LogMessage(GetLogStream(), 0, "%s nests %s deeper than %d levels%s; %s", file_.c_str(), what_.c_str(),
               kMostNestingLevels, found.c_str(), outcome_.c_str());
}
