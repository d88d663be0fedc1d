// The fuzz targets' refusal mode tries a few points of each input's load,
// drawn from the input's bytes: the same points whenever the input runs,
// one in each stretch of the load, and across a corpus every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/AssetLoad.h"
#include "core/LiveMemory.h"
#include "support/RefusalSweep.h"

namespace {

constexpr uint64_t kTried = 2;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint64_t> PointsOf(uint64_t points, const std::vector<uint8_t>& input) {
    return refusal::PointsOfInput(points, kTried, input.data(), input.size());
}

struct LoadCase {
    const char* name;
    uint64_t points;
};

void PrintTo(const LoadCase& load, std::ostream* out) { *out << load.name; }

class FuzzRefusalPointsTest : public testing::TestWithParam<LoadCase> {};

// A copy of the input in memory of its own draws the same points, each
// inside the load and in its own stretch of it; a load of no more points
// than are tried is tried at every one.
TEST_P(FuzzRefusalPointsTest, AnInputTriesTheSamePointsOneInEachStretch) {
    const uint64_t points = GetParam().points;
    for (const std::string& text : {std::string(), std::string("c many.txt\n"), std::string(512, '\xff')}) {
        SCOPED_TRACE(text.substr(0, 16));
        const std::vector<uint8_t> input = Bytes(text);
        const std::vector<uint64_t> tried = PointsOf(points, input);
        EXPECT_EQ(PointsOf(points, Bytes(text)), tried);
        ASSERT_EQ(tried.size(), std::min(points, kTried));
        for (size_t i = 0; i < tried.size(); ++i) {
            const uint64_t stretchStart = points <= kTried ? i : i * points / kTried;
            const uint64_t stretchEnd = points <= kTried ? i + 1 : (i + 1) * points / kTried;
            EXPECT_GE(tried[i], stretchStart);
            EXPECT_LT(tried[i], stretchEnd);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, FuzzRefusalPointsTest,
                         testing::Values(LoadCase{"WithoutPoints", 0}, LoadCase{"OfOnePoint", 1},
                                         LoadCase{"OfAsManyPointsAsTried", kTried}, LoadCase{"OfThreePoints", 3},
                                         LoadCase{"OfAMillionAndOnePoints", 1000001}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Inputs a fuzzer makes from one another, a byte apart, between them reach
// every point of a load, its first and last among them.
TEST(FuzzRefusalPoints, InputsAByteApartReachEveryPointOfALoad) {
    constexpr uint64_t kPoints = 41;
    std::set<uint64_t> reached;
    std::vector<uint8_t> input = Bytes("c many.txt\np 0 0 0\n");
    for (int byte = 0; byte < 256; ++byte) {
        input.back() = static_cast<uint8_t>(byte);
        const std::vector<uint64_t> tried = PointsOf(kPoints, input);
        reached.insert(tried.begin(), tried.end());
    }
    EXPECT_EQ(reached.size(), kPoints);
}

// A load that, refused, keeps a block it took aside from its build: each
// refusal shows as a fault that names its point.
class StrayBlockLoad {
public:
    StrayBlockLoad() { strays_.reserve(kTried + 1); }

    bool operator()() {
        return AssetLoad::Build("Model stray", [this](AssetLoad&) {
            {
                const LiveMemory::Aside aside;
                strays_.push_back(std::make_unique<int>(0));
            }
            std::vector<std::unique_ptr<int>> blocks;
            for (int i = 0; i < 64; ++i) {
                blocks.push_back(std::make_unique<int>(i));
            }
            strays_.pop_back();
            return true;
        });
    }

private:
    std::vector<std::unique_ptr<int>> strays_;
};

std::vector<uint64_t> PointsFaulted(const std::vector<std::string>& faults) {
    const std::regex point("^a refusal at point ([0-9]+) of ");
    std::vector<uint64_t> points;
    for (const std::string& fault : faults) {
        std::smatch match;
        if (std::regex_search(fault, match, point)) {
            points.push_back(std::stoull(match[1].str()));
        }
    }
    return points;
}

TEST(FuzzRefusalPoints, ASweepRefusesAnInputsLoadAtTheInputsPointsAlone) {
    const std::vector<uint8_t> input = Bytes("c many.txt\n");
    StrayBlockLoad load;
    const refusal::Outcome outcome =
        refusal::SweepAt(std::ref(load), [&input](uint64_t points) { return PointsOf(points, input); });
    ASSERT_GT(outcome.points, 64u);
    EXPECT_EQ(PointsFaulted(outcome.faults), PointsOf(outcome.points, input))
        << testing::PrintToString(outcome.faults);
    EXPECT_EQ(outcome.refused, kTried);
    EXPECT_TRUE(outcome.madeWithRoom);
}

}  // namespace
