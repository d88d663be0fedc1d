/*
 * Checks the script functions for course and timing state. Split times, rounds, race flags,
 * checkpoint records, mission sources and the bonus list are read and written through the
 * fixture's CPGameData. The timer fixture runs a CPGlobalTimer inside a CPKernel on a test clock
 * and checks the global DeltaTime after each pass. The parameterised cases check that a time scale
 * the timer cannot use is logged and ignored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "platform/Clock.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

class CourseFunctionsTest : public ::testing::Test {
protected:
    void TearDown() override { CollectGarbage(); }


    // The probed functions read and write this game data, so the tests set and check its fields
    // directly.
    CPGameData data;
};

struct SplitCase {
    const char* time;
    const char* split;
};

TEST_F(CourseFunctionsTest, GetFormattedTimeSplitsIntoMinutesSecondsHundredths) {
    // Hundredths are truncated, not rounded: 83.456 gives 1 minute, 23 seconds and 45 hundredths,
    // and 59.999 gives 99 hundredths. The quoted '90' counts as the number 90.
    const SplitCase cases[] = {
        {"59.999", "0:59:99"}, {"60", "1:0:0"},  {"3725.5", "62:5:50"}, {"83.456", "1:23:45"},
        {"0", "0:0:0"},        {"'90'", "1:30:0"},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(ProbeResult(std::string("result = table.concat({GetFormattedTime(") + c.time + ")}, ':')"), c.split)
            << c.time;
    }
}

TEST_F(CourseFunctionsTest, UpdateRoundsTimeMarksTheRoundsReached) {
    data.Rounds.CurrentRound = 3;
    data.Rounds.RoundTimes[0] = 83.456f;
    // With CurrentRound 3, the flags at keys 4, 8 and 12 are set and the other seven are not. Keys
    // 1 to 3 hold the split of round 1's time, 83.456.
    const std::string source = R"(
local count, t = UpdateRoundsTime()
local flags = ""
for k = 4, 40, 4 do flags = flags .. (t[k] and "1" or "0") end
result = count .. "|" .. t[1] .. ":" .. t[2] .. ":" .. t[3] .. "|" .. flags
)";
    EXPECT_EQ(ProbeResult(source), "40|1:23:45|1110000000");
}

TEST_F(CourseFunctionsTest, RoundAndRaceStateLiveInTheGameData) {
    // SetRoundTime writes both RoundTime and SecondRoundTime. SetCurrentRace(6) is read back
    // through GetCurrentMission.
    ProbeResult("SetNumRounds(4) SetRoundTime(12.5) SetLevelStarted(0) SetLevelTransportCount(3) SetCurrentRace(6)");
    EXPECT_EQ(data.RoundsNumber, 4);
    EXPECT_FLOAT_EQ(data.RoundTime, 12.5f);
    EXPECT_FLOAT_EQ(data.SecondRoundTime, 12.5f);
    EXPECT_TRUE(data.LevelStarted) << "the number 0 is a true flag";
    EXPECT_EQ(data.TransportCount, 3);
    // The expected string joins five answers: 4, 12.5, true, 6 and 1.
    EXPECT_EQ(ProbeResult("result = GetRoundsNumber() .. GetRoundTime() .. tostring(IsLevelStarted()) .. "
                         "GetCurrentMission() .. GetCurrentRound()"),
              "412.5true61");
}

TEST_F(CourseFunctionsTest, CheckPointInfoPutsTheFloatLast) {
    // The float comes first in the record but last in GetCheckPointInfo's results. With one
    // record, indices 1 and -1 return nothing, so select('#') gives 0 for each.
    data.CheckPoints.push_back(CheckPointRecord{2.5f, 7, 8, 9, {}, 0, {}});
    EXPECT_EQ(ProbeResult("result = GetCheckPointsCount() .. '|' .. table.concat({GetCheckPointInfo(0)}, ',') .. "
                         "'|' .. select('#', GetCheckPointInfo(1)) .. select('#', GetCheckPointInfo(-1))"),
              "1|7,8,9,2.5|00");
}

// Sources stand at the level's points of their names; an unknown point,
// or no level at all, leaves a source at the origin.
TEST_F(CourseFunctionsTest, MissionSourcesStandAtTheLevelsPoints) {
    const ScratchFolder folder;
    const LogCapture log;
    // The file names two sources of kind "pack": one at the level's point "north" and one at the
    // unknown point "nowhere".
    WriteBytes("data/levels/race1", Bytes("2 0 0 0\nsources\nnorth pack 1 1\nnowhere pack 0 2\n"));
    // LoadMissionInfo is given no level, yet it finds this one's points once the level exists.
    auto level = std::make_unique<CPLevel>();
    level->Sources["north"] = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    RunProbe("LoadMissionInfo('race1')");
    const std::vector<SourceRecord>& sources = data.MissionSources.at("pack");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(sources[1].Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Mission source at unknown point nowhere"));
    EXPECT_EQ(data.CheckPoints.size(), 1u);

    // With the level gone, the same file loads again and even the known point falls back to the
    // origin.
    level.reset();
    RunProbe("LoadMissionInfo('race1')");
    EXPECT_EQ(data.MissionSources.at("pack").at(0).Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(CourseFunctionsTest, BonusListKeepsOrderAndHoldsItsObjects) {
    CPRefPtr<CPGameObject> objects[] = {CPRefPtr<CPGameObject>(new CPGameObject("a")),
                                        CPRefPtr<CPGameObject>(new CPGameObject("b"))};
    const std::string a = CPScriptHandles::Format(objects[0].Get());
    const std::string b = CPScriptHandles::Format(objects[1].Get());
    // StringToPointer turns the formatted handles back into the two objects inside the script.
    const std::string source = "local a, b = StringToPointer('" + a + "'), StringToPointer('" + b + "')\n" + R"(
AddBonus(b, 20) AddBonus(a, 10) AddBonus(nil, 30) AddBonus(a, 40)
EraseBonus(a) EraseBonus(nil)
result = GetBonusesCount()
for _, entry in ipairs(GetBonusList()) do
  result = result .. "|" .. PointerToString(entry[1]) .. "=" .. entry[2]
end
)";
    // EraseBonus(a) removes only a's first entry, (a, 10), and EraseBonus(nil) removes nothing.
    // The nil entry prints as 0, and the entries keep the order they were added in.
    EXPECT_EQ(ProbeResult(source), "3|" + b + "=20|0=30|" + a + "=40");
    // The list holds one reference to a, besides the test's own, and ClearBonuses drops it.
    EXPECT_EQ(objects[0]->GetRefCount(), 2);
    ProbeResult("ClearBonuses()");
    EXPECT_EQ(objects[0]->GetRefCount(), 1);
    EXPECT_EQ(objects[1]->GetRefCount(), 1);
}

// The frame timer runs in a kernel on a clock that moves only when told.
class TimerFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the test clock installed, time moves only through AdvanceMilliseconds in Pass.
        plat::win::SetClock(&clock);
        timer->SetOrderKey(CPGlobalTimer::kOrderKey);
        ASSERT_TRUE(kernel.AddTask(timer));
    }
    // TimeScale and DeltaTime are globals, so they are put back for the next test.
    void TearDown() override {
        plat::win::SetClock(nullptr);
        TimeScale = 1.0f;
        DeltaTime = 0.0f;
    }

    // One pass of the kernel, after the given milliseconds.
    void Pass(uint32_t milliseconds) {
        clock.AdvanceMilliseconds(milliseconds);
        kernel.RunPass();
    }

    plat::win::TestClock clock;
    CPKernel kernel;
    CPRefPtr<CPGlobalTimer> timer{new CPGlobalTimer};
};

TEST_F(TimerFunctionsTest, StoppedTimerResumesWithoutCountingThePause) {
    Pass(20);
    RunProbe("StopGlobalTimer()");
    EXPECT_EQ(DeltaTime, 0.0f);
    Pass(20);
    // The 10,000 ms spent stopped never reaches DeltaTime; the first pass after StartGlobalTimer
    // gives only its own 20 ms.
    Pass(10'000);
    EXPECT_EQ(DeltaTime, 0.0f);
    // A stopped timer is no longer among the kernel's running tasks.
    EXPECT_FALSE(kernel.IsRunning(timer.Get()));
    RunProbe("StartGlobalTimer()");
    Pass(20);
    EXPECT_FLOAT_EQ(DeltaTime, 0.02f);
}

TEST_F(TimerFunctionsTest, StopAndStartInOnePassListTheTimerOnce) {
    Pass(20);
    RunProbe("StopGlobalTimer() StartGlobalTimer()");
    // Stopping and starting in one probe must not list the timer twice.
    EXPECT_EQ(kernel.RunningCount(), 1u);
    Pass(20);
    EXPECT_FLOAT_EQ(DeltaTime, 0.02f);
}

TEST_F(TimerFunctionsTest, SetTempScalesTheFollowingFrames) {
    RunProbe("SetTemp(0.5)");
    Pass(20);
    EXPECT_FLOAT_EQ(DeltaTime, 0.01f);
    Pass(20);
    EXPECT_FLOAT_EQ(DeltaTime, 0.01f);
    // GetFullTime gives the unscaled frame time, 20 ms as a float, which prints as
    // 0.019999999552965. DeltaTime is half that.
    EXPECT_EQ(ProbeResult("result = GetTemp() .. ',' .. GetFullTime()"), "0.5,0.019999999552965");
}

// A factor the frame timer cannot carry out is logged and the call
// ignored: the frames keep the scale set before.
struct TimeScaleCase {
    std::string name;
    std::string factor;
    std::string logged;
};

void PrintTo(const TimeScaleCase& c, std::ostream* out) { *out << c.name; }

class TimeScaleTest : public TimerFunctionsTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(TimeScaleTest, AFactorOutOfRangeIsIgnored) {
    const TimeScaleCase& c = GetParam();
    // Scale 2 is set first so an ignored factor can be seen: 20 ms still gives 0.04.
    RunProbe("SetTemp(2)");
    LogCapture log;
    RunProbe("SetTemp(" + c.factor + ")");
    // The log names the function and the field, followed by the rejected value as printed.
    EXPECT_TRUE(log.Contains("SetTemp, field \"time scale\": " + c.logged)) << c.factor;
    EXPECT_EQ(ProbeResult("result = GetTemp()"), "2");
    Pass(20);
    EXPECT_FLOAT_EQ(DeltaTime, 0.04f);
}

INSTANTIATE_TEST_SUITE_P(SetTemp, TimeScaleTest,
                         ::testing::Values(TimeScaleCase{"ATrillion", "1e12", "1e+12"},
                                           TimeScaleCase{"Negative", "-1", "-1"},
                                           TimeScaleCase{"NotANumber", "0/0", "nan"},
                                           TimeScaleCase{"Infinite", "1/0", "inf"}),
                         [](const ::testing::TestParamInfo<TimeScaleCase>& info) { return info.param.name; });

// Each clearer zeroes DeltaTime only for the pass just run; the next pass measures its own 20 ms
// again.
TEST_F(TimerFunctionsTest, ClearersZeroThisPassOnly) {
    for (const char* clearer : {"ClearTimer()", "ClearGlobalTimer()"}) {
        Pass(20);
        RunProbe(clearer);
        EXPECT_EQ(DeltaTime, 0.0f) << clearer;
        Pass(20);
        EXPECT_FLOAT_EQ(DeltaTime, 0.02f) << clearer;
    }
}

}  // namespace
