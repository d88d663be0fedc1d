#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Targa pictures: true colour (24 or 32 bit) or grey (8 bit), plain or
// run-length encoded, either row order.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
