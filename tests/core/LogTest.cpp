#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "support/ChildWait.h"
#include "support/FileSizeLimit.h"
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

namespace {

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// A log file that is another folder's too, as in a copy made by hard
// links, keeps that folder's lines: this log starts a file of its own.
TEST(LogTest, ALogFileWithAnotherNameIsLeftToIt) {
    ScratchFolder folder;
    std::ofstream("other.txt") << "the other folder's log\n";
    std::filesystem::create_hard_link("other.txt", "log.txt");
    CPLog log;
    log.SetEchoToStderr(false);
    LogMessage(&log, 0, "this folder's line");
    EXPECT_EQ(FileText("other.txt"), "the other folder's log\n");
    EXPECT_EQ(FileText("log.txt"), "this folder's line\n");
}

TEST(LogTest, PastItsSizeLimitTheFileBecomesTheOldOneAndANewOneBegins) {
    ScratchFolder folder;
    std::string all;
    {
        CPLog log("log.txt", 100);
        log.SetEchoToStderr(false);
        for (int i = 10; i < 40; ++i) {
            log.Write(0, "line " + std::to_string(i));
            all += "line " + std::to_string(i) + "\n";
        }
    }
    const std::string current = FileText("log.txt");
    const std::string old = FileText("log.old.txt");
    EXPECT_LE(current.size(), 100u);
    EXPECT_GT(old.size(), 90u);
    EXPECT_LE(old.size(), 100u);
    // The newest lines, in order, across the two files.
    EXPECT_EQ(all.substr(all.size() - old.size() - current.size()), old + current);
    EXPECT_FALSE(std::filesystem::exists("log.old.old.txt"));
}

// A line the system cuts short at its size limit is taken back from the
// old file, not left there in half, and goes whole into the new one.
TEST(LogTest, ALineCutByAFileSizeLimitIsTakenBackAndWrittenWholeToTheNewFile) {
    ScratchFolder folder;
    std::string all;
    {
        CPLog log("log.txt", kMostLogFileBytes);
        log.SetEchoToStderr(false);
        const FileSizeLimit limit(100);
        for (int i = 10; i < 40; ++i) {
            log.Write(0, "line " + std::to_string(i));
            all += "line " + std::to_string(i) + "\n";
        }
    }
    const std::string current = FileText("log.txt");
    const std::string old = FileText("log.old.txt");
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(old.back(), '\n');
    EXPECT_EQ(all.substr(all.size() - old.size() - current.size()), old + current);
}

// Writes far more than the system lets one file hold, then ends the
// process: 0 when the last line still reached the log.
[[noreturn]] void WriteLogUnderFileSizeLimit() {
    EndThisProcessWhenHung();
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    CPLog log("log.txt", kMostLogFileBytes);
    log.SetEchoToStderr(false);
    for (int i = 0; i < 1000; ++i) {
        log.Write(0, "a line of the log that is forty bytes " + std::to_string(i % 10));
    }
    log.Write(0, "the last line");
    const bool kept = FileText("log.txt").find("the last line\n") != std::string::npos;
    std::_Exit(kept ? 0 : 3);
}

TEST(LogDeathTest, AFileSizeLimitOfTheSystemNeitherEndsTheProgramNorStopsTheLog) {
    ScratchFolder folder;
    EXPECT_EXIT(WriteLogUnderFileSizeLimit(), ::testing::ExitedWithCode(0), "");
}

namespace {

struct LongLineCase {
    std::string name;
    std::string message;
    std::string logged;
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

// The texture name of a hostile data file, quoted whole by its loader.
const std::string kHugeName(200000, 'n');
// Two-byte letters from where the mark would begin on.
const std::string kLettersAcrossTheCut = [] {
    std::string text(kMostLogLineBytes - 7, 'a');
    for (int i = 0; i < 100; ++i) {
        text += "ж";
    }
    return text;
}();

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

// However long a message is, the file, and what a test captures, get one
// line of at most the bound, cut at a character's start with a mark.
TEST_P(LongLineTest, ReachesTheLogAsOneShortLine) {
    const LongLineCase& c = GetParam();
    ScratchFolder folder;
    CPLog log;
    log.SetEchoToStderr(false);
    std::vector<std::string> lines;
    log.SetCapture([&lines](int, const std::string& text) { lines.push_back(text); });
    LogMessage(&log, 0, "%s", c.message.c_str());
    EXPECT_EQ(lines, std::vector<std::string>{c.logged});
    EXPECT_EQ(FileText(log.FilePath()), c.logged + "\n");
    EXPECT_LE(c.logged.size(), kMostLogLineBytes);
}

INSTANTIATE_TEST_SUITE_P(
    LogTest, LongLineTest,
    ::testing::Values(
        LongLineCase{"AtTheBoundWhole", std::string(kMostLogLineBytes, 'a'), std::string(kMostLogLineBytes, 'a')},
        LongLineCase{"OneBytePastCutWithTheMark", std::string(kMostLogLineBytes + 1, 'a'),
                     std::string(kMostLogLineBytes - 6, 'a') + " [...]"},
        LongLineCase{"AHugeQuotedNameCut", "Texture \"" + kHugeName + "\" is refused",
                     ("Texture \"" + kHugeName).substr(0, kMostLogLineBytes - 6) + " [...]"},
        LongLineCase{"ALetterAcrossTheCutLeftOutWhole", kLettersAcrossTheCut,
                     std::string(kMostLogLineBytes - 7, 'a') + " [...]"}),
    [](const ::testing::TestParamInfo<LongLineCase>& info) { return info.param.name; });

}  // namespace
