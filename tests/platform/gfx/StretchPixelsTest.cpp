// Scaling a picture in memory as a copy between render targets does: each
// case one row of one-byte grey pixels, every byte of a pixel alike.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/StretchPixels.h"

namespace gfxtest {
namespace {

using plat::gfx::PixelSize;
using plat::gfx::StretchPixels;

struct StretchCase {
    const char* name;
    std::vector<uint8_t> from;
    bool linear;
    std::vector<uint8_t> to;
};

void PrintTo(const StretchCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> Pixels(const std::vector<uint8_t>& greys) {
    std::vector<uint8_t> pixels;
    for (const uint8_t grey : greys) {
        pixels.insert(pixels.end(), 4, grey);
    }
    return pixels;
}

class StretchPixelsTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchPixelsTest, EachPixelSamplesTheSourceAtItsCentre) {
    const StretchCase& c = GetParam();
    const std::vector<uint8_t> from = Pixels(c.from);
    std::vector<uint8_t> to(c.to.size() * 4, 7);
    StretchPixels(from.data(), PixelSize{static_cast<plat::gfx::UINT>(c.from.size()), 1}, to.data(),
                  PixelSize{static_cast<plat::gfx::UINT>(c.to.size()), 1}, c.linear);
    EXPECT_EQ(to, Pixels(c.to));
}

// 800 pixels to 256, as the glow's copy of the screen: the first centre falls
// a sixteenth of the way from the second source pixel to the third.
std::vector<uint8_t> OneLitPixel(size_t count, size_t lit, uint8_t grey) {
    std::vector<uint8_t> row(count, 0);
    row[lit] = grey;
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Row, StretchPixelsTest,
    ::testing::Values(StretchCase{"SameSizeKeepsEveryPixel", {0, 90, 255}, true, {0, 90, 255}},
                      StretchCase{"HalvingLinearMixesEachPairEvenly", {0, 255, 255, 255}, true, {128, 255}},
                      StretchCase{"HalvingPointTakesThePixelUnderTheCentre", {0, 255, 100, 200}, false, {255, 200}},
                      StretchCase{"DoublingLinearHoldsTheEdges", {0, 255}, true, {0, 64, 191, 255}},
                      StretchCase{"DoublingPointRepeats", {10, 20}, false, {10, 10, 20, 20}},
                      StretchCase{"GlowCopyMixesBy256ths", OneLitPixel(800, 2, 255), true, OneLitPixel(256, 0, 16)}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
