#include "platform/gfxx/TgaDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfxx/ByteReader.h"

namespace plat::gfxx {
namespace {

constexpr uint8_t kColourMapped = 1;
constexpr uint8_t kTrueColor = 2;
constexpr uint8_t kGrey = 3;
constexpr uint8_t kRunLength = 8;

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t type = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    UINT mapEntryBits = 0;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 0;
    uint8_t descriptor = 0;

    uint8_t Kind() const { return type & ~kRunLength; }
    bool RunLength() const { return (type & kRunLength) != 0; }
    // The top bit of a 16-bit colour is alpha only when the picture says
    // it keeps attribute bits.
    bool AttributeAlpha() const { return (descriptor & 0x0F) != 0; }
    // The bits of a colour, stored in the pixels or in the palette.
    UINT ColourBits() const { return Kind() == kColourMapped ? mapEntryBits : depth; }
};

// 15 bits are stored in two bytes.
size_t BytesOf(UINT bits) { return (bits + 7) / 8; }

bool IsColourBits(UINT bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool IsSupported(const TgaHeader& header) {
    switch (header.Kind()) {
        case kColourMapped:
            return header.mapType == 1 && header.depth == 8 && IsColourBits(header.mapEntryBits);
        case kTrueColor:
            return header.mapType <= 1 && IsColourBits(header.depth);
        case kGrey:
            return header.mapType <= 1 && header.depth == 8;
        default:
            return false;
    }
}

bool ReadHeader(ByteReader& reader, TgaHeader& header) {
    header.idLength = reader.U8();
    header.mapType = reader.U8();
    header.type = reader.U8();
    header.mapFirst = reader.U16();
    header.mapLength = reader.U16();
    header.mapEntryBits = reader.U8();
    reader.U16();
    reader.U16();
    header.width = reader.U16();
    header.height = reader.U16();
    header.depth = reader.U8();
    header.descriptor = reader.U8();
    return !reader.Failed() && IsSupported(header) && SaneSize(header.width, header.height);
}

// Five bits widened to eight, the top bits repeated below.
uint32_t Widen5(uint32_t value) {
    const uint32_t five = value & 0x1Fu;
    return (five << 3) | (five >> 2);
}

uint32_t ReadColour(const uint8_t* bytes, UINT bits, bool attributeAlpha) {
    switch (bits) {
        case 15:
        case 16: {
            const uint32_t value = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8);
            const bool clear = bits == 16 && attributeAlpha && (value & 0x8000u) == 0;
            return Argb(clear ? 0 : 255, Widen5(value >> 10), Widen5(value >> 5), Widen5(value));
        }
        case 24:
            return Argb(255, bytes[2], bytes[1], bytes[0]);
        default:
            return Argb(bytes[3], bytes[2], bytes[1], bytes[0]);
    }
}

// The palette's entries, read only when the file holds them all.
bool ReadPalette(ByteReader& reader, const TgaHeader& header, std::vector<uint32_t>& palette) {
    const size_t entryBytes = BytesOf(header.mapEntryBits);
    if (reader.Remaining() < header.mapLength * entryBytes) {
        return false;
    }
    palette.reserve(header.mapLength);
    for (size_t i = 0; i < header.mapLength; ++i) {
        palette.push_back(ReadColour(reader.Take(entryBytes), header.mapEntryBits, header.AttributeAlpha()));
    }
    return true;
}

// Turns the stored bytes of one pixel into its colour: a palette index, a
// grey level or a colour.
class PixelColours {
public:
    PixelColours(const TgaHeader& header, const std::vector<uint32_t>& palette)
        : header_(header), palette_(palette) {}

    size_t Bytes() const { return BytesOf(header_.depth); }

    // False for an index outside the palette.
    bool Read(const uint8_t* bytes, uint32_t& colour) const {
        switch (header_.Kind()) {
            case kColourMapped: {
                const size_t index = bytes[0];
                if (index < header_.mapFirst || index - header_.mapFirst >= palette_.size()) {
                    return false;
                }
                colour = palette_[index - header_.mapFirst];
                return true;
            }
            case kGrey:
                colour = Argb(255, bytes[0], bytes[0], bytes[0]);
                return true;
            default:
                colour = ReadColour(bytes, header_.depth, header_.AttributeAlpha());
                return true;
        }
    }

