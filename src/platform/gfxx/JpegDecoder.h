#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What the picture says of itself, checked before a pixel is reserved.
bool DescribeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// Baseline and progressive JPEG through libjpeg, straight into the face of
// the picture described. A picture with damaged or missing data fails
// instead of showing grey.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);

// The size the header at the start of the file gives, from its first
// bytes alone.
SizeInHead SizeOfJpeg(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

}  // namespace plat::gfxx
