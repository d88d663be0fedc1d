#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PLog.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

TEST(LogTest, FormatsMessagesAndWritesLogFile) {
    // A log of its own, opened in a folder of its own: the process's log
    // was opened by whichever test came first, in a folder that may be gone,
    // and other test processes truncate the same file.
    ScratchFolder folder;
    CPLog log;
    log.SetEchoToStderr(false);
    std::vector<std::string> lines;
    log.SetCapture([&lines](int, const std::string& text) { lines.push_back(text); });
    LogMessage(&log, 0, "value %d of %s", 42, "test");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "value 42 of test");

    std::ifstream file(log.FilePath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "value 42 of test\n");
}

TEST(LogTest, DXErrorReportNamesTheStatus) {
    LogCapture capture;
    LogDXError("Render/PRender", 77, 0x80004005u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0],
              "DXError if Render/PRender on line 77\nE_FAIL\nAn undetermined error occurred.\n");
}

TEST(LogTest, UnknownStatusStillReports) {
    LogCapture capture;
    LogDXError("Render/PEffect", 3, 0x12345678u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "DXError if Render/PEffect on line 3\nUnknown\nn/a\n");
}
