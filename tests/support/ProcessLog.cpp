// The process's log opens in the folder the tests start in, which outlives
// them all. Opened at its first line instead, it would lie in the scratch
// folder of whichever test logged first, removed when that test ends; past
// its size the log could then start no new file and would drop the one it
// has in the middle of a later test, whose counts of open descriptors and
// blocks would move for it.
#include <gtest/gtest.h>

#include "core/PLog.h"

namespace {

class ProcessLog : public ::testing::Environment {
public:
    void SetUp() override { GetLogStream(); }
};

[[maybe_unused]] ::testing::Environment* const kProcessLog = ::testing::AddGlobalTestEnvironment(new ProcessLog);

}  // namespace
