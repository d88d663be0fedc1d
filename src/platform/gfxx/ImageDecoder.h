#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Decodes a picture file held in memory, telling the format by its first
// bytes (a Targa file has none of its own). False with a reason on failure.
bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
