// The screen size the options screen chooses: written to the settings, so
// "config.cfg" carries it to the next start; sides below 1 change nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/Settings.h"
#include "support/ScriptRun.h"

namespace {

// width and height are the settings expected after the call. The ZeroHeight and NoArguments cases
// expect the 640 by 480 that ResetSettings leaves.
struct ResolutionCase {
    const char* name;
    const char* call;
    int32_t width;
    int32_t height;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.name; }

class ResolutionFunction : public ::testing::TestWithParam<ResolutionCase> {
protected:
    // Resetting here keeps a changed screen size from reaching the tests that run later.
    void TearDown() override { ResetSettings(); }
};

TEST_P(ResolutionFunction, SetsBothSidesOrNeither) {
    ResetSettings();
    // GetCurrentResolution runs in the same script right after the call, and only the width it
    // returns is compared.
    EXPECT_EQ(ProbeResult(std::string(GetParam().call) + " result = GetCurrentResolution()"),
              std::to_string(GetParam().width));
    EXPECT_EQ(g_Settings.screenWidth, GetParam().width);
    EXPECT_EQ(g_Settings.screenHeight, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Calls, ResolutionFunction,
                         ::testing::Values(ResolutionCase{"NewSize", "SetResolution(1024, 768)", 1024, 768},
                                           ResolutionCase{"NumbersAsText", "SetResolution('800', '600')", 800, 600},
                                           ResolutionCase{"ZeroHeight", "SetResolution(1024, 0)", 640, 480},
                                           ResolutionCase{"NoArguments", "SetResolution()", 640, 480}),
                         [](const ::testing::TestParamInfo<ResolutionCase>& info) { return info.param.name; });

}  // namespace
