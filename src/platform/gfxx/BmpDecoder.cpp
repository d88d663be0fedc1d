#include "platform/gfxx/BmpDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/gfxx/ByteReader.h"

namespace plat::gfxx {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPlainRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// Red, green, blue and alpha masks of a 16 or 32-bit pixel.
struct Masks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t depth = 0;
    uint32_t compression = 0;
    uint32_t paletteUsed = 0;
    int64_t rows = 0;
    Masks masks;
};

bool HasMaskFields(uint32_t compression) { return compression == kBitFields || compression == kAlphaBitFields; }

// The default layouts of an uncompressed 16 and 32-bit pixel have no alpha.
Masks DefaultMasks(uint32_t depth) {
    return depth == 16 ? Masks{0x7C00, 0x03E0, 0x001F, 0} : Masks{0xFF0000, 0xFF00, 0xFF, 0};
}

// Masks lie inside a header of 52 bytes or more, else right behind the
// 40-byte header; the palette follows whatever came first.
bool ReadMasks(ByteReader& reader, BmpHeader& header) {
    reader.Seek(kFileHeaderSize + kInfoHeaderSize);
    Masks& masks = header.masks;
    masks.red = reader.U32();
    masks.green = reader.U32();
    masks.blue = reader.U32();
    if (header.headerSize >= 56 || header.compression == kAlphaBitFields) {
        masks.alpha = reader.U32();
    }
    return !reader.Failed();
}

bool IsSupportedLayout(const BmpHeader& header) {
    switch (header.compression) {
        case kPlainRgb:
            return header.depth == 1 || header.depth == 4 || header.depth == 8 || header.depth == 16 ||
                   header.depth == 24 || header.depth == 32;
        case kRle8:
            return header.depth == 8 && header.height > 0;
        case kRle4:
            return header.depth == 4 && header.height > 0;
        case kBitFields:
        case kAlphaBitFields:
            return header.depth == 16 || header.depth == 32;
        default:
            return false;
    }
}

bool ReadHeader(ByteReader& reader, BmpHeader& header) {
    const uint16_t magic = reader.U16();
    reader.U32();
    reader.U32();
    header.pixelOffset = reader.U32();
    header.headerSize = reader.U32();
    header.width = static_cast<int32_t>(reader.U32());
    header.height = static_cast<int32_t>(reader.U32());
    reader.U16();
    header.depth = reader.U16();
    header.compression = reader.U32();
    reader.U32();
    reader.U32();
    reader.U32();
    header.paletteUsed = reader.U32();
    header.rows = std::llabs(static_cast<int64_t>(header.height));
    if (reader.Failed() || magic != 0x4D42 || header.headerSize < kInfoHeaderSize || !IsSupportedLayout(header) ||
        header.width <= 0 || !SaneSize(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.rows))) {
        return false;
    }
    header.masks = DefaultMasks(header.depth);
    return !HasMaskFields(header.compression) || ReadMasks(reader, header);
}

size_t PaletteOffset(const BmpHeader& header) {
    size_t offset = kFileHeaderSize + header.headerSize;
    if (header.headerSize == kInfoHeaderSize && HasMaskFields(header.compression)) {
        offset += header.compression == kAlphaBitFields ? 16 : 12;
    }
    return offset;
}

// Indices past the stored entries are black.
bool ReadPalette(ByteReader& reader, const BmpHeader& header, std::vector<uint32_t>& palette) {
    const uint32_t capacity = 1u << header.depth;
    const uint32_t entries = header.paletteUsed == 0 || header.paletteUsed > capacity ? capacity : header.paletteUsed;
    palette.assign(256, Argb(255, 0, 0, 0));
    reader.Seek(PaletteOffset(header));
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* bgr = reader.Take(4);
        if (bgr == nullptr) {
            return false;
        }
        palette[i] = Argb(255, bgr[2], bgr[1], bgr[0]);
    }
    return true;
}

// One channel scaled to 8 bits; masks of any width and place are read.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
    const uint64_t largest = mask >> shift;
    const uint64_t part = (value & mask) >> shift;
    return static_cast<uint32_t>((part * 255 + largest / 2) / largest);
}

uint32_t MaskedPixel(uint32_t value, const Masks& masks) {
    const uint32_t alpha = masks.alpha != 0 ? Channel(value, masks.alpha) : 255;
    return Argb(alpha, Channel(value, masks.red), Channel(value, masks.green), Channel(value, masks.blue));
}

