#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What the picture says of itself, checked before a pixel is reserved.
bool DescribePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// Any PNG libpng reads, converted to 32-bit ARGB straight into the face of
// the picture described.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);

// The size the header at the start of the file gives, from its first
// bytes alone.
SizeInHead SizeOfPng(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

}  // namespace plat::gfxx
