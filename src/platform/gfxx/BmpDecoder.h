#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What the bitmap says of itself, checked before a pixel is reserved (a
// run-length stream is walked to its end marker). An alpha mask makes the
// format one with alpha, even where the pixels would show none.
bool DescribeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// BMP bitmaps: 1, 4 and 8 bit with a palette (8 and 4 bit also run-length
// coded), 16 and 32 bit with default or given colour masks (alpha included),
// and 24 bit; straight into the face of the picture described.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);

// The size the header at the start of the file gives, from its first
// bytes alone.
SizeInHead SizeOfBmp(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

}  // namespace plat::gfxx
