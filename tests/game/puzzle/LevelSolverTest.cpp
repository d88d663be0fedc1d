/*
 * Parses level descriptions in their text format, builds a level file from each and runs
 * LevelSolver on it. The move keys found, joined with spaces, are compared against the shortest
 * expected sequence. Keys turns an unsolved result into "none", so a level that cannot be won is
 * told apart from an empty win. A separate test gives the solver a limit of 10 on a 4 by 4 board
 * and expects it to report that it gave up, not a plain failure.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelSolver.h"

namespace {

struct SolveCase {
    const char* name;
    const char* text;
    // The shortest rolls, or "none".
    const char* moves;
};

void PrintTo(const SolveCase& c, std::ostream* out) { *out << c.name; }

class LevelSolverTest : public ::testing::TestWithParam<SolveCase> {};

std::string Keys(const LevelSolution& solution) {
    if (!solution.Solved) {
        return "none";
    }
    std::string keys;
    for (const LevelMove move : solution.Moves) {
        // A space goes before every key but the first.
        keys += keys.empty() ? "" : " ";
        keys += LevelMoveKey(move);
    }
    return keys;
}

TEST_P(LevelSolverTest, TheSearchFindsTheShortestWin) {
    LevelDescription description;
    std::string error;
    ASSERT_TRUE(ParseLevelDescription(GetParam().text, description, error)) << error;
    const LevelSolution solution = LevelSolver().Solve(BuildLevelFile(description));
    EXPECT_EQ(Keys(solution), GetParam().moves);
    // None of these boards may run past the default limit.
    EXPECT_FALSE(solution.GaveUp);
}

std::string SolveCaseName(const ::testing::TestParamInfo<SolveCase>& info) { return info.param.name; }

// Map letters run towards world -x, so Left (+x) moves one letter left.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelSolverTest,
    ::testing::Values(
        SolveCase{"one_roll", "map\nFP\nend\nstart 1 2\n", "Left"},
        SolveCase{"start_on_the_only_tile", "map\nF\nend\nstart 1 1\n", ""},
        SolveCase{"strong_tile_takes_two_visits", "map\nFSP\nend\nstart 1 3\n", "Left Left Right Left"},
        SolveCase{"ring_opens_the_door", "tile R ring,1\ntile d doorxplus,1,0\nmap\nPRdF\nend\nstart 1 1\n",
                  "Right Right Right"},
        SolveCase{"closed_door_without_its_ring_blocks", "tile d doorxplus,1,0\nmap\nPdF\nend\nstart 1 1\n", "none"},
        SolveCase{"teleport_carries_the_block",
                  "tile T teleenter,1\ntile X teleexit,1\nmap\nPT.XF\nend\nstart 1 1\n", "Right Right"},
        SolveCase{"every_tile_but_the_finish_first",
                  "map\nPPP\nPFP\nPPP\nend\nstart 1 1\n", "Right Right Down Down Left Left Up Right"},
        SolveCase{"a_gap_cannot_be_crossed", "map\nP.F\nend\nstart 1 1\n", "none"}),
    SolveCaseName);

TEST(LevelSolver, ASearchOverItsLimitGivesUp) {
    LevelDescription description;
    std::string error;
    ASSERT_TRUE(ParseLevelDescription("map\nPPPP\nPPPP\nPPPP\nPPPF\nend\nstart 1 1\n", description, error));
    const LevelSolution solution = LevelSolver(10).Solve(BuildLevelFile(description));
    EXPECT_FALSE(solution.Solved);
    EXPECT_TRUE(solution.GaveUp);
}

}  // namespace
