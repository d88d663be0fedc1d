#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SourceLines.h"

namespace {

// A play test that ran the program or set the clock on its own would wait
// for the wall clock, and so for how busy the machine is.
TEST(GameDriverDoor, EveryPlayTestRunsTheProgramThroughTheDriverThatPacesTheGamesClock) {
    EXPECT_EQ(SourceLinesWith("tests/gamedata", {"RunApplication(", "SetClock("},
                              {"tests/gamedata/GameDriver.h", "tests/gamedata/GameDriverTest.cpp"}),
              std::vector<std::string>());
}

}  // namespace
