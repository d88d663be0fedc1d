#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/PLog.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

TEST(LogTest, FormatsMessagesAndWritesLogFile) {
    // The log opens on first use; a folder of its own keeps other test
    // processes from truncating the same file.
    ScratchFolder folder;
    LogCapture capture;
    LogMessage(GetLogStream(), 0, "value %d of %s", 42, "test");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "value 42 of test");

    std::ifstream file(GetLogStream()->FilePath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("value 42 of test\n"), std::string::npos);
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
