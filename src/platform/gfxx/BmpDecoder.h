#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// BMP bitmaps without compression: 8 bit with a palette, 24 and 32 bit.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
