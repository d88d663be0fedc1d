/*
 * Builds the column and row taps once, then stretches one destination row at a time from two
 * source rows, which callers pick with RowTap and pass its share. Each byte is mixed in two passes
 * of 256ths and rounded back to 8 bits.
 */
#include "platform/gfx/PixelStretch.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
namespace {

std::vector<PixelStretch::Tap> Taps(UINT from, UINT to, bool linear) {
    std::vector<PixelStretch::Tap> taps(to);
    // With no source pixels every tap stays zero.
    if (from == 0) {
        return taps;
    }
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    const auto last = static_cast<double>(from - 1);
    for (UINT i = 0; i < to; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) * scale;
        if (!linear) {
            // Point sampling from 4 to 2 pixels puts the centres at 1.0 and 3.0, so pixels 1 and 3
            // are taken.
            const UINT under = std::min(from - 1, static_cast<UINT>(centre));
            taps[i] = {under, under, 0};
            continue;
        }
        // Pixel centres lie at half steps: the mix is between the two
        // centres either side.
        const double at = std::clamp(centre - 0.5, 0.0, last);
        const auto first = static_cast<UINT>(at);
        const auto share = static_cast<uint32_t>(std::lround((at - static_cast<double>(first)) * 256.0));
        // A share of 0 names the first pixel twice, so such a tap needs only one source row; 2 to
        // 4 pixels gives {0,0,0}, {0,1,64}, {0,1,192}, {1,1,0}.
        taps[i] = {first, share == 0 ? first : std::min(first + 1, from - 1), share};
    }
    return taps;
}

// A pixel's four bytes, each in a lane of its own: the mixes below then
// take all four at once.
using Lanes = uint32_t __attribute__((vector_size(16)));

Lanes Load(const uint8_t* pixel) { return Lanes{pixel[0], pixel[1], pixel[2], pixel[3]}; }

Lanes Mix(Lanes a, Lanes b, uint32_t share) { return a * (256 - share) + b * share; }

}  // namespace

PixelStretch::PixelStretch(PixelSize from, PixelSize to, bool linear)
    : columns_(Taps(from.width, to.width, linear)), rows_(Taps(from.height, to.height, linear)) {}

void PixelStretch::StretchRow(const uint8_t* upper, const uint8_t* lower, uint32_t share, uint8_t* to) const {
    for (const Tap& column : columns_) {
        const size_t left = static_cast<size_t>(column.first) * 4;
        const size_t right = static_cast<size_t>(column.second) * 4;
        const Lanes top = Mix(Load(upper + left), Load(upper + right), column.share);
        const Lanes bottom = Mix(Load(lower + left), Load(lower + right), column.share);
        // Each pass scales by 256, so a full mix is a byte times 65536; adding half and shifting
        // by 16 rounds it, and halfway between 0 and 255 gives 128.
        const Lanes mixed = (Mix(top, bottom, share) + 32768) >> 16;
        for (int c = 0; c < 4; ++c) {
            *to++ = static_cast<uint8_t>(mixed[c]);
        }
    }
}

}  // namespace plat::gfx