    // A row of pixels, in file order; false for an index outside the
    // palette. Stored 32-bit colours are already the texels' bytes.
    bool ReadRow(const uint8_t* bytes, size_t count, bool reversed, uint32_t* row) const {
        static_assert(std::endian::native == std::endian::little, "texels are kept in memory as B, G, R, A");
        if (header_.Kind() == kTrueColor && header_.depth == 32 && !reversed) {
            std::memcpy(row, bytes, count * 4);
            return true;
        }
        const size_t step = Bytes();
        for (size_t i = 0; i < count; ++i) {
            if (!Read(bytes + i * step, row[reversed ? count - 1 - i : i])) {
                return false;
            }
        }
        return true;
    }

private:
    const TgaHeader& header_;
    const std::vector<uint32_t>& palette_;
};

// Where the pixels go in file order: rows bottom first unless the picture
// says top first, each right to left when it says so.
class TexelCursor {
public:
    TexelCursor(const TgaHeader& header, uint32_t* texels)
        : texels_(texels),
          width_(header.width),
          height_(header.height),
          topFirst_((header.descriptor & 0x20) != 0),
          rightFirst_((header.descriptor & 0x10) != 0),
          left_(width_ * height_) {
        StartRow();
    }

    size_t Left() const { return left_; }

    // Count copies of the colour; count is at most Left().
    void Fill(uint32_t colour, size_t count) {
        while (count > 0) {
            const size_t span = std::min(count, width_ - column_);
            const size_t first = rightFirst_ ? width_ - column_ - span : column_;
            std::fill(row_ + first, row_ + first + span, colour);
            Advance(span);
            count -= span;
        }
    }

    size_t Width() const { return width_; }
    bool RightFirst() const { return rightFirst_; }

    // The next whole row to fill, taken as filled; only between rows.
    uint32_t* TakeRow() {
        uint32_t* const row = row_;
        Advance(width_);
        return row;
    }

    void Put(uint32_t colour) {
        row_[rightFirst_ ? width_ - 1 - column_ : column_] = colour;
        Advance(1);
    }

private:
    void StartRow() { row_ = texels_ + (topFirst_ ? fileRow_ : height_ - 1 - fileRow_) * width_; }

    void Advance(size_t count) {
        column_ += count;
        left_ -= count;
        if (column_ == width_ && left_ > 0) {
            column_ = 0;
            ++fileRow_;
            StartRow();
        }
    }

    uint32_t* texels_;
    size_t width_;
    size_t height_;
    bool topFirst_;
    bool rightFirst_;
    size_t left_;
    size_t fileRow_ = 0;
    size_t column_ = 0;
    uint32_t* row_ = nullptr;
};

enum class PixelsRead { kWhole, kCutShort, kBadIndex };

// Without run length every pixel is stored on its own: a row at a time.
PixelsRead ReadPlainRows(ByteReader& reader, const PixelColours& colours, TexelCursor& texels) {
    while (texels.Left() > 0) {
        const uint8_t* bytes = reader.Take(texels.Width() * colours.Bytes());
        if (bytes == nullptr) {
            return PixelsRead::kCutShort;
        }
        if (!colours.ReadRow(bytes, texels.Width(), texels.RightFirst(), texels.TakeRow())) {
            return PixelsRead::kBadIndex;
        }
    }
    return PixelsRead::kWhole;
}

// Packets of a count and either one pixel for the whole run or a pixel each.
PixelsRead ReadRunLength(ByteReader& reader, const PixelColours& colours, TexelCursor& texels) {
    while (texels.Left() > 0) {
        const uint8_t packet = reader.U8();
        const size_t count = (packet & 0x7Fu) + 1u;
        const bool repeat = (packet & 0x80u) != 0;
        if (count > texels.Left()) {
            return PixelsRead::kCutShort;
        }
        // A repeat packet holds one pixel for the whole run.
        for (size_t i = 0; i < (repeat ? 1 : count); ++i) {
            const uint8_t* bytes = reader.Take(colours.Bytes());
            uint32_t colour = 0;
            if (bytes == nullptr) {
                return PixelsRead::kCutShort;
            }
            if (!colours.Read(bytes, colour)) {
                return PixelsRead::kBadIndex;
            }
            if (repeat) {
                texels.Fill(colour, count);
            } else {
                texels.Put(colour);
            }
        }
    }
    return PixelsRead::kWhole;
}

PixelsRead ReadPixels(ByteReader& reader, bool runLength, const PixelColours& colours, TexelCursor& texels) {
    return runLength ? ReadRunLength(reader, colours, texels) : ReadPlainRows(reader, colours, texels);
}

// The fewest bytes that can hold the pixels: each one whole, or under run
// length a packet header and one pixel for every 128 of them.
size_t SmallestPixelData(size_t pixels, size_t bytesPerPixel, bool runLength) {
    return runLength ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
}

bool HasAlpha(const TgaHeader& header) {
    const UINT bits = header.ColourBits();
    return header.Kind() != kGrey && (bits == 32 || (bits == 16 && header.AttributeAlpha()));
}

D3DFORMAT FileFormat(const TgaHeader& header) {
    if (header.Kind() == kGrey) {
        return gfx::D3DFMT_L8;
    }
    switch (header.ColourBits()) {
        case 15:
        case 16:
            return HasAlpha(header) ? gfx::D3DFMT_A1R5G5B5 : gfx::D3DFMT_X1R5G5B5;
        case 24:
            return gfx::D3DFMT_R8G8B8;
        default:
            return gfx::D3DFMT_A8R8G8B8;
    }
}

// A Targa picture read up to its pixels.
struct Prepared {
    Prepared(const uint8_t* data, size_t size) : reader(data, size) {}

