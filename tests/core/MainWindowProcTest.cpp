// The window procedure on its own: activation states, and messages that
// come when the services are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/MainWindowProc.h"
#include "core/PApplication.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/gfx/Recording.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

using namespace plat::win;

// One row of the activation table: the starting full-screen, exiting and active flags, the message
// with its wParam, and then the active state and the Reset call expected after the procedure runs.
struct ActivationCase {
    const char* name;
    bool fullScreen;
    bool exiting;
    bool activeBefore;
    UINT message;
    WPARAM wParam;
    bool activeAfter;
    // True only when the recorded device calls must include one starting with "Reset(" after the
    // message.
    bool deviceReset;
};

// gtest prints a failing parameter through this overload, so a failure report shows the case's
// name instead of the struct's raw bytes.
void PrintTo(const ActivationCase& c, std::ostream* out) { *out << c.name; }

class MainWindowProcActivationTest : public ::testing::TestWithParam<ActivationCase> {
protected:
    // Copies the error effect from the source tree into the working folder before the renderer
    // begins; Begin must succeed or the case stops here.
    void SetUp() override {
        WriteBytes("data/effects/error.fx", ReadBytes(SourceDir() + "/data/effects/error.fx"));
        // The renderer's factory makes a recording Direct3D, so each device call is kept as a
        // string in recording_, which DeviceWasReset scans.
        render_ = new CPRender([this] { return plat::gfx::CreateRecordingDirect3D(&recording_); });
        ASSERT_TRUE(render_->Begin());
        timer_ = new CPGlobalTimer;
        kernel_.AddTask(timer_);
        // An inactive start needs both halves set: the timer task suspended and g_AppActive
        // cleared, since the test checks that they move together.
        if (!GetParam().activeBefore) {
            kernel_.SuspendTask(timer_);
            g_AppActive = 0;
        }
        // The procedure reads these globals; TearDown puts them back for the next case.
        g_Settings.fullScreen = GetParam().fullScreen ? 1 : 0;
        g_Exiting = GetParam().exiting ? 1 : 0;
    }

    // The pointers are dropped before CollectGarbage so the released renderer and timer are
    // deleted within this case, and the globals return to the active, not-exiting state that SetUp
    // starts from.
    void TearDown() override {
        render_ = nullptr;
        timer_ = nullptr;
        CollectGarbage();
        ResetSettings();
        g_Exiting = 0;
        g_AppActive = 1;
    }

    // rfind with a start position of 0 can only match at index 0, so this is a prefix test: a call
    // recorded as "Reset(...)" counts, one that merely contains "Reset(" later does not.
    bool DeviceWasReset() const {
        return std::any_of(recording_.calls.begin(), recording_.calls.end(),
                           [](const std::string& call) { return call.rfind("Reset(", 0) == 0; });
    }

    // Members are built in this order and destroyed in reverse, so the scratch folder and the
    // recording outlive the renderer, kernel and timer declared after them.
    ScratchFolder folder_;
    plat::gfx::Recording recording_;
    CPMaterialManager materials_;
    CPKernel kernel_;
    CPRefPtr<CPRender> render_;
    CPRefPtr<CPGlobalTimer> timer_;
};

// The procedure runs with a null window and an lParam of 0; the active flag, the timer's state in
// the kernel and the Reset call are checked together.
TEST_P(MainWindowProcActivationTest, SetsTheActiveStateAndTheTimerTogether) {
    const ActivationCase& c = GetParam();
    MainWindowProc(nullptr, c.message, c.wParam, 0);
    EXPECT_EQ(g_AppActive, c.activeAfter ? 1 : 0);
    EXPECT_EQ(kernel_.IsRunning(timer_.Get()), c.activeAfter);
    EXPECT_EQ(DeviceWasReset(), c.deviceReset);
}

