#include "platform/gfx/StretchPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat::gfx {
namespace {

// The two source pixels one destination pixel mixes along an axis, and the
// second's share in 256ths.
struct Tap {
    UINT first;
    UINT second;
    uint32_t share;
};

std::vector<Tap> Taps(UINT from, UINT to, bool linear) {
    std::vector<Tap> taps(to);
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    const auto last = static_cast<double>(from - 1);
    for (UINT i = 0; i < to; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) * scale;
        if (!linear) {
            const UINT under = std::min(from - 1, static_cast<UINT>(centre));
            taps[i] = {under, under, 0};
            continue;
        }
        // Pixel centres lie at half steps: the mix is between the two
        // centres either side.
        const double at = std::clamp(centre - 0.5, 0.0, last);
        const auto first = static_cast<UINT>(at);
        taps[i] = {first, std::min(first + 1, from - 1),
                   static_cast<uint32_t>(std::lround((at - static_cast<double>(first)) * 256.0))};
    }
    return taps;
}

uint32_t Mix(uint32_t a, uint32_t b, uint32_t share) { return a * (256 - share) + b * share; }

}  // namespace

void StretchPixels(const uint8_t* from, PixelSize fromSize, uint8_t* to, PixelSize toSize, bool linear) {
    if (fromSize.width == 0 || fromSize.height == 0 || toSize.width == 0 || toSize.height == 0) {
        return;
    }
    const std::vector<Tap> columns = Taps(fromSize.width, toSize.width, linear);
    const std::vector<Tap> rows = Taps(fromSize.height, toSize.height, linear);
    const size_t fromPitch = static_cast<size_t>(fromSize.width) * 4;
    uint8_t* out = to;
    for (const Tap& row : rows) {
        const uint8_t* upper = from + row.first * fromPitch;
        const uint8_t* lower = from + row.second * fromPitch;
        for (const Tap& column : columns) {
            const size_t left = static_cast<size_t>(column.first) * 4;
            const size_t right = static_cast<size_t>(column.second) * 4;
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t top = Mix(upper[left + c], upper[right + c], column.share);
                const uint32_t bottom = Mix(lower[left + c], lower[right + c], column.share);
                *out++ = static_cast<uint8_t>((Mix(top, bottom, row.share) + 32768) >> 16);
            }
        }
    }
}

}  // namespace plat::gfx
