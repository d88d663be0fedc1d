#include "platform/gfxx/PngDecoder.h"

#include <png.h>

#include <cstring>

#include "core/Budgets.h"

namespace plat::gfxx {
namespace {

// The header chunk follows the signature: its length, its type, then width
// and height, big-endian, bit depth and colour type.
constexpr size_t kHeaderLengthAt = 8;
constexpr size_t kHeaderTypeAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kHeightAt = 20;
constexpr size_t kBitDepthAt = 24;
constexpr size_t kColourTypeAt = 25;
constexpr uint32_t kHeaderLength = 13;

uint32_t BigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint64_t BitsPerPixel(uint8_t depth, uint8_t colourType) {
    switch (colourType) {
        case 2:
            return depth * 3u;
        case 4:
            return depth * 2u;
        case 6:
            return depth * 4u;
        default:
            return depth;
    }
}

// The header, which libpng has checked by now, starts every file.
bool HoldsItsPixels(const uint8_t* data, size_t size, const png_image& png) {
    const uint64_t bits = uint64_t{png.width} * png.height * BitsPerPixel(data[kBitDepthAt], data[kColourTypeAt]);
    return bits <= uint64_t{size} * 8 * kMostPngPixelBytesPerFileByte;
}

// The header, checked before any pixel is reserved; png is freed on
// failure. libpng's simplified reader keeps its long jumps to itself and
// reports failure as a return value, so no C++ frame is jumped over.
bool BeginRead(const uint8_t* data, size_t size, png_image& png, std::string& why) {
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        why = std::string("PNG header: ") + png.message;
        return false;
    }
    if (!SaneSize(png.width, png.height)) {
        png_image_free(&png);
        why = "PNG picture of an unusable size";
        return false;
    }
    if (!HoldsItsPixels(data, size, png)) {
        png_image_free(&png);
        why = "PNG picture larger than its data can hold";
        return false;
    }
    return true;
}

void Describe(const png_image& png, DecodedImage& image) {
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool color = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    image.fileFormat = D3DXIFF_PNG;
    image.format = alpha ? gfx::D3DFMT_A8R8G8B8 : color ? gfx::D3DFMT_R8G8B8 : gfx::D3DFMT_L8;
    image.hasAlpha = alpha;
    image.width = png.width;
    image.height = png.height;
}

}  // namespace

bool DescribePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    png_image png;
    if (!BeginRead(data, size, png, why)) {
        return false;
    }
    Describe(png, image);
    png_image_free(&png);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    png_image png;
    if (!BeginRead(data, size, png, why)) {
        return false;
    }
    if (!SameSize(image, png.width, png.height)) {
        png_image_free(&png);
        why = "PNG picture is not the one described";
        return false;
    }
    Describe(png, image);
    // B, G, R, A in memory is 32-bit ARGB.
    png.format = PNG_FORMAT_BGRA;
    // Without a gamma chunk 16-bit samples are sRGB, as every viewer takes
    // them; the simplified reader would take them as linear.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (png_image_finish_read(&png, nullptr, faces[0], 0, nullptr) == 0) {
        why = std::string("PNG data: ") + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

SizeInHead SizeOfPng(const uint8_t* head, size_t bytes, UINT& width, UINT& height) {
    if (bytes < kBitDepthAt) {
        return SizeInHead::CutShort;
    }
    if (BigEndian32(head + kHeaderLengthAt) != kHeaderLength || std::memcmp(head + kHeaderTypeAt, "IHDR", 4) != 0 ||
        !SaneSize(BigEndian32(head + kWidthAt), BigEndian32(head + kHeightAt))) {
        return SizeInHead::NotAPicture;
    }
    width = BigEndian32(head + kWidthAt);
    height = BigEndian32(head + kHeightAt);
    return SizeInHead::Found;
}

}  // namespace plat::gfxx
