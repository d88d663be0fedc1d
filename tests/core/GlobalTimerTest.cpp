/*
 * Tests the frame timer task, which reads the installed test clock (milliseconds or high
 * resolution) and writes the shared frame values: DeltaTime scaled by TimeScale, the running
 * GlobalTime, FrameCounter, and the reset FrameSpawnCount. The timer is driven directly through
 * Begin, Update and End, and also through a CPKernel, whose suspend, resume and inactive passes it
 * must respect. Because these values and the clock are process-wide, the fixture sets them up and
 * restores them around every test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/FrameValues.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "platform/Clock.h"
#include "platform/ScriptedMessageSource.h"

namespace {

class GlobalTimerTest : public ::testing::Test {
protected:
    // The test clock must be installed before the timer is constructed, and TimeScale must be
    // reset so earlier tests cannot leak a scale.
    void SetUp() override {
        plat::win::SetClock(&clock);
        TimeScale = 1.0f;
        timer = CPRefPtr<CPGlobalTimer>(new CPGlobalTimer);
    }
    void TearDown() override {
        // The timer is released and collected while the test clock is still installed, and only
        // then is the clock unset. The globals that tests change are then put back.
        timer = nullptr;
        CollectGarbage();
        plat::win::SetClock(nullptr);
        TimeScale = 1.0f;
        g_AppActive = 1;
    }

    plat::win::TestClock clock;
    CPRefPtr<CPGlobalTimer> timer;
};

TEST_F(GlobalTimerTest, FrameTimeIsScaledElapsedTime) {
    struct Case {
        bool highResolution;
        float timeScale;
        uint32_t passMs;
        float expected;
    };
    const std::vector<Case> cases = {
        {true, 1.0f, 20, 0.02f},  {true, 0.5f, 20, 0.01f},  {false, 0.5f, 20, 0.01f},
        {true, 2.0f, 16, 0.032f}, {false, 1.0f, 1, 0.001f}, {true, 0.0f, 20, 0.0f},
    };
    // Expected is milliseconds / 1000 × scale, e.g. 16 ms at 2.0 gives 0.032. Each case uses a new
    // timer, so its first Begin zeroes GlobalTime and one Update leaves GlobalTime equal to
    // DeltaTime.
    for (const Case& c : cases) {
        CPRefPtr<CPGlobalTimer> fresh(new CPGlobalTimer);
        clock.SetHighResolution(c.highResolution);
        TimeScale = c.timeScale;
        ASSERT_TRUE(fresh->Begin());
        EXPECT_EQ(fresh->IsHighResolution(), c.highResolution);
        clock.AdvanceMilliseconds(c.passMs);
        fresh->Update();
        EXPECT_FLOAT_EQ(DeltaTime, c.expected) << c.passMs << " ms at scale " << c.timeScale;
        EXPECT_EQ(GlobalTime, static_cast<double>(DeltaTime)) << "the same scaled value";
    }
}

// The first Begin zeroes the counters and ignores clock time that passed before it. Each Update
// then adds one frame, adds its delta to GlobalTime (10 + 20 + 30 ms = 0.06 s) and resets
// FrameSpawnCount to 0.
TEST_F(GlobalTimerTest, FirstBeginStartsCountsFromZero) {
    FrameCounter = 99;
    GlobalTime = 12.5;
    DeltaTime = 0.7f;
    clock.AdvanceSeconds(3.0);  // before Begin: never counted
    ASSERT_TRUE(timer->Begin());
    EXPECT_EQ(FrameCounter, 0u);
    EXPECT_EQ(GlobalTime, 0.0);
    EXPECT_EQ(DeltaTime, 0.0f);

    const uint32_t passes[] = {10, 20, 30};
    for (const uint32_t ms : passes) {
        FrameSpawnCount = 5;
        clock.AdvanceMilliseconds(ms);
        timer->Update();
        EXPECT_EQ(FrameSpawnCount, 0u);
    }
    EXPECT_EQ(FrameCounter, 3u);
    EXPECT_NEAR(GlobalTime, 0.06, 1e-6);
    EXPECT_FLOAT_EQ(DeltaTime, 0.03f);
}

// After End, a second Begin keeps FrameCounter and GlobalTime, zeroes DeltaTime and skips the 2 s
// gap. A Begin on a running timer returns false.
TEST_F(GlobalTimerTest, EndAndBeginAgainKeepsCounting) {
    ASSERT_TRUE(timer->Begin());
    clock.AdvanceMilliseconds(40);
    timer->Update();
    timer->End();
    EXPECT_FALSE(timer->IsRunning());

    clock.AdvanceSeconds(2.0);
    ASSERT_TRUE(timer->Begin());
    EXPECT_EQ(FrameCounter, 1u);
    EXPECT_NEAR(GlobalTime, 0.04, 1e-6);
    EXPECT_EQ(DeltaTime, 0.0f);
    EXPECT_FALSE(timer->Begin()) << "already running";

    clock.AdvanceMilliseconds(10);
    timer->Update();
    EXPECT_FLOAT_EQ(DeltaTime, 0.01f);
    EXPECT_EQ(FrameCounter, 2u);
}

// Only the 20 ms after ResumeTask count. Neither the 10 ms before suspending nor the 5 s while
// suspended may reach DeltaTime. Killing all tasks and running a pass clears the kernel before the
// next clock mode.
TEST_F(GlobalTimerTest, SuspendedTimeIsNotCounted) {
    for (const bool highResolution : {true, false}) {
        clock.SetHighResolution(highResolution);
        CPKernel kernel;
        CPRefPtr<CPGlobalTimer> fresh(new CPGlobalTimer);
        ASSERT_TRUE(kernel.AddTask(fresh));
        clock.AdvanceMilliseconds(10);
        kernel.SuspendTask(fresh);
        clock.AdvanceSeconds(5.0);
        kernel.ResumeTask(fresh);
        clock.AdvanceMilliseconds(20);
        ASSERT_TRUE(kernel.RunPass());
        EXPECT_FLOAT_EQ(DeltaTime, 0.02f) << "high resolution " << highResolution;
        EXPECT_NEAR(GlobalTime, 0.02, 1e-6);
        kernel.KillAllTasks();
        kernel.RunPass();
    }
}

TEST_F(GlobalTimerTest, MillisecondClockWrapGivesTheShortInterval) {
    clock.SetHighResolution(false);
    // One start wraps the unsigned 32-bit millisecond count past zero and the other crosses its
    // midpoint. In both, the 32 ms that pass must come out as 0.032 s.
    for (const uint32_t start : {0xFFFFFFF0u, 0x7FFFFFF0u}) {
        clock.SetMilliseconds(start);
        ASSERT_TRUE(timer->Begin());
        clock.AdvanceMilliseconds(32);
        timer->Update();
        EXPECT_FLOAT_EQ(DeltaTime, 0.032f) << std::hex << start;
        timer->End();
    }
}

// Records what a task later in the pass sees.
class ProbeTask : public CPTask {
public:
    // Runs after the timer in the same pass. It logs what it sees, then sets the spawn budget to 7
    // so the next pass shows whether the timer reset it.
    void Update() override {
        deltas.push_back(DeltaTime);
        spawnCounts.push_back(FrameSpawnCount);
        FrameSpawnCount = 7;  // spends the budget; the timer resets it
    }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "ProbeTask"; }

    std::vector<float> deltas;
    std::vector<uint32_t> spawnCounts;
};

// The probe is added first, yet it sees the current pass's delta, so the timer's order key must
// place it earlier in the walk. Spawn counts of 0 show the timer cleared the 7. With the app
// inactive, a pass still succeeds but runs no task: the probe logs nothing, FrameCounter stays 2
// and DeltaTime is zeroed.
TEST_F(GlobalTimerTest, LaterTasksSeeThisPassAndInactivePassesGiveZero) {
    plat::win::ScriptedMessageSource messages;
    CPKernel kernel;
    kernel.SetMessageSource(&messages);
    CPRefPtr<ProbeTask> probe(new ProbeTask);
    probe->SetOrderKey(20);
    timer->SetOrderKey(CPGlobalTimer::kOrderKey);
    ASSERT_TRUE(kernel.AddTask(probe));
    ASSERT_TRUE(kernel.AddTask(timer));

    clock.AdvanceMilliseconds(20);
    ASSERT_TRUE(kernel.RunPass());
    clock.AdvanceMilliseconds(30);
    ASSERT_TRUE(kernel.RunPass());
    ASSERT_EQ(probe->deltas.size(), 2u);
    EXPECT_FLOAT_EQ(probe->deltas[0], 0.02f);
    EXPECT_FLOAT_EQ(probe->deltas[1], 0.03f);
    EXPECT_EQ(probe->spawnCounts, (std::vector<uint32_t>{0, 0}));

    g_AppActive = 0;
    clock.AdvanceMilliseconds(40);
    ASSERT_TRUE(kernel.RunPass());
    EXPECT_EQ(DeltaTime, 0.0f);
    EXPECT_EQ(FrameCounter, 2u);
    EXPECT_EQ(probe->deltas.size(), 2u);
    kernel.KillAllTasks();
}

// Constructing the timer makes it the one GetGlobalTimer returns. Releasing it and collecting
// garbage clears that again.
TEST_F(GlobalTimerTest, PublishesItselfWhileItLives) {
    EXPECT_EQ(GetGlobalTimer(), timer.Get());
    EXPECT_EQ(timer->GetKind(), CPTask::KindSystem);
    EXPECT_STREQ(timer->GetTypeName(), "CPGlobalTimer");
    EXPECT_EQ(timer->GetOrderKey(), CPTask::kDefaultOrderKey);
    timer = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetGlobalTimer(), nullptr);
}

}  // namespace
