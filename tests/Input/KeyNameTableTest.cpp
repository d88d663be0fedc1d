/*
 * Checks the key name table in both directions. Parametrised cases compare the name returned for
 * chosen byte codes, including gaps in the table and both ends of the byte range. A sweep over all
 * 256 codes requires every defined name to lead back to its own code. A last test requires name
 * lookup to be exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "Input/KeyNameTable.h"

namespace {

// label names the generated test and is what PrintTo prints; code is kept as an int and cast to
// uint8_t only at the lookup.
struct NameCase {
    const char* label;
    int code;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTest, CodeHasItsName) {
    EXPECT_STREQ(KeyNameTable::GetName(static_cast<uint8_t>(GetParam().code)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyNameTest,
    ::testing::Values(NameCase{"NoKey", 0x00, "undefined key"}, NameCase{"Esc", 0x01, "Esc"},
                      NameCase{"Semicolon", 0x27, ";"}, NameCase{"Grave", 0x29, "`"},
                      NameCase{"Backslash", 0x2B, "\\"}, NameCase{"Comma", 0x33, ","},
                      NameCase{"NumPad4", 0x4B, "NumPad 4"}, NameCase{"Oem102", 0x56, "undefined key"},
                      NameCase{"F13", 0x64, "F13"}, NameCase{"NumpadEquals", 0x8D, "Numpad ="},
                      NameCase{"At", 0x91, "@"}, NameCase{"NumPadEnter", 0x9C, "NumPad Enter"},
                      NameCase{"NumpadSlash", 0xB5, "Numpad /"}, NameCase{"Left", 0xCB, "Left"},
                      NameCase{"Del", 0xD3, "Del"}, NameCase{"PastTheTable", 0xD4, "undefined key"},
                      NameCase{"LeftWindows", 0xDB, "undefined key"}, NameCase{"Last", 0xFF, "undefined key"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST(KeyNameTableTest, EveryNameFindsItsOwnCode) {
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string name = KeyNameTable::GetName(static_cast<uint8_t>(code));
        // Codes without a name are skipped, since looking up the undefined name yields code 0
        // rather than the code being swept.
        if (name == KeyNameTable::kUndefined) {
            continue;
        }
        ++named;
        uint8_t found = 0;
        ASSERT_TRUE(KeyNameTable::FindCode(name, found)) << name;
        EXPECT_EQ(found, code) << name;
    }
    // Counts the codes with a name of their own, so adding or removing a table entry changes this
    // number.
    EXPECT_EQ(named, 118);
}

TEST(KeyNameTableTest, LookupIsExact) {
    // Starts away from 0, so the expected 0 shows that FindCode wrote the result.
    uint8_t code = 99;
    ASSERT_TRUE(KeyNameTable::FindCode("undefined key", code));
    EXPECT_EQ(code, 0);
    // These differ from real names only by letter case ("left", "NumPad =" against "Numpad ="), by
    // a leading space, or are empty, so each must fail.
    for (const char* unknown : {"left", "NumPad =", "Numpad 4", " Esc", ""}) {
        EXPECT_FALSE(KeyNameTable::FindCode(unknown, code)) << '"' << unknown << '"';
    }
}

}  // namespace
