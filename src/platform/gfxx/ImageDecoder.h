#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Decodes a picture file held in memory, telling the format by its first
// bytes (a Targa file has none of its own). False with a reason on failure.
bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why);
// What a picture file says of itself (size, format, levels, cube), checked
// as DecodeImage checks it before reserving pixels, without decoding them:
// no faces.
bool DescribeImage(const void* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
