/*
 * Checks the byte scrambler against its table. The table is printable text that ends in a zero.
 * Scrambling adds the table entry for each position, repeating every kScrambleCycle bytes, and
 * unscrambling takes the same entries back off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/PScrambler.h"

TEST(Scrambler, TableIsPrintableAndZeroTerminated) {
    EXPECT_EQ(ScrambleTable[kScrambleCycle - 1], '\0');
    EXPECT_TRUE(std::all_of(ScrambleTable, ScrambleTable + kScrambleCycle - 1,
                            [](char c) { return c >= 0x20 && c <= 0x7E; }));
}

TEST(Scrambler, RoundTripRestoresAndTableEndKeepsBytes) {
    std::vector<uint8_t> plain(5000);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    std::vector<uint8_t> bytes = plain;
    ScrambleBuffer(bytes.data(), bytes.size());
    EXPECT_NE(bytes, plain);
    // With a cycle of 1933 bytes, indexes 1932 and 3865 (2 × 1933 − 1) fall on the table's closing
    // zero, so those bytes are unchanged; index 1933 starts the table over.
    EXPECT_EQ(bytes[1932], plain[1932]);
    EXPECT_EQ(bytes[3865], plain[3865]);
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(plain[0] + ScrambleTable[0]));
    EXPECT_EQ(bytes[1933], static_cast<uint8_t>(plain[1933] + ScrambleTable[0]));
    UnscrambleBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, plain);
}
