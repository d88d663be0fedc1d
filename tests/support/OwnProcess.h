#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ChildWait.h"

// Runs the body in a process of its own: the test binary started again for
// this test alone. OpenAL reads its configuration and backend list when the
// first device of a process opens, so a test that routes the sound output
// elsewhere cannot share a process with the tests that opened one before.
// A body that hangs ends its process, which fails the test.
template <typename Body>
void RunInOwnProcess(Body body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndThisProcessWhenHung();
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
