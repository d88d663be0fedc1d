#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What the picture says of itself, checked before a pixel is reserved.
bool DescribeDds(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
// DDS pictures: 24 and 32-bit RGB or DXT1, DXT3 and DXT5 blocks, as a
// 2-D picture or a full cube, straight into the faces of the picture
// described. The top level of each face is decoded; the file's smaller
// levels are skipped and made again from it.
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);

// The size the header at the start of the file gives, from its first
// bytes alone.
SizeInHead SizeOfDds(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

}  // namespace plat::gfxx
