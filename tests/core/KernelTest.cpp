/*
 * Tests CPKernel, which keeps running tasks ordered by key, runs one Update walk per RunPass, and
 * loops passes in Run until its message source yields a quit. Recording tasks append each callback
 * to a shared event log, so the tests can compare the order of updates, ends, pauses and unpauses.
 * They cover suspending, killing and adding tasks in the middle of a walk, deferred release of
 * objects, inactive passes, and what Run does once its loop ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PConfig.h"
#include "core/PKernel.h"
#include "platform/ScriptedMessageSource.h"

namespace {

using plat::win::WM_QUIT;

// Logs its name on Update and a prefixed name on End, Pause and Unpause. The onUpdate callback
// lets a test act on the kernel in the middle of a walk.
class RecordingTask : public CPTask {
public:
    RecordingTask(std::vector<std::string>* events, std::string name, int32_t key)
        : events_(events), name_(std::move(name)) {
        SetOrderKey(key);
    }
    void Update() override {
        events_->push_back(name_);
        if (onUpdate) {
            onUpdate();
        }
    }
    void End() override {
        events_->push_back("end:" + name_);
        // Chains to the base so the task's own running state is still updated.
        CPTask::End();
    }
    void Pause() override { events_->push_back("pause:" + name_); }
    void Unpause() override { events_->push_back("unpause:" + name_); }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "RecordingTask"; }

    std::function<void()> onUpdate;

private:
    // Points at the fixture's log, which must outlive the task.
    std::vector<std::string>* events_;
    std::string name_;
};

// Sets its flag when deleted.
class Doomed : public CPRefObject {
public:
    explicit Doomed(bool* flag) : flag_(flag) {}
    ~Doomed() override { *flag_ = true; }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "Doomed"; }

private:
    bool* flag_;
};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_AppActive = 1;
        kernel.SetMessageSource(&messages);
    }
    void TearDown() override {
        g_AppActive = 1;
        CollectGarbage();
    }

    CPRefPtr<RecordingTask> Make(const std::string& name, int32_t key) {
        return CPRefPtr<RecordingTask>(new RecordingTask(&events, name, key));
    }
    // EXPECT_TRUE rather than ASSERT lets the helper return the task even when the add fails.
    CPRefPtr<RecordingTask> Add(const std::string& name, int32_t key) {
        CPRefPtr<RecordingTask> task = Make(name, key);
        EXPECT_TRUE(kernel.AddTask(task));
        return task;
    }

    std::vector<std::string> events;
    plat::win::ScriptedMessageSource messages;
    // Declared last, so the kernel is destroyed before the message source it was given and before
    // the event log its tasks write to.
    CPKernel kernel;
};

// Expected order is keys 10, 12, 20, 20, 5000, with the two key-20 tasks kept in the order they
// were added.
TEST_F(KernelTest, PassRunsTasksByKeyWithEqualKeysInAdditionOrder) {
    Add("a10", 10);
    Add("b5000", 5000);
    Add("c20", 20);
    Add("d20", 20);
    Add("e12", 12);
    ASSERT_TRUE(kernel.RunPass());
    EXPECT_EQ(events, (std::vector<std::string>{"a10", "e12", "c20", "d20", "b5000"}));
}

// Pause runs at once on SuspendTask, before any update. A second resume of the same task does
// nothing. The resumed task runs after the others sharing its key.
TEST_F(KernelTest, SuspendAndResume) {
    Add("a", 20);
    auto b = Add("b", 20);
    Add("c", 20);
    kernel.SuspendTask(b);
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"pause:b", "a", "c"}));
    events.clear();
    kernel.ResumeTask(b);
    kernel.ResumeTask(b);
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"unpause:b", "a", "c", "b"}));
    EXPECT_EQ(kernel.RunningCount(), 3u);
}

// A suspended task cannot be added again and is not counted as running. A null pointer is refused.
TEST_F(KernelTest, AddingRunningOrSuspendedTaskFails) {
    auto a = Add("a", 10);
    EXPECT_FALSE(kernel.AddTask(a));
    kernel.SuspendTask(a);
    EXPECT_FALSE(kernel.AddTask(a));
    EXPECT_EQ(kernel.RunningCount(), 0u);
    EXPECT_FALSE(kernel.AddTask(CPRefPtr<CPTask>()));
}

TEST_F(KernelTest, TaskWithoutRunningFlagIsNotListedTwice) {
    class FlaglessTask : public RecordingTask {
    public:
        using RecordingTask::RecordingTask;
        // Returns true without calling the base Begin. The second add must still fail, and the
        // task must update once.
        bool Begin() override { return true; }
    };
    CPRefPtr<CPTask> task(new FlaglessTask(&events, "f", 10));
    EXPECT_TRUE(kernel.AddTask(task));
    EXPECT_FALSE(kernel.AddTask(task));
    kernel.RunPass();
    EXPECT_EQ(events, std::vector<std::string>{"f"});
}

// A task ended directly and added again before the walk drops it (a script
// stopping and restarting the frame timer in one pass) keeps running, once.
TEST_F(KernelTest, EndedTaskAddedAgainBeforeItsDropKeepsItsOneEntry) {
    // End leaves the task's entry in the list until a walk drops it. Re-adding before then must
    // keep that one entry, not make a second.
    auto a = Add("a", 10);
    a->End();
    EXPECT_TRUE(kernel.AddTask(a));
    kernel.RunPass();
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"end:a", "a", "a"}));
    EXPECT_EQ(kernel.RunningCount(), 1u);
    EXPECT_TRUE(a->IsRunning());
}

// A task added during a walk is inserted by key. One keyed after the current position (30) runs in
// this same pass; one keyed before it (5) first runs in the next pass.
TEST_F(KernelTest, TaskAddedDuringUpdateRunsBySortOrder) {
    auto later = Make("later", 30);
    auto earlier = Make("earlier", 5);
    auto adder = Add("adder", 20);
    adder->onUpdate = [&] {
        kernel.AddTask(later);
        kernel.AddTask(earlier);
        adder->onUpdate = nullptr;
    };
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"adder", "later"}));
    events.clear();
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"earlier", "adder", "later"}));
}

// A task killed before its turn is not updated; it is ended when the walk reaches it. A task
// killed after its turn is ended at its place in the next pass.
TEST_F(KernelTest, KillDuringPass) {
    auto first = Add("first", 10);
    auto second = Add("second", 20);
    auto third = Add("third", 30);
    first->onUpdate = [&] { second->Kill(); };
    third->onUpdate = [&] { first->Kill(); };
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"first", "end:second", "third"}));
    events.clear();
    first->onUpdate = nullptr;
    third->onUpdate = nullptr;
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"end:first", "third"}));
    EXPECT_FALSE(first->IsRunning());
}

// The walk must go on from b to d even though b and c leave the running list during b's Update.
// That leaves a and d running.
TEST_F(KernelTest, SuspendingNeighboursMidWalkSkipsNothing) {
    auto a = Add("a", 10);
    auto b = Add("b", 20);
    auto c = Add("c", 30);
    auto d = Add("d", 40);
    // b suspends itself and the task after it; a later walk runs d once.
    b->onUpdate = [&] {
        kernel.SuspendTask(b);
        kernel.SuspendTask(c);
    };
    kernel.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "pause:b", "pause:c", "d"}));
    EXPECT_EQ(kernel.RunningCount(), 2u);
}

// Releasing the last pointer during a pass must not free the object until the pass ends.
TEST_F(KernelTest, ReleasedDuringPassLivesUntilPassEnds) {
    bool destroyed = false;
    CPRefPtr<Doomed> object(new Doomed(&destroyed));
    auto releaser = Add("releaser", 10);
    auto checker = Add("checker", 20);
    bool aliveDuringPass = false;
    releaser->onUpdate = [&] { object = nullptr; };
    checker->onUpdate = [&] { aliveDuringPass = !destroyed; };
    kernel.RunPass();
    EXPECT_TRUE(aliveDuringPass);
    EXPECT_TRUE(destroyed);
}

// The quit code given to PostQuitMessage is what Run returns. Every running task is ended first,
// in key order.
TEST_F(KernelTest, QuitEndsEveryTaskAndThenTheLoop) {
    Add("a", 10);
    Add("b", 20);
    messages.PostQuitMessage(0);
    EXPECT_EQ(kernel.Run(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"end:a", "end:b"}));
    EXPECT_EQ(kernel.RunningCount(), 0u);
}

TEST_F(KernelTest, QuitWithNoTaskIsNotDispatched) {
    g_AppActive = 0;
    int dispatched = 0;
    // A captureless lambda cannot reach the local counter, so it goes through this static pointer.
    static int* counter = nullptr;
    counter = &dispatched;
    messages.SetWindowProc([](plat::win::HWND, plat::win::UINT, plat::win::WPARAM, plat::win::LPARAM) {
        ++*counter;
        return plat::win::LRESULT{0};
    });
    messages.PostQuitMessage(0);
    // With no task and the app inactive, the quit ends the pass with false and is never dispatched
    // to the window procedure.
    EXPECT_FALSE(kernel.RunPass());
    EXPECT_EQ(dispatched, 0);
}

// Inactive passes still return true and free released objects, but they update no task and force
// DeltaTime to 0.
TEST_F(KernelTest, InactivePassesRunNoTaskButCollect) {
    Add("a", 10);
    g_AppActive = 0;
    DeltaTime = 0.25f;
    bool destroyed = false;
    { CPRefPtr<Doomed> object(new Doomed(&destroyed)); }
    EXPECT_TRUE(kernel.RunPass());
    EXPECT_TRUE(kernel.RunPass());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(DeltaTime, 0.0f);
    EXPECT_TRUE(destroyed);
}

TEST_F(KernelTest, EmptyRunningListEndsLoopWhileActive) {
    EXPECT_FALSE(kernel.RunPass());
}

// Run's quit ends running tasks only. The suspended task stays suspended and is not killed.
TEST_F(KernelTest, KillAllLeavesSuspendedTaskForDestructor) {
    Add("a", 10);
    auto s = Add("s", 20);
    kernel.SuspendTask(s);
    messages.PostQuitMessage(0);
    kernel.Run();
    EXPECT_TRUE(kernel.IsSuspended(s.Get()));
    EXPECT_FALSE(s->IsKilled());
}

// Run holds one extra reference on each settings item while the loop runs and drops it after the
// loop. The settings text must still start with its first line afterwards.
TEST_F(KernelTest, RunReleasesTheSettingsItemsAfterTheLoop) {
    CPConfig config;
    const CPDator* item = config.Find("screenWidth");
    Add("a", 10)->onUpdate = [&] {
        EXPECT_EQ(item->GetRefCount(), 2);
        messages.PostQuitMessage(0);
    };
    kernel.Run();
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(config.ToText().substr(0, 16), "fullScreen = 0\r\n");
}

TEST_F(KernelTest, RunCallsTheAfterLoopHooksInOrderUntilTheirOwnerTakesThemOut) {
    std::vector<std::string> calls;
    // Used only for their distinct addresses, which identify the owners of the hooks.
    const int first = 0;
    const int second = 0;
    kernel.AddAfterLoopHook(&first, [&] { calls.push_back("first"); });
    kernel.AddAfterLoopHook(&second, [&] { calls.push_back("second"); });
    kernel.AddAfterLoopHook(&first, [&] { calls.push_back("first again"); });
    Add("a", 10)->onUpdate = [&] {
        EXPECT_TRUE(calls.empty());
        messages.PostQuitMessage(0);
    };
    kernel.Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first again"}));
    // Removes both hooks owned by first. Hooks that remain run again on every later Run.
    kernel.RemoveAfterLoopHooks(&first);
    calls.clear();
    Add("b", 10)->onUpdate = [&] { messages.PostQuitMessage(0); };
    kernel.Run();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

}  // namespace
