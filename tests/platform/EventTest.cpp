/*
 * Checks that CreateEvent makes a separate event for each unnamed call, keeping the reset mode and
 * initial state it was given, and that it refuses a named event with a log line.
 */
#include <gtest/gtest.h>

#include "platform/Event.h"
#include "support/LogCapture.h"

using plat::win::CreateEvent;

TEST(EventTest, UnnamedEventsAreDistinctAndKeepTheirModeAndState) {
    const auto autoReset = CreateEvent(nullptr, false, false, nullptr);
    const auto manualSet = CreateEvent(nullptr, true, true, nullptr);
    ASSERT_NE(autoReset, nullptr);
    ASSERT_NE(manualSet, nullptr);
    EXPECT_NE(autoReset.get(), manualSet.get());
    EXPECT_FALSE(autoReset->IsManualReset());
    EXPECT_FALSE(autoReset->IsSignalled());
    EXPECT_TRUE(manualSet->IsManualReset());
    EXPECT_TRUE(manualSet->IsSignalled());
}

TEST(EventTest, NamedEventIsRefused) {
    LogCapture log;
    // A name makes CreateEvent return null rather than an event, and the refusal quotes the name
    // in the log.
    EXPECT_EQ(CreateEvent(nullptr, false, false, "shared"), nullptr);
    EXPECT_TRUE(log.Contains("Named event \"shared\" refused"));
}