    ByteReader reader;
    TgaHeader header;
    std::vector<uint32_t> palette;
};

// Header, palette and the size of the pixel data, all before a pixel is
// reserved, so a header alone costs nothing.
bool ReadAllButPixels(Prepared& file, std::string& why) {
    ByteReader& reader = file.reader;
    const TgaHeader& header = file.header;
    if (!ReadHeader(reader, file.header)) {
        why = "not a true-colour, colour-mapped or grey Targa picture of a usable size";
        return false;
    }
    reader.Take(header.idLength);
    if (header.Kind() == kColourMapped) {
        if (reader.Failed() || !ReadPalette(reader, header, file.palette)) {
            why = "Targa palette is cut short";
            return false;
        }
    } else {
        reader.Take(static_cast<size_t>(header.mapType) * header.mapLength * BytesOf(header.mapEntryBits));
    }
    const size_t count = static_cast<size_t>(header.width) * header.height;
    if (reader.Failed() || reader.Remaining() < SmallestPixelData(count, BytesOf(header.depth), header.RunLength())) {
        why = "Targa pixel data is cut short";
        return false;
    }
    return true;
}

void Describe(const TgaHeader& header, DecodedImage& image) {
    image.fileFormat = D3DXIFF_TGA;
    image.format = FileFormat(header);
    image.hasAlpha = HasAlpha(header);
    image.width = header.width;
    image.height = header.height;
}

}  // namespace

bool DescribeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    Prepared file(data, size);
    const bool read = ReadAllButPixels(file, why);
    if (read) {
        Describe(file.header, image);
    }
    return read;
}

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    Prepared file(data, size);
    if (!ReadAllButPixels(file, why)) {
        return false;
    }
    const TgaHeader& header = file.header;
    if (!SameSize(image, header.width, header.height)) {
        why = "Targa picture is not the one described";
        return false;
    }
    const PixelColours colours(header, file.palette);
    TexelCursor texels(header, faces[0]);
    switch (ReadPixels(file.reader, header.RunLength(), colours, texels)) {
        case PixelsRead::kCutShort:
            why = "Targa pixel data is cut short or overruns the picture";
            return false;
        case PixelsRead::kBadIndex:
            why = "Targa pixel names a colour outside its palette";
            return false;
        case PixelsRead::kWhole:
            break;
    }
    Describe(header, image);
    return true;
}

SizeInHead SizeOfTga(const uint8_t* head, size_t bytes, UINT& width, UINT& height) {
    return SizeInHeader(head, bytes, ReadHeader, width, height);
}

}  // namespace plat::gfxx
