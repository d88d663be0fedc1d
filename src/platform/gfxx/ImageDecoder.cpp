#include "platform/gfxx/ImageDecoder.h"

#include <cstring>

#include "platform/gfxx/BmpDecoder.h"
#include "platform/gfxx/DdsDecoder.h"
#include "platform/gfxx/JpegDecoder.h"
#include "platform/gfxx/PngDecoder.h"
#include "platform/gfxx/TgaDecoder.h"

namespace plat::gfxx {
namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

}  // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0) {
        why = "no data";
        return false;
    }
    if (StartsWith(bytes, size, "DDS ", 4)) {
        return DecodeDds(bytes, size, image, why);
    }
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) {
        return DecodePng(bytes, size, image, why);
    }
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3)) {
        return DecodeJpeg(bytes, size, image, why);
    }
    if (StartsWith(bytes, size, "BM", 2)) {
        return DecodeBmp(bytes, size, image, why);
    }
    return DecodeTga(bytes, size, image, why);
}

}  // namespace plat::gfxx
