#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace plat::gfx {

struct PixelSize {
    UINT width;
    UINT height;
};

// Scales a picture of 4-byte pixels (rows top first and packed) into
// another size, each byte of a pixel apart, as a texture sampled at the
// destination's pixel centres would: linear mixes the four source pixels
// around the centre by 256ths, the edges held; otherwise the pixel under the
// centre is taken.
void StretchPixels(const uint8_t* from, PixelSize fromSize, uint8_t* to, PixelSize toSize, bool linear);

}  // namespace plat::gfx
