#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDriver.h"
#include "GameFolder.h"
#include "core/FrameValues.h"
#include "platform/Clock.h"
#include "support/CallDoor.h"

namespace gamedata {
namespace {

constexpr uint64_t kPassLimit = 20000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Longer than any pass the game makes, as a busy machine can make one.
constexpr uint32_t kSlowPassMilliseconds = 500;

// The game's time and the driver's passes, read at one pass.
struct Reading {
    double gameSeconds = 0.0;
    uint64_t passes = 0;
};

GameDriver::Step Read(const GameDriver& driver, Reading& reading) {
    return [&driver, &reading] {
        reading = {GlobalTime, driver.Passes()};
        return true;
    };
}

// A pass that takes long on the wall clock moves the game's time as far as
// any other pass does.
TEST(GameDriver, ASlowPassMovesTheGamesTimeNoFurtherThanAnyOther) {
    GameArchiveFolder folder(kWidth, kHeight);
    GameDriver driver(kPassLimit);
    Reading before;
    Reading after;
    driver.Then(GameDriver::WaitFor("menu"));
    driver.Then(Read(driver, before));
    driver.Then([] {
        plat::win::Sleep(kSlowPassMilliseconds);
        return true;
    });
    driver.Then(Read(driver, after));
    driver.Run();

    ASSERT_TRUE(driver.Finished());
    ASSERT_GT(after.passes, before.passes);
    EXPECT_LE(after.gameSeconds - before.gameSeconds,
              static_cast<double>(after.passes - before.passes) * GameDriver::kPassSeconds + 1e-6);
}

// A play test that ran the program or set the clock on its own would wait
// for the wall clock, and so for how busy the machine is.
TEST(GameDriverDoor, EveryPlayTestRunsTheProgramThroughTheDriverThatPacesTheGamesClock) {
    const CallDoor door{"TheProgramAndTheGamesClock",
                        {"CPApplication::RunApplication", "plat::win::SetClock"},
                        {{"tests/gamedata/GameDriver.cpp", kAllOfTheObject,
                          "the driver: runs the program, sets and gives back the clock"}}};
    EXPECT_EQ(WaysAroundTheDoor(door, ObjectsUnder(TestObjectImports(), "tests/gamedata/")),
              std::vector<std::string>());
}

}  // namespace
}  // namespace gamedata
