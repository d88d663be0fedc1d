#include "platform/gfxx/TgaDecoder.h"

#include "platform/gfxx/ByteReader.h"

namespace plat::gfxx {
namespace {

constexpr uint8_t kTrueColor = 2;
constexpr uint8_t kGrey = 3;
constexpr uint8_t kRunLength = 8;

uint32_t ReadPixel(const uint8_t* bytes, UINT depth) {
    switch (depth) {
        case 8:
            return Argb(255, bytes[0], bytes[0], bytes[0]);
        case 24:
            return Argb(255, bytes[2], bytes[1], bytes[0]);
        default:
            return Argb(bytes[3], bytes[2], bytes[1], bytes[0]);
    }
}

// The pixels in file order; false when the data runs out.
bool ReadPixels(ByteReader& reader, UINT depth, bool runLength, std::vector<uint32_t>& pixels) {
    const size_t bytesPerPixel = depth / 8;
    size_t filled = 0;
    while (filled < pixels.size()) {
        size_t count = 1;
        bool repeat = false;
        if (runLength) {
            const uint8_t packet = reader.U8();
            count = (packet & 0x7Fu) + 1u;
            repeat = (packet & 0x80u) != 0;
        }
        if (count > pixels.size() - filled) {
            return false;
        }
        // A repeat packet holds one pixel for the whole run.
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && repeat) {
                pixels[filled + i] = pixels[filled];
                continue;
            }
            const uint8_t* bytes = reader.Take(bytesPerPixel);
            if (bytes == nullptr) {
                return false;
            }
            pixels[filled + i] = ReadPixel(bytes, depth);
        }
        filled += count;
    }
    return true;
}

// The fewest bytes that can hold the pixels: each one whole, or under run
// length a packet header and one pixel for every 128 of them.
size_t SmallestPixelData(size_t pixels, size_t bytesPerPixel, bool runLength) {
    return runLength ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    ByteReader reader(data, size);
    const uint8_t idLength = reader.U8();
    const uint8_t mapType = reader.U8();
    const uint8_t type = reader.U8();
    reader.U16();
    const uint16_t mapLength = reader.U16();
    const uint8_t mapEntryBits = reader.U8();
    reader.U16();
    reader.U16();
    const UINT width = reader.U16();
    const UINT height = reader.U16();
    const UINT depth = reader.U8();
    const uint8_t descriptor = reader.U8();
    const uint8_t kind = type & ~kRunLength;
    const bool depthFits = kind == kGrey ? depth == 8 : (depth == 24 || depth == 32);
    if (reader.Failed() || mapType > 1 || (kind != kTrueColor && kind != kGrey) || !depthFits ||
        !SaneSize(width, height)) {
        why = "not a true-colour or grey Targa picture of a usable size";
        return false;
    }
    reader.Take(idLength + static_cast<size_t>(mapType) * mapLength * ((mapEntryBits + 7u) / 8u));
    const bool runLength = (type & kRunLength) != 0;
    const size_t count = static_cast<size_t>(width) * height;
    // Checked before the pixels are reserved, so a header alone costs nothing.
    if (reader.Failed() || reader.Remaining() < SmallestPixelData(count, depth / 8, runLength)) {
        why = "Targa pixel data is cut short";
        return false;
    }
    std::vector<uint32_t> pixels(count);
    if (!ReadPixels(reader, depth, runLength, pixels)) {
        why = "Targa pixel data is cut short or overruns the picture";
        return false;
    }
    // Rows are stored bottom first unless the descriptor says top first.
    const bool topFirst = (descriptor & 0x20) != 0;
    const bool rightFirst = (descriptor & 0x10) != 0;
    std::vector<uint32_t> ordered(pixels.size());
    for (UINT y = 0; y < height; ++y) {
        const UINT sourceRow = topFirst ? y : height - 1 - y;
        for (UINT x = 0; x < width; ++x) {
            const UINT sourceColumn = rightFirst ? width - 1 - x : x;
            ordered[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(sourceRow) * width + sourceColumn];
        }
    }
    image.fileFormat = D3DXIFF_TGA;
    image.format = depth == 32 ? gfx::D3DFMT_A8R8G8B8 : depth == 24 ? gfx::D3DFMT_R8G8B8 : gfx::D3DFMT_L8;
    image.hasAlpha = depth == 32;
    image.width = width;
    image.height = height;
    image.faces.assign(1, std::move(ordered));
    return true;
}

}  // namespace plat::gfxx
