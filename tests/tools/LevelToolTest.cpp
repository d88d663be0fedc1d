/*
 * Drives the leveltool program from the build tree on level descriptions written into a scratch
 * folder, checking its exit codes and the text it leaves in tool.out. The write, print, solve and
 * check commands are run in turn, and printed text is fed back to write to show that a round trip
 * gives the same bytes. Parameterised suites pin the full check report for small fixture levels
 * and show that path and vehicle names of any bytes survive print and write. The last test loads
 * the written level into the game kernel and plays the solve output on a scripted keyboard until
 * the win reaches the script.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Input/NInput.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/PLevel.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/input/ScriptedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/FileSizeLimit.h"
#include "support/KeptShadowMatrix.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/ToolRun.h"

namespace {

// A ring opens the door on the way; a teleport carries the block past a
// gap; a strong tile needs two visits.
const char* const kLevel =
    "# ring, door, teleport and a strong tile\n"
    "tile R ring,1\n"
    "tile d doorxplus,1,0\n"
    "tile T teleenter,2\n"
    "tile X teleexit,2\n"
    "map\n"
    "PRdT.XS\n"
    "......F\n"
    "end\n"
    "start 1 1\n";

// Each test names its files relatively, and the scratch folder is held for the whole test.
class LevelToolTest : public ::testing::Test {
protected:
    // RunTool sends standard output to "tool.out" by default, and the exit code is the one
    // WaitForChild reports.
    int Run(std::vector<std::string> args) const { return RunTool("leveltool", std::move(args)); }
    // RunProgram opens tool.out with O_TRUNC, so this holds only what the latest Run printed.
    static std::string Output() {
        const std::vector<uint8_t> bytes = ReadBytes("tool.out");
        return {bytes.begin(), bytes.end()};
    }

    ScratchFolder scratch;
};

TEST_F(LevelToolTest, WritesPrintsAndSolvesALevel) {
    // The level takes its custom letters from the tile records above the map.
    WriteBytes("level.txt", Bytes(kLevel));
    ASSERT_EQ(Run({"write", "level.txt", "level.lvl"}), 0) << Output();
    ASSERT_EQ(Run({"print", "level.lvl"}), 0);
    const std::string printed = Output();
    // The custom letters d and X come back as D and A, so the printed text differs from the source
    // even though it describes the same level.
    EXPECT_NE(printed.find("map\nPRDT.AS\n......F\nend\nstart 1 1\n"), std::string::npos) << printed;
    WriteBytes("printed.txt", Bytes(printed));
    ASSERT_EQ(Run({"write", "printed.txt", "again.lvl"}), 0) << Output();
    // Writing the printed text must give the first file byte for byte, so print loses nothing that
    // write stores.
    EXPECT_EQ(ReadBytes("again.lvl"), ReadBytes("level.lvl"));
    ASSERT_EQ(Run({"solve", "level.lvl"}), 0);
    // Solve prints the rolls as key names on one line, and the last test reads them back one word
    // at a time.
    EXPECT_EQ(Output(), "Right Right Right Right Down Up Down\n");
    // Check also takes the text description, and its 7 rolls match the 7 names above.
    EXPECT_EQ(Run({"check", "level.txt"}), 0);
    EXPECT_NE(Output().find("solvable in 7 rolls"), std::string::npos) << Output();
}

TEST_F(LevelToolTest, RefusesToWriteABrokenLevelAndSaysWhy) {
    // The map has no start record and two F cells, so two separate faults are present.
    WriteBytes("broken.txt", Bytes("map\nP.F\nPPF\nend\n"));
    EXPECT_EQ(Run({"write", "broken.txt", "broken.lvl"}), 1);
    // Both faults are reported, each prefixed with the file name, instead of stopping at the first
    // one.
    EXPECT_EQ(Output(),
              "broken.txt: error: no start: the level needs one \"player\" record\n"
              "broken.txt: error: 2 finishes: the level needs exactly one\n");
    // The refused write leaves no level bytes behind.
    EXPECT_TRUE(ReadBytes("broken.lvl").empty());
}

TEST_F(LevelToolTest, AWriteThatCannotFinishKeepsTheOldLevelFile) {
    WriteBytes("small.txt", Bytes("map\nPPF\nend\nstart 1 1\n"));
    ASSERT_EQ(Run({"write", "small.txt", "level.lvl"}), 0) << Output();
    const std::vector<uint8_t> old = ReadBytes("level.lvl");
    WriteBytes("level.txt", Bytes(kLevel));
    {
        // The limit equals the old file's byte count, so the larger level cannot be written in
        // full. The limit lasts only for this block.
        const FileSizeLimit diskFull(old.size());
        EXPECT_EQ(Run({"write", "level.txt", "level.lvl"}), 1);
    }
    // The failed write must leave the earlier file exactly as it was.
    EXPECT_EQ(ReadBytes("level.lvl"), old);
}

TEST_F(LevelToolTest, ReportsALevelWithoutSolution) {
    WriteBytes("gap.txt", Bytes("map\nP.F\nend\nstart 1 1\n"));
    EXPECT_EQ(Run({"check", "gap.txt"}), 1);
    // With a gap after P, the search finds no move out of the start, so only 1 state is explored.
    EXPECT_EQ(Output(), "gap.txt: error: no solution after 1 states\n");
}

// What the check tells an author beyond the solution: how often a careful
// random player wins, the switches the solution does not need, and the
// rolls before which it waits for moving doors.
struct ReportCase {
    // Used both as the generated test name and as the printed form of the case.
    const char* name;
    const char* level;
    // The whole expected check output, matched exactly.
    const char* report;
};

// Lets gtest show a failing case by its name.
std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.name; }

class LevelToolReport : public ::testing::TestWithParam<ReportCase> {
protected:
    ScratchFolder scratch;
};

TEST_P(LevelToolReport, CheckSaysHowTheLevelPlays) {
    WriteBytes("level.txt", Bytes(GetParam().level));
    EXPECT_EQ(RunTool("leveltool", {"check", "level.txt"}), 0);
    const std::vector<uint8_t> output = ReadBytes("tool.out");
    // Counts such as 5026 of 10000 hold only while the tool's random tries repeat identically from
    // run to run.
    EXPECT_EQ(std::string(output.begin(), output.end()), GetParam().report);
}

// The last lambda names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(
    FixtureLevels, LevelToolReport,
    ::testing::Values(
        ReportCase{"ACorridorIsAlwaysWonByACarefulPlayer", "map\nPPF\nend\nstart 1 1\n",
                   "level.txt: solvable in 2 rolls (2 states): Right Right\n"
                   "level.txt: a careful random player wins 10000 of 10000 tries (100.00%)\n"},
        // On the strong tile, Up wins and Right loses: half the tries win.
        ReportCase{"AForkWithOneLosingWayIsWonHalfTheTime", "map\n.P..\nPSPF\nend\nstart 2 1\n",
                   "level.txt: solvable in 5 rolls (9 states): Right Up Down Right Right\n"
                   "level.txt: a careful random player wins 5026 of 10000 tries (50.26%)\n"},
        ReportCase{"ARingTheDoorNeedsIsNotNamed",
                   "tile R ring,1\ntile D doorxplus,1,0\nmap\nPRDF\nend\nstart 1 1\n",
                   "level.txt: solvable in 3 rolls (3 states): Right Right Right\n"
                   "level.txt: a careful random player wins 10000 of 10000 tries (100.00%)\n"},
        // The door starts open; closing it behind the block changes nothing.
        ReportCase{"ARingoffThatClosesADoorAlreadyCrossedChangesNothing",
                   "tile o ringdouble,1\ntile d doorxplus,1,1\ntile r ringoff,1\nmap\nPodrF\nend\nstart 1 1\n",
                   "level.txt: solvable in 4 rolls (4 states): Right Right Right Right\n"
                   "level.txt: a careful random player wins 10000 of 10000 tries (100.00%)\n"
                   "level.txt: warning: the switch \"ringoff,1\" at (-2, 0) changes nothing: as a plate, the same "
                   "solution wins\n"},
        // The second ring shuts the door, the third must open it again while
        // it still moves from the second.
        ReportCase{"TwoRingsInARowMakeTheSolutionWaitForTheDoor",
                   "tile R ring,1\ntile D doorxplus,1,0\nmap\nPRPPPRRDF\nend\nstart 1 1\n",
                   "level.txt: solvable in 8 rolls (8 states): Right Right Right Right Right Right Right Right\n"
                   "level.txt: a careful random player wins 10000 of 10000 tries (100.00%)\n"
                   "level.txt: the solution waits for the doors to settle before roll 6 (Right)\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Any name a level file can hold, as a path's name and after "enemy" as a
// vehicle's: the tool prints the level as a description that it writes back
// to the very same file. Names of the game's kind print bare.
struct NameCase {
    const char* name;
    // Held as a std::string so it can carry a control byte, and kept apart from the description
    // parser, which only sees plain names.
    std::string record;
    // How print writes the name: bare, or quoted with escapes.
    const char* printed;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class LevelToolNames : public ::testing::TestWithParam<NameCase> {
protected:
    ScratchFolder scratch;
};

TEST_P(LevelToolNames, APrintedLevelWritesBackToTheSameFile) {
    LevelDescription track;
    std::string error;
    // The description yields one object named enemy1 and three paths whose names parse plainly.
    // The odd names are put in afterwards, in the built data.
    ASSERT_TRUE(ParseLevelDescription("map\nPF\nend\nstart 1 1\nobject 20 20 enemy1\n"
                                      "path c_path 0 0 40 0\npath left 0 0 40 0\npath right 0 0 40 0\n",
                                      track, error))
        << error;
    LevelFileData level = BuildLevelFile(track);
    // The last object is the one from the object record. It gets the tested name after the "enemy"
    // prefix.
    level.Objects.back().Name = "enemy" + GetParam().record;
    // A copy of the first path keeps the coordinates 0 0 40 0, which the search below expects.
    level.Paths.push_back(level.Paths.front());
    level.Paths.back().name = GetParam().record;
    const std::vector<uint8_t> bytes = WriteLevelFile(level);
    WriteBytes("level.lvl", bytes);

    ASSERT_EQ(RunTool("leveltool", {"print", "level.lvl"}), 0);
    const std::vector<uint8_t> printed = ReadBytes("tool.out");
    const std::string text(printed.begin(), printed.end());
    // The leading newline and "path " anchor the match to the start of a line.
    EXPECT_NE(text.find(std::string("\npath ") + GetParam().printed + " 0 0 40 0\n"), std::string::npos) << text;
    WriteBytes("printed.txt", printed);
    ASSERT_EQ(RunTool("leveltool", {"write", "printed.txt", "again.lvl"}), 0) << text;
    // The bytes must equal the file built in-process, so every quote and escape that print adds
    // must be undone by write.
    EXPECT_EQ(ReadBytes("again.lvl"), bytes) << text;
}

// Examples of the quoting rule: "c path" prints as "c path" in quotes. "c\"\\p" prints bare,
// because it has no blank and does not start with a quote. In "c \\", the blank forces quotes and
// the backslash doubles.
INSTANTIATE_TEST_SUITE_P(
    Names, LevelToolNames,
    ::testing::Values(NameCase{"OfTheGamesKind", "lane_1", "lane_1"},
                      NameCase{"WithABlank", "c path", "\"c path\""},
                      NameCase{"WithATab", "c\tpath", "\"c\\tpath\""},
                      NameCase{"WithALineBreak", "c\r\npath", "\"c\\r\\npath\""},
                      NameCase{"WithAControlByte", std::string("c\x01") + "path", "\"c\\x01path\""},
                      NameCase{"WithBlanksAround", " c ", "\" c \""},
                      NameCase{"StartingWithAQuote", "\"c", "\"\\\"c\""},
                      NameCase{"WithAQuoteAndABackslashInside", "c\"\\p", "c\"\\p"},
                      NameCase{"WithABlankAndABackslash", "c \\", "\"c \\\\\""},
                      NameCase{"WithBytesAbove127", "caf\xe9", "\"caf\\xe9\""},
                      NameCase{"Empty", "", "\"\""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// An unknown command ends with code 2, the same code that packer gives for a bad call.
TEST_F(LevelToolTest, WithoutAKnownCommandItPrintsItsUsage) { EXPECT_EQ(Run({"draw", "level.txt"}), 2); }

// The whole road: the tool writes the level and finds its solution; the
// game loads the file and the solution's keys, pressed one at a time on
// the scripted keyboard, win it, and the win reaches the script.
TEST_F(LevelToolTest, TheSolutionPlayedOnTheKeyboardWinsTheLevelItWasFoundFor) {
    WriteBytes("level.txt", Bytes(kLevel));
    // The write goes into data/levels/ under the name level3, which Load uses further down.
    ASSERT_EQ(Run({"write", "level.txt", "data/levels/level3.lvl"}), 0) << Output();
    // The solution is computed from the text description, not from the written file.
    ASSERT_EQ(Run({"solve", "level.txt"}), 0);
    std::istringstream keys(Output());

    LogCapture log;
    ResetSettings();
    g_AppActive = 1;
    // Keys are pressed through this backend's SetKey, not through real input.
    auto backend = std::make_shared<plat::input::ScriptedInputBackend>();
    plat::input::SetInputBackend(backend);
    WriteBytes("Actions.cfg", Bytes(""));
    plat::win::ScriptedMessageSource messages;
    CPKernel kernel;
    kernel.SetMessageSource(&messages);
    CPScriptManager scripts;
    CPRefPtr<CNInput> input(new CNInput);
    // Input and the script both run as kernel tasks on each RunPass.
    kernel.AddTask(input);
    // The script's global "seen" is read after play to see what reached it.
    CPRefPtr<CPLuaScript> gameInterface = LoadTestScript("game_interface", kCommandReader);
    scripts.AddScript(gameInterface, {});
    kernel.AddTask(gameInterface);
    const KeptShadowMatrix shadow;
    auto level = std::make_unique<CPLevel>();
    // "level3" names the file written into data/levels above.
    ASSERT_TRUE(level->Load("level3", false, false));
    level->Start();

    const auto pass = [&] {
        // Each pass advances a fixed 1/60 s, so the pass counts below are game time: 60 passes
        // make one second.
        DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(kernel.RunPass());
    };
    const auto settle = [&] {
        // The test waits until the level is idle, with at most 1000 passes, about 16.7 s of game
        // time, so a level that never settles cannot hang the test.
        for (int i = 0; i < 1000 && !(level->OpeningDone && level->BlockAtRest && !level->DroppingIn &&
                                      level->AnimatingCells.empty());
             ++i) {
            pass();
        }
    };
    // These are the key names as solve prints them. A name outside the map makes at() throw, which
    // fails the test.
    const std::map<std::string, plat::input::BYTE> codes = {
        {"Left", plat::input::DIK_LEFT}, {"Right", plat::input::DIK_RIGHT},
        {"Up", plat::input::DIK_UP}, {"Down", plat::input::DIK_DOWN}};
    std::string key;
    int rolls = 0;
    // Each roll waits for the level to settle, holds the key for exactly one pass, then releases
    // it for one pass, so one word gives one press.
    while (keys >> key) {
        settle();
        backend->SetKey(codes.at(key), true);
        pass();
        backend->SetKey(codes.at(key), false);
        pass();
        ++rolls;
    }
    // One more second of game time lets the last roll and the win play out.
    for (int i = 0; i < 60; ++i) {
        pass();
    }
    EXPECT_EQ(rolls, 7);
    // The win must have reached the script as "complete(1);".
    EXPECT_NE(ScriptGlobal(*gameInterface, "seen").find("complete(1);"), std::string::npos)
        << ScriptGlobal(*gameInterface, "seen");
    // The level counted as many moves as the keys pressed.
    EXPECT_EQ(level->Moves, 7);

    // Teardown undoes the setup. The level, the kernel's tasks and this test's references go
    // before garbage collection, and the backend, DeltaTime and settings are put back for the
    // tests that follow.
    level.reset();
    kernel.KillAllTasks();
    input = nullptr;
    gameInterface = nullptr;
    plat::input::SetInputBackend(nullptr);
    DeltaTime = 0.0f;
    CollectGarbage();
    ResetSettings();
}

}  // namespace
