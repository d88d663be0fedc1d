/*
 * Parses short level descriptions, builds a level file from each and runs CheckLevelRecords over
 * its records. The issues found are compared in order, each with its error or warning prefix,
 * against the case's list. An empty list means the level passes every check. In the maps P is a
 * plate, F the finish and '.' no tile, while tile lines bind other letters. The start line gives
 * the player's map line and letter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/puzzle/LevelCheck.h"
#include "game/puzzle/LevelDescription.h"

namespace {

struct CheckCase {
    const char* name;
    const char* text;
    // "error: ..." or "warning: ..." in the order found.
    std::vector<std::string> issues;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class LevelCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LevelCheckTest, TheChecksFindWhatMakesALevelUnplayable) {
    LevelDescription description;
    std::string error;
    // A case that does not parse stops here with the parser's message, so every case tests the
    // checks and not the parser.
    ASSERT_TRUE(ParseLevelDescription(GetParam().text, description, error)) << error;
    std::vector<std::string> found;
    for (const LevelIssue& issue : CheckLevelRecords(BuildLevelFile(description))) {
        // The prefix joined to the issue text makes one string per issue, so order and severity
        // are compared together.
        found.push_back((issue.IsError ? "error: " : "warning: ") + issue.Text);
    }
    EXPECT_EQ(found, GetParam().issues);
}

std::string CheckCaseName(const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; }

// In two_starts, the start line and an object named player give two player records. In
// two_tiles_on_a_cell, origin 0 0 puts the P cell's plate at (0, 0), under the strong tile. The
// teleport case's entry names group 2 and its exit group 3, so neither matches; the warning on the
// exit comes before the error on the entry. A door's last parameter 1 asks for it to start open.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelCheckTest,
    ::testing::Values(
        CheckCase{"sound_level", "tile R ring,1\ntile o doorxplus,1,1\nmap\nPRoF\nend\nstart 1 1\n", {}},
        CheckCase{"no_start", "map\nPF\nend\n", {"error: no start: the level needs one \"player\" record"}},
        CheckCase{"two_starts",
                  "map\nPF\nend\nstart 1 1\nobject 0 0 player\n",
                  {"error: 2 starts: the level needs exactly one"}},
        CheckCase{"start_on_no_tile", "map\nP.F\nend\nstart 1 2\n", {"error: the start at (0, 0) lies on no tile"}},
        CheckCase{"no_finish", "map\nPP\nend\nstart 1 1\n", {"error: 0 finishes: the level needs exactly one"}},
        CheckCase{"two_finishes", "map\nPFF\nend\nstart 1 1\n", {"error: 2 finishes: the level needs exactly one"}},
        CheckCase{"two_tiles_on_a_cell",
                  "origin 0 0\nmap\nPF\nend\nstart 1 1\nobject 0 0 strong\n",
                  {"error: tile \"strong\" at (0, 0) shares its cell with \"plate\""}},
        CheckCase{"tile_off_the_board",
                  "map\nPF\nend\nstart 1 1\nobject 22 0 plate\n",
                  {"error: tile \"plate\" at (22, 0) lies outside the board"}},
        CheckCase{"unknown_type",
                  "tile Q ring4\nmap\nPQF\nend\nstart 1 1\n",
                  {"error: tile \"ring4\" at (0, 0) has no known type"}},
        CheckCase{"teleport_without_destination",
                  "tile T teleenter,2\ntile X teleexit,3\nmap\nPTXF\nend\nstart 1 1\n",
                  {"warning: teleport exit \"teleexit,3\" is reached by no entry",
                   "error: teleport entry \"teleenter,2\" has no destination"}},
        CheckCase{"door_without_ring",
                  "tile d doorxplus,4,0\nmap\nPdF\nend\nstart 1 1\n",
                  {"error: door group 4 is switched by no ring"}},
        CheckCase{"open_door_closed_by_a_ringoff_only",
                  "tile O ringoff,4\ntile o doorxplus,4,1\nmap\nPOoF\nend\nstart 1 1\n",
                  {"error: door group 4 should start open, but no ring or ringdouble names it first, so it "
                   "starts closed"}},
        CheckCase{"three_doors_in_a_group",
                  "tile R ring,1\ntile d doorxplus,1,0\nmap\nPRdddF\nend\nstart 1 1\n",
                  {"warning: door group 1 has 3 doors: only the first and the last switch"}},
        CheckCase{"ring_without_doors",
                  "tile R ring,5\nmap\nPRF\nend\nstart 1 1\n",
                  {"warning: \"ring,5\" names door group 5, which has no door"}},
        CheckCase{"race_record", "map\nPF\nend\nstart 1 1\nobject 4 4 src_pump\n",
                  {"error: \"src_pump\" is a race record; puzzle levels hold none"}},
        CheckCase{"vehicle_without_paths", "map\nPF\nend\nstart 1 1\nobject 4 4 enemy1\npath c_path 0 0 9 9\n",
                  {"error: vehicle \"enemy1\" needs the paths \"c_path\", \"left\" and \"right\" to drive along"}},
        CheckCase{"vehicle_with_its_paths",
                  "map\nPF\nend\nstart 1 1\nobject 4 4 enemy1\npath c_path 0 0 9 9\npath left 0 0 9 9\n"
                  "path right 0 0 9 9\n",
                  {}}),
    CheckCaseName);

}  // namespace
