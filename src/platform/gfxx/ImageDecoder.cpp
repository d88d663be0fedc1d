#include "platform/gfxx/ImageDecoder.h"

#include <cstring>
#include <iterator>

#include "platform/gfxx/BmpDecoder.h"
#include "platform/gfxx/DdsDecoder.h"
#include "platform/gfxx/JpegDecoder.h"
#include "platform/gfxx/PngDecoder.h"
#include "platform/gfxx/TgaDecoder.h"

namespace plat::gfxx {
namespace {

using Reader = bool (*)(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);

struct FileKind {
    const char* magic;
    size_t length;
    Reader decode;
    Reader describe;
};

// Told apart by their first bytes; a Targa file has none of its own and
// comes last.
constexpr FileKind kKinds[] = {
    {"DDS ", 4, DecodeDds, DescribeDds},
    {"\x89PNG\r\n\x1a\n", 8, DecodePng, DescribePng},
    {"\xFF\xD8\xFF", 3, DecodeJpeg, DescribeJpeg},
    {"BM", 2, DecodeBmp, DescribeBmp},
    {"", 0, DecodeTga, DescribeTga},
};

const FileKind& KindOf(const uint8_t* data, size_t size) {
    for (const FileKind& kind : kKinds) {
        if (size >= kind.length && std::memcmp(data, kind.magic, kind.length) == 0) {
            return kind;
        }
    }
    return kKinds[std::size(kKinds) - 1];
}

bool Read(const void* data, size_t size, DecodedImage& image, std::string& why, Reader FileKind::*reader) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0) {
        why = "no data";
        return false;
    }
    return (KindOf(bytes, size).*reader)(bytes, size, image, why);
}

}  // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why) {
    return Read(data, size, image, why, &FileKind::decode);
}

bool DescribeImage(const void* data, size_t size, DecodedImage& image, std::string& why) {
    return Read(data, size, image, why, &FileKind::describe);
}

}  // namespace plat::gfxx
