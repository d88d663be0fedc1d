#pragma once

// Tiny picture files written by the tests themselves, one per format, all
// of the same 2 x 2 picture unless said otherwise.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace picturefiles {

using Bytes = std::vector<uint8_t>;

// Top row red, green; bottom row blue, half-transparent white.
inline const std::vector<uint32_t>& Picture() {
    static const std::vector<uint32_t> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    return pixels;
}

inline void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutPixel(Bytes& out, uint32_t argb, int bytes) {
    out.push_back(static_cast<uint8_t>(argb));
    out.push_back(static_cast<uint8_t>(argb >> 8));
    out.push_back(static_cast<uint8_t>(argb >> 16));
    if (bytes == 4) {
        out.push_back(static_cast<uint8_t>(argb >> 24));
    }
}

// Row order as the file stores it: bottom first unless topFirst.
inline std::vector<uint32_t> FileRows(bool topFirst) {
    const std::vector<uint32_t>& p = Picture();
    return topFirst ? p : std::vector<uint32_t>{p[2], p[3], p[0], p[1]};
}

inline Bytes Tga(int depth, bool runLength, bool topFirst) {
    Bytes out = {0, 0, static_cast<uint8_t>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, 2);
    Put16(out, 2);
    out.push_back(static_cast<uint8_t>(depth));
    out.push_back(static_cast<uint8_t>((topFirst ? 0x20 : 0) | (depth == 32 ? 8 : 0)));
    for (const uint32_t pixel : FileRows(topFirst)) {
        if (runLength) {
            out.push_back(0);  // a raw packet of one pixel
        }
        PutPixel(out, pixel, depth / 8);
    }
    return out;
}

inline Bytes Bmp(int depth, bool topFirst) {
    const uint32_t stride = ((2 * static_cast<uint32_t>(depth) + 31) / 32) * 4;
    const uint32_t palette = depth == 8 ? 4 * 4 : 0;
    Bytes out = {'B', 'M'};
    Put32(out, 54 + palette + stride * 2);
    Put32(out, 0);
    Put32(out, 54 + palette);
    Put32(out, 40);
    Put32(out, 2);
    Put32(out, topFirst ? static_cast<uint32_t>(-2) : 2u);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(depth));
    for (int i = 0; i < 6; ++i) {
        Put32(out, i == 4 && depth == 8 ? 4 : 0);
    }
    const std::vector<uint32_t> rows = FileRows(topFirst);
    if (depth == 8) {
        for (const uint32_t pixel : Picture()) {
            PutPixel(out, pixel, 4);
        }
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const uint32_t pixel = rows[static_cast<size_t>(y * 2 + x)];
            if (depth == 8) {
                // Palette index of the pixel in the top-first picture.
                const auto& p = Picture();
                out.push_back(static_cast<uint8_t>(std::find(p.begin(), p.end(), pixel) - p.begin()));
            } else {
                PutPixel(out, pixel, depth / 8);
            }
        }
        out.resize(out.size() + (stride - 2 * static_cast<uint32_t>(depth) / 8));
    }
    return out;
}

// A bitmap of any layout around pixel bytes already packed as stored.
struct BmpLayout {
    uint32_t headerSize = 40;
    uint32_t depth = 8;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // red, green, blue and maybe alpha
    std::vector<uint32_t> palette;  // ARGB
};