// The pixel at x of a stored row: a palette index below 16 bits, else the
// packed value.
uint32_t StoredValue(const uint8_t* row, int32_t x, uint32_t depth) {
    const size_t bit = static_cast<size_t>(x) * depth;
    const uint8_t* p = row + bit / 8;
    switch (depth) {
        case 1:
        case 4:
        case 8:
            return (p[0] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        case 16:
            return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 24:
            return Argb(0, p[2], p[1], p[0]);
        default:
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

size_t Stride(const BmpHeader& header) { return ((static_cast<size_t>(header.width) * header.depth + 31) / 32) * 4; }

bool DecodeRows(ByteReader& reader, const BmpHeader& header, const std::vector<uint32_t>& palette,
                uint32_t* pixels) {
    const size_t stride = Stride(header);
    reader.Seek(header.pixelOffset);
    const uint8_t* bits = reader.Take(stride * static_cast<size_t>(header.rows));
    if (bits == nullptr) {
        return false;
    }
    // Rows are stored bottom first unless the height is negative.
    for (int64_t y = 0; y < header.rows; ++y) {
        const uint8_t* row = bits + stride * static_cast<size_t>(header.height > 0 ? header.rows - 1 - y : y);
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t value = StoredValue(row, x, header.depth);
            uint32_t& pixel = pixels[static_cast<size_t>(y) * header.width + x];
            if (header.depth <= 8) {
                pixel = palette[value];
            } else if (header.depth == 24) {
                pixel = value | 0xFF000000u;
            } else {
                pixel = MaskedPixel(value, header.masks);
            }
        }
    }
    return true;
}

// Run-length rows, bottom first: a count and an index (two alternating
// indices for 4 bits), or an escape: end of line, end of picture, a jump
// right and up, or a literal run padded to 16 bits. Pixels no run reaches
// keep palette entry 0, and runs past the picture's edge are dropped; the
// picture must end with its end marker. Without pixels to fill, the rows
// are only walked, at a step for each code whatever the pixels it stands
// for.
class RunLengthRows {
public:
    RunLengthRows(const BmpHeader& header, const std::vector<uint32_t>& palette, uint32_t* pixels)
        : header_(header), palette_(palette), pixels_(pixels) {}

    bool Decode(ByteReader& reader) {
        reader.Seek(header_.pixelOffset);
        while (!reader.Failed()) {
            const uint8_t count = reader.U8();
            const uint8_t value = reader.U8();
            if (reader.Failed()) {
                return false;
            }
            if (count > 0) {
                PutRun(count, value);
            } else if (value == 0) {
                x_ = 0;
                ++y_;
            } else if (value == 1) {
                return true;
            } else if (value == 2) {
                x_ += reader.U8();
                y_ += reader.U8();
            } else {
                PutLiteral(reader, value);
            }
        }
        return false;
    }

private:
    void PutRun(uint32_t count, uint8_t value) {
        uint32_t* row = Row(count);
        const uint64_t span = Span(count);
        if (header_.depth == 8) {
            std::fill(row, row + span, palette_[value]);
        } else {
            const uint32_t colours[2] = {palette_[value >> 4], palette_[value & 0x0F]};
            for (uint64_t i = 0; i < span; ++i) {
                row[i] = colours[i % 2];
            }
        }
        x_ += count;
    }

    void PutLiteral(ByteReader& reader, uint32_t count) {
        const size_t bytes = header_.depth == 4 ? (count + 1) / 2 : count;
        const uint8_t* literal = reader.Take(bytes + bytes % 2);
        if (literal == nullptr) {
            return;
        }
        uint32_t* row = Row(count);
        const uint64_t span = Span(count);
        for (uint64_t i = 0; i < span; ++i) {
            row[i] = palette_[StoredValue(literal, static_cast<int32_t>(i), header_.depth)];
        }
        x_ += count;
    }

    // Where the next pixels go: nothing when walking or off the picture.
    uint32_t* Row(uint32_t count) const {
        if (Span(count) == 0) {
            return nullptr;
        }
        const uint64_t row = static_cast<uint64_t>(header_.rows) - 1 - y_;
        return pixels_ + row * static_cast<uint64_t>(header_.width) + x_;
    }

    // How many of the next count pixels land on the picture.
    uint64_t Span(uint32_t count) const {
        const auto width = static_cast<uint64_t>(header_.width);
        if (pixels_ == nullptr || x_ >= width || y_ >= static_cast<uint64_t>(header_.rows)) {
            return 0;
        }
        return std::min<uint64_t>(count, width - x_);
    }

    const BmpHeader& header_;
    const std::vector<uint32_t>& palette_;
    uint32_t* pixels_;
    uint64_t x_ = 0;
    uint64_t y_ = 0;
};

bool IsRunLength(const BmpHeader& header) { return header.compression == kRle8 || header.compression == kRle4; }

// Whether the file holds the pixel data the header promises, looked at
// through a copy of the reader: every row stored plainly, or run-length
// rows that reach their end marker.
bool HoldsPixelData(ByteReader reader, const BmpHeader& header, const std::vector<uint32_t>& palette) {
    if (IsRunLength(header)) {
        return RunLengthRows(header, palette, nullptr).Decode(reader);
    }
    reader.Seek(header.pixelOffset);
    return reader.Take(Stride(header) * static_cast<size_t>(header.rows)) != nullptr;
}

bool DecodePixels(ByteReader& reader, const BmpHeader& header, const std::vector<uint32_t>& palette,
                  uint32_t* pixels) {
    if (!IsRunLength(header)) {
        return DecodeRows(reader, header, palette, pixels);
    }
    std::fill(pixels, pixels + static_cast<size_t>(header.width) * header.rows, palette[0]);
    return RunLengthRows(header, palette, pixels).Decode(reader);
}

// A 16 or 32-bit picture whose alpha channel is all zero was written
// without meaning it: it shows opaque, as common viewers show it.
bool KeepAlpha(uint32_t* pixels, size_t count) {
    const bool seen = std::any_of(pixels, pixels + count, [](uint32_t pixel) { return (pixel >> 24) != 0; });
    if (!seen) {
        for (size_t i = 0; i < count; ++i) {
            pixels[i] |= 0xFF000000u;
        }
    }
    return seen;
}

D3DFORMAT FileFormat(const BmpHeader& header, bool alpha) {
    switch (header.depth) {
        case 16:
            if (alpha) {
                return gfx::D3DFMT_A1R5G5B5;
            }
            return header.masks.green == 0x07E0 ? gfx::D3DFMT_R5G6B5 : gfx::D3DFMT_X1R5G5B5;
        case 24:
            return gfx::D3DFMT_R8G8B8;
        case 32:
            return alpha ? gfx::D3DFMT_A8R8G8B8 : gfx::D3DFMT_X8R8G8B8;
        default:
            return gfx::D3DFMT_X8R8G8B8;
    }
}

// A bitmap read up to its pixels.
struct Prepared {
    Prepared(const uint8_t* data, size_t size) : reader(data, size) {}

    ByteReader reader;
    BmpHeader header;
    std::vector<uint32_t> palette;
};

// Header, palette and a look at the pixel data, all before a pixel is
// reserved, so a header alone costs nothing and a walk of the run-length
// codes no more than their bytes.
bool ReadAllButPixels(Prepared& file, std::string& why) {
    if (!ReadHeader(file.reader, file.header)) {
        why = "not a bitmap of a known layout and a usable size";
        return false;
    }
    if (file.header.depth <= 8 && !ReadPalette(file.reader, file.header, file.palette)) {
        why = "bitmap palette is cut short";
        return false;
    }
    if (!HoldsPixelData(file.reader, file.header, file.palette)) {
        why = "bitmap pixel data is cut short";
        return false;
    }
    return true;
}

void Describe(const BmpHeader& header, bool alpha, DecodedImage& image) {
    image.fileFormat = D3DXIFF_BMP;
    image.format = FileFormat(header, alpha);
    image.hasAlpha = alpha;
    image.width = static_cast<UINT>(header.width);
    image.height = static_cast<UINT>(header.rows);
}

}  // namespace

bool DescribeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    Prepared file(data, size);
    const bool read = ReadAllButPixels(file, why);
    if (read) {
        Describe(file.header, file.header.masks.alpha != 0, image);
    }
    return read;
}

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    Prepared file(data, size);
    if (!ReadAllButPixels(file, why)) {
        return false;
    }
    const BmpHeader& header = file.header;
    if (!SameSize(image, static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.rows))) {
        why = "bitmap is not the one described";
        return false;
    }
    if (!DecodePixels(file.reader, header, file.palette, faces[0])) {
        why = "bitmap pixel data is cut short";
        return false;
    }
    const size_t count = static_cast<size_t>(header.width) * header.rows;
    Describe(header, header.masks.alpha != 0 && KeepAlpha(faces[0], count), image);
    return true;
}

SizeInHead SizeOfBmp(const uint8_t* head, size_t bytes, UINT& width, UINT& height) {
    ByteReader reader(head, bytes);
    BmpHeader header;
    if (!ReadHeader(reader, header)) {
        return reader.Failed() ? SizeInHead::CutShort : SizeInHead::NotAPicture;
    }
    width = static_cast<UINT>(header.width);
    height = static_cast<UINT>(header.rows);
    return SizeInHead::Found;
}

}  // namespace plat::gfxx
