#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// BMP bitmaps: 1, 4 and 8 bit with a palette (8 and 4 bit also run-length
// coded), 16 and 32 bit with default or given colour masks (alpha included),
// and 24 bit.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// What the bitmap says of itself, checked as DecodeBmp checks it before
// reserving its pixels, without decoding them: no faces. An alpha mask makes
// the format one with alpha, even where the pixels would show none.
bool DescribeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
