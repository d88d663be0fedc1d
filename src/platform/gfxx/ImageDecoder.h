#pragma once

#include <string>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// What a picture file held in memory says of itself (size, format, levels,
// cube), telling the format by its first bytes (a Targa file has none of
// its own) and checking that the file holds the pixel data it promises,
// without decoding a pixel or reserving room for one: no faces. False with
// a reason on failure.
bool DescribeImage(const void* data, size_t size, DecodedImage& image, std::string& why);
// The size the header of a picture file gives, read from the file's first
// bytes alone (a header too short for its magic is cut short too): nothing
// past the header is looked at, so a file whose pixels are damaged is
// still given its size.
SizeInHead ReadImageSize(const void* head, size_t bytes, UINT& width, UINT& height);
// Decodes the picture DescribeImage described into faces, sized as it said.
// The description is brought up to date with what only the pixels tell (a
// bitmap's alpha channel left all clear).
bool DecodeImageInto(const void* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);
// Both, into the image's own faces.
bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why);

}  // namespace plat::gfxx