// Read a row by its fields, for example FullScreenActivationWhileMinimisedStops: full screen,
// starts active, WM_ACTIVATE with MakeLong(WA_ACTIVE, 1) putting 1 in the high word, and ends
// inactive with no Reset; in windowed rows WM_ACTIVATE leaves the state unchanged.
INSTANTIATE_TEST_SUITE_P(
    Messages, MainWindowProcActivationTest,
    ::testing::Values(
        ActivationCase{"MinimisedStops", false, false, true, WM_SIZE, SIZE_MINIMIZED, false, false},
        ActivationCase{"HiddenStops", false, false, true, WM_SIZE, SIZE_MAXHIDE, false, false},
        ActivationCase{"RestoredResetsAndResumes", false, false, false, WM_SIZE, SIZE_RESTORED, true, true},
        ActivationCase{"MaximisedResetsAndResumes", false, false, false, WM_SIZE, SIZE_MAXIMIZED, true, true},
        ActivationCase{"WindowedIgnoresActivation", false, false, false, WM_ACTIVATE, WA_ACTIVE, false, false},
        ActivationCase{"WindowedIgnoresDeactivation", false, false, true, WM_ACTIVATE, WA_INACTIVE, true, false},
        ActivationCase{"FullScreenActivationResumes", true, false, false, WM_ACTIVATE, WA_ACTIVE, true, true},
        ActivationCase{"FullScreenClickActivationResumes", true, false, false, WM_ACTIVATE, WA_CLICKACTIVE, true,
                       true},
        ActivationCase{"FullScreenActivationWhileMinimisedStops", true, false, true, WM_ACTIVATE,
                       MakeLong(WA_ACTIVE, 1), false, false},
        ActivationCase{"FullScreenDeactivationStops", true, false, true, WM_ACTIVATE, WA_INACTIVE, false, false},
        ActivationCase{"FullScreenActivationAfterExitIsIgnored", true, true, false, WM_ACTIVATE, WA_ACTIVE, false,
                       false}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

// A message, its wParam and the LRESULT expected when no kernel exists.
struct AloneCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LRESULT result;
};

void PrintTo(const AloneCase& c, std::ostream* out) { *out << c.name; }

// No SetUp makes a kernel, so each case runs with GetKernel returning null, as asserted before the
// call.
class MainWindowProcAloneTest : public ::testing::TestWithParam<AloneCase> {
protected:
    void TearDown() override {
        ResetSettings();
        g_AppActive = 1;
    }
};

// Before start-up has made them and after shutdown has deleted them, the
// services are not there to reach.
TEST_P(MainWindowProcAloneTest, AnswersWithoutAnyService) {
    // Full screen is set because, in the activation table, that is the mode in which WM_ACTIVATE
    // resumes or stops the timer; here that path must answer with no kernel to reach.
    g_Settings.fullScreen = 1;
    ASSERT_EQ(GetKernel(), nullptr);
    EXPECT_EQ(MainWindowProc(nullptr, GetParam().message, GetParam().wParam, 0), GetParam().result);
}

// WM_SETCURSOR is expected to answer 1; every other message here answers 0.
INSTANTIATE_TEST_SUITE_P(
    Messages, MainWindowProcAloneTest,
    ::testing::Values(AloneCase{"Close", WM_CLOSE, 0, 0}, AloneCase{"Destroy", WM_DESTROY, 0, 0},
                      AloneCase{"Minimise", WM_SIZE, SIZE_MINIMIZED, 0}, AloneCase{"Restore", WM_SIZE, SIZE_RESTORED, 0},
                      AloneCase{"Activate", WM_ACTIVATE, WA_ACTIVE, 0}, AloneCase{"Deactivate", WM_ACTIVATE, WA_INACTIVE, 0},
                      AloneCase{"Cursor", WM_SETCURSOR, 0, 1}, AloneCase{"Character", WM_CHAR, 'a', 0}),
    [](const ::testing::TestParamInfo<AloneCase>& info) { return std::string(info.param.name); });

}  // namespace
