/*
 * Routes a picture held in memory to one of five format handlers chosen by its leading bytes.
 * KindOf picks the kKinds entry, and DescribeImage, ReadImageSize and DecodeImageInto forward to
 * that entry's function. DecodeImage runs describe and then decode in that order, because decoding
 * relies on the width, height and cube flag the description set.
 */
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

using Describer = bool (*)(const uint8_t* data, size_t size, DecodedImage& image, std::string& why);
using Decoder = bool (*)(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why);
using SizeReader = SizeInHead (*)(const uint8_t* head, size_t bytes, UINT& width, UINT& height);

// The magic is compared over exactly length bytes with memcmp.
struct FileKind {
    const char* magic;
    size_t length;
    Describer describe;
    Decoder decode;
    SizeReader size;
};

// Told apart by their first bytes; a Targa file has none of its own and
// comes last.
constexpr FileKind kKinds[] = {
    {"DDS ", 4, DescribeDds, DecodeDds, SizeOfDds},
    {"\x89PNG\r\n\x1a\n", 8, DescribePng, DecodePng, SizeOfPng},
    {"\xFF\xD8\xFF", 3, DescribeJpeg, DecodeJpeg, SizeOfJpeg},
    {"BM", 2, DescribeBmp, DecodeBmp, SizeOfBmp},
    {"", 0, DescribeTga, DecodeTga, SizeOfTga},
};

// Null for no data.
const FileKind* KindOf(const void* data, size_t size, std::string& why) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data and zero size are both refused with a reason.
    if (bytes == nullptr || size == 0) {
        why = "no data";
        return nullptr;
    }
    // Entries are tried in table order and the first match wins; the Targa entry has length 0, so
    // it matches any data and must stay last.
    for (const FileKind& kind : kKinds) {
        if (size >= kind.length && std::memcmp(bytes, kind.magic, kind.length) == 0) {
            return &kind;
        }
    }
    return &kKinds[std::size(kKinds) - 1];
}

}  // namespace

bool DescribeImage(const void* data, size_t size, DecodedImage& image, std::string& why) {
    const FileKind* kind = KindOf(data, size, why);
    return kind != nullptr && kind->describe(static_cast<const uint8_t*>(data), size, image, why);
}

// The reason from KindOf is discarded here, and empty input reports CutShort.
SizeInHead ReadImageSize(const void* head, size_t bytes, UINT& width, UINT& height) {
    std::string why;
    const FileKind* kind = KindOf(head, bytes, why);
    return kind != nullptr ? kind->size(static_cast<const uint8_t*>(head), bytes, width, height)
                           : SizeInHead::CutShort;
}

bool DecodeImageInto(const void* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    const FileKind* kind = KindOf(data, size, why);
    if (kind == nullptr) {
        return false;
    }
    // A cube needs gfx::kCubeFaces targets and any other picture exactly one; any other count
    // fails before the decoder runs.
    if (faces.size() != (image.cube ? gfx::kCubeFaces : 1u)) {
        why = "picture decoded into the wrong number of faces";
        return false;
    }
    return kind->decode(static_cast<const uint8_t*>(data), size, image, faces, why);
}

bool DecodeImage(const void* data, size_t size, DecodedImage& image, std::string& why) {
    if (!DescribeImage(data, size, image, why)) {
        return false;
    }
    image.faces.resize(image.cube ? gfx::kCubeFaces : 1);
    std::vector<uint32_t*> targets;
    for (std::vector<uint32_t>& face : image.faces) {
        // The width is widened to size_t before the multiply, so 4096 x 4096 gives 16,777,216
        // texels without 32-bit arithmetic.
        face.assign(static_cast<size_t>(image.width) * image.height, 0);
        targets.push_back(face.data());
    }
    if (!DecodeImageInto(data, size, image, targets, why)) {
        // Faces are dropped on failure so no partly decoded pixels remain, though the described
        // fields stay set.
        image.faces.clear();
        return false;
    }
    return true;
}

}  // namespace plat::gfxx
