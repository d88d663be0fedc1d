#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Any PNG libpng reads, converted to 32-bit ARGB.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// What the picture says of itself, checked as DecodePng checks it before
// reserving its pixels, without decoding them: no faces.
bool DescribePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
