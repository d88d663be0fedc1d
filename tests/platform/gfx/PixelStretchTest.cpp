// Scaling a picture in memory as a copy between render targets does, a row
// at a time: each case one row or one column of one-byte grey pixels, every
// byte of a pixel alike.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/PixelStretch.h"

namespace gfxtest {
namespace {

using plat::gfx::PixelSize;
using plat::gfx::PixelStretch;
using plat::gfx::UINT;

struct StretchCase {
    const char* name;
    std::vector<uint8_t> from;
    bool linear;
    std::vector<uint8_t> to;
    // The greys run down a column rather than along a row.
    bool column = false;
};

void PrintTo(const StretchCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> Pixels(const std::vector<uint8_t>& greys) {
    std::vector<uint8_t> pixels;
    for (const uint8_t grey : greys) {
        pixels.insert(pixels.end(), 4, grey);
    }
    return pixels;
}

PixelSize SizeOf(size_t count, bool column) {
    const auto pixels = static_cast<UINT>(count);
    return column ? PixelSize{1, pixels} : PixelSize{pixels, 1};
}

// Every destination row made from the source rows its tap names.
std::vector<uint8_t> Stretch(const StretchCase& c) {
    const PixelSize from = SizeOf(c.from.size(), c.column);
    const PixelSize to = SizeOf(c.to.size(), c.column);
    const std::vector<uint8_t> source = Pixels(c.from);
    std::vector<uint8_t> out(c.to.size() * 4, 7);
    const PixelStretch stretch(from, to, c.linear);
    for (UINT row = 0; row < to.height; ++row) {
        const PixelStretch::Tap& tap = stretch.RowTap(row);
        stretch.StretchRow(&source[tap.first * from.width * 4], &source[tap.second * from.width * 4], tap.share,
                           &out[row * to.width * 4]);
    }
    return out;
}

class PixelStretchTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(PixelStretchTest, EachPixelSamplesTheSourceAtItsCentre) { EXPECT_EQ(Stretch(GetParam()), Pixels(GetParam().to)); }

// 800 pixels to 256 (and 600 to 192), as the glow's copy of the screen: the first centre falls
// a sixteenth of the way from the second source pixel to the third.
std::vector<uint8_t> OneLitPixel(size_t count, size_t lit, uint8_t grey) {
    std::vector<uint8_t> row(count, 0);
    row[lit] = grey;
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Picture, PixelStretchTest,
    ::testing::Values(StretchCase{"SameSizeKeepsEveryPixel", {0, 90, 255}, true, {0, 90, 255}},
                      StretchCase{"HalvingLinearMixesEachPairEvenly", {0, 255, 255, 255}, true, {128, 255}},
                      StretchCase{"HalvingPointTakesThePixelUnderTheCentre", {0, 255, 100, 200}, false, {255, 200}},
                      StretchCase{"DoublingLinearHoldsTheEdges", {0, 255}, true, {0, 64, 191, 255}},
                      StretchCase{"DoublingPointRepeats", {10, 20}, false, {10, 10, 20, 20}},
                      StretchCase{"GlowCopyMixesBy256ths", OneLitPixel(800, 2, 255), true, OneLitPixel(256, 0, 16)},
                      StretchCase{"HalvingAColumnMixesEachPairOfRows", {0, 255, 255, 255}, true, {128, 255}, true},
                      StretchCase{"GlowCopyMixesRowsBy256ths", OneLitPixel(600, 2, 255), true,
                                  OneLitPixel(192, 0, 16), true}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
