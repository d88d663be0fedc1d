/*
 * Feeds one emitter line per case through ReadEmitterDefinitions, with the case's text in the
 * spread field. It then checks the value read, or, when the line is refused, that the one named
 * log message appears.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "scene/ParticleFiles.h"
#include "support/LogCapture.h"

namespace {

// A whole-number field of a data file as its reader takes it: the spread
// of an emitter line, which may be any 32-bit whole number.
struct WholeCase {
    const char* name;
    const char* written;
    // None when the line is refused.
    std::optional<int32_t> read;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

class WholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, IsReadExactlyOrRefusedByName) {
    const std::string text = std::string("sparks spark 1 1 0 0 1 ") + GetParam().written + " 0 1 0 0 0 0 0 0 0\n";
    std::optional<int32_t> spread;
    LogCapture log;
    ReadEmitterDefinitions("particlesystems.dat", text.data(), static_cast<int32_t>(text.size()),
                           [&](const std::string&, const ParticleEmitterDef& e) { spread = e.spread; });
    EXPECT_EQ(spread, GetParam().read);
    // The message is expected exactly when the case has no value, so a refused line must both
    // leave spread unset and log.
    EXPECT_EQ(log.Contains("particlesystems.dat, entry \"sparks\", field \"spread\": \"" +
                           std::string(GetParam().written) + "\" is not a number at most 2147483647"),
              !GetParam().read);
}

// 16777217 is one past the whole numbers a float holds exactly, so reading through a float would
// fail it. A fraction is dropped rather than rounded up past the largest, and the first value
// beyond either end is refused.
INSTANTIATE_TEST_SUITE_P(
    Spreads, WholeNumberTest,
    ::testing::Values(WholeCase{"Largest", "2147483647", 2147483647},
                      WholeCase{"Smallest", "-2147483648", INT32_MIN},
                      WholeCase{"PastWhatAFloatHoldsExactly", "16777217", 16777217},
                      WholeCase{"LargestWithAFraction", "2147483647.9", 2147483647},
                      WholeCase{"InExponentForm", "2.147483647e9", 2147483647},
                      WholeCase{"OnePastTheLargest", "2147483648", std::nullopt},
                      WholeCase{"OnePastTheSmallest", "-2147483649", std::nullopt}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

}  // namespace