inline Bytes BmpOf(const BmpLayout& layout, const Bytes& bits) {
    const bool masksInHeader = layout.headerSize > 40;
    const auto offset =
        static_cast<uint32_t>(14 + layout.headerSize + (masksInHeader ? 0 : 4 * layout.masks.size()) +
                              4 * layout.palette.size());
    Bytes out = {'B', 'M'};
    Put32(out, offset + static_cast<uint32_t>(bits.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, layout.headerSize);
    Put32(out, 2);
    Put32(out, 2);
    Put16(out, 1);
    Put16(out, layout.depth);
    Put32(out, layout.compression);
    Put32(out, static_cast<uint32_t>(bits.size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(layout.palette.size()));
    Put32(out, 0);
    for (const uint32_t mask : layout.masks) {
        Put32(out, mask);
    }
    out.resize(std::max<size_t>(out.size(), 14 + layout.headerSize));
    for (const uint32_t entry : layout.palette) {
        PutPixel(out, entry, 4);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// A bitmap's header made to claim another size.
inline Bytes WithBmpSize(Bytes file, uint32_t width, uint32_t height) {
    Bytes size;
    Put32(size, width);
    Put32(size, height);
    std::copy(size.begin(), size.end(), file.begin() + 18);
    return file;
}

// An 8-bit run-length bitmap of side x side blue pixels: every row runs of
// up to 255 and an end of line, the last one the picture's end.
inline Bytes BmpRunLengthSquare(uint32_t side) {
    Bytes bits;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t left = side; left > 0;) {
            const uint32_t run = std::min(left, 255u);
            bits.push_back(static_cast<uint8_t>(run));
            bits.push_back(0);
            left -= run;
        }
        bits.push_back(0);
        bits.push_back(0);
    }
    bits.back() = 1;
    return WithBmpSize(BmpOf({40, 8, 1, {}, {0xFF0000FF}}, bits), side, side);
}

// The picture's pixels through masks, 32 bits each, bottom row first.
inline Bytes MaskedBits(const std::vector<uint32_t>& masks) {
    const int shifts[] = {16, 8, 0, 24};  // red, green, blue, alpha in ARGB
    Bytes out;
    for (const uint32_t pixel : FileRows(false)) {
        uint32_t value = 0;
        for (size_t channel = 0; channel < masks.size(); ++channel) {
            const uint32_t part = (pixel >> shifts[channel]) & 0xFF;
            value |= (part << __builtin_ctz(masks[channel])) & masks[channel];
        }
        Put32(out, value);
    }
    return out;
}

inline Bytes Png() {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, Picture().data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, Picture().data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A PNG written a row at a time, packed as tightly as deflate packs; fill
// sets each row's bytes.
template <class Fill>
Bytes WritePng(uint32_t width, uint32_t height, int depth, int colourType, size_t rowBytes, Fill fill) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(writer));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    Bytes row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        fill(row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 1 x 1 RGB PNG of 16 bits a sample with no gamma chunk: every sample
// holds the 8-bit value repeated in both bytes.
inline Bytes Png16(uint8_t value) {
    return WritePng(1, 1, 16, PNG_COLOR_TYPE_RGB, 6, [value](Bytes& row) { std::fill(row.begin(), row.end(), value); });
}

// A black square PNG of one bit a pixel: some 8 KB at 8192 x 8192.
inline Bytes BlackSquarePng(uint32_t side) {
    return WritePng(side, side, 1, PNG_COLOR_TYPE_GRAY, (side + 7) / 8, [](Bytes&) {});
}

// A 16 x 16 JPEG: left half red, right half blue.
inline Bytes Jpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    uint8_t row[16 * 3];
    for (int x = 0; x < 16; ++x) {
        row[x * 3] = x < 8 ? 255 : 0;
        row[x * 3 + 1] = 0;
        row[x * 3 + 2] = x < 8 ? 0 : 255;
    }
    while (info.next_scanline < 16) {
        JSAMPROW line = row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

inline Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t pixelFlags, uint32_t fourCc, uint32_t bits,
                       bool cube) {
    Bytes out = {'D', 'D', 'S', ' '};
    Put32(out, 124);
    Put32(out, 0x1007);
    Put32(out, height);
    Put32(out, width);
    for (int i = 0; i < 14; ++i) {
        Put32(out, 0);
    }
    Put32(out, 32);
    Put32(out, pixelFlags);
    Put32(out, fourCc);
    Put32(out, bits);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, (pixelFlags & 1) != 0 ? 0xFF000000u : 0u);
    Put32(out, 0x1000);
    Put32(out, cube ? 0xFE00u : 0u);
    for (int i = 0; i < 3; ++i) {
        Put32(out, 0);
    }
    return out;
}

// 32-bit ARGB, 2 x 2; a cube repeats the picture on its six faces.
inline Bytes DdsArgb(bool cube) {
    Bytes out = DdsHeader(2, 2, 0x41, 0, 32, cube);
    for (int face = 0; face < (cube ? 6 : 1); ++face) {
        for (const uint32_t pixel : Picture()) {
            PutPixel(out, pixel, 4);
        }
    }
    return out;
}

// One 4 x 4 DXT1 block: colour 0 pure red, colour 1 pure blue; rows use
// indices 0, 1, 2 and 3 in turn.
inline Bytes DdsDxt1() {
    Bytes out = DdsHeader(4, 4, 0x4, 0x31545844, 0, false);
    Put16(out, 0xF800);
    Put16(out, 0x001F);
    for (const uint8_t row : {0x00, 0x55, 0xAA, 0xFF}) {
        out.push_back(row);
    }
    return out;
}

// One 4 x 4 DXT5 block: alpha 255 and 0 with the first row at index 0 and
// the rest at index 1; colour all red.
inline Bytes DdsDxt5() {
    Bytes out = DdsHeader(4, 4, 0x4, 0x35545844, 0, false);
    out.push_back(255);
    out.push_back(0);
    // 3-bit indices: texels 0..3 take 0, texels 4..15 take 1.
    uint64_t bits = 0;
    for (int i = 4; i < 16; ++i) {
        bits |= 1ull << (3 * i);
    }
    for (int i = 0; i < 6; ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    Put16(out, 0xF800);
    Put16(out, 0xF800);
    Put32(out, 0);
    return out;
}

}  // namespace picturefiles
