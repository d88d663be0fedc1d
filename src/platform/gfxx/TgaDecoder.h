#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What the picture says of itself, checked before a pixel is reserved.
bool DescribeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// Targa pictures, plain or run-length encoded, either row order: true
// colour of 15, 16, 24 or 32 bits, colour-mapped with 8-bit indices into a
// palette of such colours, or 8-bit grey; straight into the face of the
// picture described.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);

// The size the header at the start of the file gives, from its first
// bytes alone.
SizeInHead SizeOfTga(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

}  // namespace plat::gfxx
