#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace plat::gfx {

struct PixelSize {
    UINT width;
    UINT height;
};

// Scales a picture of 4-byte pixels (rows top first) into another size, a
// row at a time and each byte of a pixel apart, as a texture sampled at the
// destination's pixel centres would: linear mixes the four source pixels
// around the centre by 256ths, the edges held; otherwise the pixel under
// the centre is taken. A destination row needs at most two source rows, so
// a large picture is never held whole.
class PixelStretch {
public:
    // The two source pixels (or rows) one destination pixel (or row) mixes,
    // and the second's share in 256ths; without a share, the first twice.
    struct Tap {
        UINT first;
        UINT second;
        uint32_t share;
    };

    PixelStretch(PixelSize from, PixelSize to, bool linear);

    // The source rows destination row `row` mixes.
    const Tap& RowTap(UINT row) const { return rows_[row]; }
    // One destination row from the tap's first source row (upper) and its
    // second (lower), each packed.
    void StretchRow(const uint8_t* upper, const uint8_t* lower, uint32_t share, uint8_t* to) const;

private:
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
};

}  // namespace plat::gfx
