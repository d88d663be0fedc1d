#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Baseline and progressive JPEG through libjpeg. A picture with damaged or
// missing data fails instead of showing grey.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// What the picture says of itself, checked as DecodeJpeg checks it before
// reserving its pixels, without decoding them: no faces.
bool DescribeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
