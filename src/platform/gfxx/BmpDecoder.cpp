#include "platform/gfxx/BmpDecoder.h"

#include <cstdlib>

#include "platform/gfxx/ByteReader.h"

namespace plat::gfxx {
namespace {

constexpr uint32_t kPlainRgb = 0;
constexpr uint32_t kBitFields = 3;

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    ByteReader reader(data, size);
    const uint16_t magic = reader.U16();
    reader.U32();
    reader.U32();
    const uint32_t pixelOffset = reader.U32();
    const uint32_t headerSize = reader.U32();
    const auto width = static_cast<int32_t>(reader.U32());
    const auto height = static_cast<int32_t>(reader.U32());
    reader.U16();
    const UINT depth = reader.U16();
    const uint32_t compression = reader.U32();
    reader.U32();
    reader.U32();
    reader.U32();
    const uint32_t paletteUsed = reader.U32();
    const int64_t rows = std::llabs(static_cast<int64_t>(height));
    const bool plain = compression == kPlainRgb || (compression == kBitFields && depth == 32);
    if (reader.Failed() || magic != 0x4D42 || headerSize < 40 || !plain || (depth != 8 && depth != 24 && depth != 32) ||
        width <= 0 || !SaneSize(width, rows)) {
        why = "not an uncompressed 8, 24 or 32-bit bitmap of a usable size";
        return false;
    }
    std::vector<uint32_t> palette(256, Argb(255, 0, 0, 0));
    if (depth == 8) {
        reader.Seek(14 + headerSize);
        const uint32_t entries = paletteUsed == 0 || paletteUsed > 256 ? 256 : paletteUsed;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* bgr = reader.Take(4);
            if (bgr == nullptr) {
                why = "bitmap palette is cut short";
                return false;
            }
            palette[i] = Argb(255, bgr[2], bgr[1], bgr[0]);
        }
    }
    const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    reader.Seek(pixelOffset);
    const uint8_t* bits = reader.Take(stride * static_cast<size_t>(rows));
    if (bits == nullptr) {
        why = "bitmap pixel data is cut short";
        return false;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * rows);
    // Rows are stored bottom first unless the height is negative.
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* row = bits + stride * static_cast<size_t>(height > 0 ? rows - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * depth / 8;
            pixels[static_cast<size_t>(y) * width + x] = depth == 8 ? palette[p[0]] : Argb(255, p[2], p[1], p[0]);
        }
    }
    image.fileFormat = D3DXIFF_BMP;
    image.format = depth == 24 ? gfx::D3DFMT_R8G8B8 : gfx::D3DFMT_X8R8G8B8;
    image.hasAlpha = false;
    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(rows);
    image.faces.assign(1, std::move(pixels));
    return true;
}

}  // namespace plat::gfxx
