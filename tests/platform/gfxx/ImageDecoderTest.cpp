/*
 * Runs DecodeImage over small files built in memory by the picturefiles and targafiles helpers.
 * Each lossless sample must give its 2 x 2 picture in the named file and pixel format; JPEG must
 * come out close to the picture, DXT must follow its block palettes, and a cube DDS must give six
 * faces. The remaining tests feed in cut files, damaged files and files whose headers claim an
 * oversized picture. Each must fail with a reason in why or give faces of the size it reports, and
 * none may reserve a large buffer on its header's word alone. Pixels are 32-bit values with alpha
 * in the top byte, compared whole, top row first.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "core/Budgets.h"
#include "platform/gfxx/ImageDecoder.h"
#include "platform/gfxx/PictureFiles.h"
#include "platform/gfxx/TargaFiles.h"
#include "support/AllocationWatch.h"

namespace {

using namespace plat::gfxx;
using picturefiles::Bytes;

// Sets alpha to 0xFF in every pixel; formats without an alpha channel must decode to this form of
// the picture.
std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& pixel : pixels) {
        pixel |= 0xFF000000u;
    }
    return pixels;
}

// One file and what it must decode to; pixels stays empty for samples that are only compared with
// their own whole decode.
struct Sample {
    const char* name;
    Bytes file;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DFORMAT format;
    std::vector<uint32_t> pixels;
};

// Channel masks in red, green, blue, alpha order for a masked bitmap. The swapped set exchanges
// red and blue, so the decoder must take channel positions from the masks rather than assume them.
const std::vector<uint32_t> kArgbMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const std::vector<uint32_t> kSwappedMasks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};

// The picture in 5-6-5 pixels, bottom row first; its colours are exact.
Bytes Bits565() {
    Bytes out;
    for (const uint32_t pixel : picturefiles::FileRows(false)) {
        // Keeps the top 5, 6 and 5 bits of red, green and blue: red 0xFF0000 becomes 0xF800, and
        // green 0x00FF00 becomes 0x07F8 masked to 0x07E0.
        const uint32_t value = ((pixel >> 8) & 0xF800) | ((pixel >> 5) & 0x07E0) | ((pixel >> 3) & 0x001F);
        picturefiles::Put16(out, value);
    }
    return out;
}

// The picture as palette indices into its own colours, bottom row first.
Bytes TgaColourMapped(bool runLength) {
    using namespace targafiles;
    // The palette is the picture's own four colours in order, so each index below names a picture
    // position.
    std::vector<ByteList> palette;
    for (const uint32_t pixel : picturefiles::Picture()) {
        palette.push_back(Bgra(pixel));
    }
    // Bottom row first: the picture's bottom pair, entries 2 and 3, comes before its top pair, 0
    // and 1.
    const ByteList indices = {2, 3, 0, 1};
    return FileOf({static_cast<uint8_t>(runLength ? 9 : 1), 8, 8, 0, 32, Joined(palette),
                   runLength ? Joined({{0x03}, indices}) : indices});
}

// The opaque picture in 16-bit pixels whose attribute bit is alpha.
Bytes Tga16() {
    using namespace targafiles;
    return FileOf({2, 16, 1, 0, 0, {},
                   Joined({Packed(true, 0, 0, 31), Packed(true, 31, 31, 31), Packed(true, 31, 0, 0),
                           Packed(true, 0, 31, 0)})});
}

// Every lossless sample decodes to the same 2 x 2 picture, or to the one
// it names.
std::vector<Sample> LosslessSamples() {
    using namespace picturefiles;
    // Samples with no alpha channel expect the opaque picture, and the others expect the picture's
    // own alpha.
    const std::vector<uint32_t> withAlpha = Picture();
    const std::vector<uint32_t> opaque = Opaque(Picture());
    return {
        {"tga24", Tga(24, false, false), D3DXIFF_TGA, plat::gfx::D3DFMT_R8G8B8, opaque},
        {"tga32 top first", Tga(32, false, true), D3DXIFF_TGA, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"tga32 run-length", Tga(32, true, false), D3DXIFF_TGA, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"tga24 run-length", Tga(24, true, true), D3DXIFF_TGA, plat::gfx::D3DFMT_R8G8B8, opaque},
        {"tga colour-mapped", TgaColourMapped(false), D3DXIFF_TGA, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"tga colour-mapped run-length", TgaColourMapped(true), D3DXIFF_TGA, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"tga16", Tga16(), D3DXIFF_TGA, plat::gfx::D3DFMT_A1R5G5B5, opaque},
        {"bmp24", Bmp(24, false), D3DXIFF_BMP, plat::gfx::D3DFMT_R8G8B8, opaque},
        {"bmp32 top first", Bmp(32, true), D3DXIFF_BMP, plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"bmp8", Bmp(8, false), D3DXIFF_BMP, plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"bmp32 with masks in a V5 header",
         BmpOf({124, 32, 3, kSwappedMasks, {}}, MaskedBits(kSwappedMasks)), D3DXIFF_BMP,
         plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"bmp32 with masks in a V4 header", BmpOf({108, 32, 3, kArgbMasks, {}}, MaskedBits(kArgbMasks)),
         D3DXIFF_BMP, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"bmp32 with an alpha mask and no alpha",
         BmpOf({124, 32, 3, kArgbMasks, {}}, MaskedBits({0xFF0000, 0xFF00, 0xFF})), D3DXIFF_BMP,
         plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"bmp16 with 5-6-5 masks", BmpOf({40, 16, 3, {0xF800, 0x07E0, 0x001F}, {}}, Bits565()), D3DXIFF_BMP,
         plat::gfx::D3DFMT_R5G6B5, opaque},
        {"bmp4", BmpOf({40, 4, 0, {}, opaque}, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), D3DXIFF_BMP,
         plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"bmp1", BmpOf({40, 1, 0, {}, {opaque[0], opaque[1]}}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}), D3DXIFF_BMP,
         plat::gfx::D3DFMT_X8R8G8B8, {opaque[0], opaque[1], opaque[1], opaque[0]}},
        {"bmp8 run-length", BmpOf({40, 8, 1, {}, opaque}, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1}), D3DXIFF_BMP,
         plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"bmp4 run-length", BmpOf({40, 4, 2, {}, opaque}, {2, 0x23, 0, 0, 2, 0x01, 0, 1}), D3DXIFF_BMP,
         plat::gfx::D3DFMT_X8R8G8B8, opaque},
        {"png", Png(), D3DXIFF_PNG, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
        {"dds argb", DdsArgb(false), D3DXIFF_DDS, plat::gfx::D3DFMT_A8R8G8B8, withAlpha},
    };
}

// Each sample must report its file and pixel formats and give one face equal to its expected
// pixels; sample.name tags every failure, since all samples run in one loop.
TEST(ImageDecoderTest, EachFormatDecodesToThePicture) {
    for (const Sample& sample : LosslessSamples()) {
        DecodedImage image;
        std::string why;
        ASSERT_TRUE(DecodeImage(sample.file.data(), sample.file.size(), image, why)) << sample.name << ": " << why;
        EXPECT_EQ(image.fileFormat, sample.fileFormat) << sample.name;
        EXPECT_EQ(image.format, sample.format) << sample.name;
        EXPECT_EQ(image.width, 2u) << sample.name;
        EXPECT_EQ(image.height, 2u) << sample.name;
        ASSERT_EQ(image.faces.size(), 1u) << sample.name;
        EXPECT_EQ(image.faces[0], sample.pixels) << sample.name;
    }
}

TEST(ImageDecoderTest, SixteenBitPngWithoutGammaKeepsItsBrightness) {
    // A sixteen-bit grey made from 0x80 must come out as 0x80 in each channel with full alpha, so
    // no gamma step may shift it.
    const Bytes file = picturefiles::Png16(0x80);
    DecodedImage image;
    std::string why;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, why)) << why;
    EXPECT_EQ(image.faces[0], std::vector<uint32_t>{0xFF808080u});
}

TEST(ImageDecoderTest, JpegDecodesCloseToThePicture) {
    const Bytes file = picturefiles::Jpeg();
    DecodedImage image;
    std::string why;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, why)) << why;
    EXPECT_EQ(image.fileFormat, D3DXIFF_JPG);
    ASSERT_EQ(image.width, 16u);
    // JPEG is lossy, so each of the four bytes may differ from the expected byte by at most 8.
    const auto near = [](uint32_t pixel, uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
                8) {
                return false;
            }
        }
        return true;
    };
    // Row 8 of the 16-wide picture: texel 2 must be near opaque red and texel 13 near opaque blue.
    EXPECT_TRUE(near(image.faces[0][8 * 16 + 2], 0xFFFF0000)) << std::hex << image.faces[0][8 * 16 + 2];
    EXPECT_TRUE(near(image.faces[0][8 * 16 + 13], 0xFF0000FF)) << std::hex << image.faces[0][8 * 16 + 13];
}

TEST(ImageDecoderTest, DxtBlocksDecodeToTheirPalettes) {
    DecodedImage image;
    std::string why;
    const Bytes dxt1 = picturefiles::DdsDxt1();
    ASSERT_TRUE(DecodeImage(dxt1.data(), dxt1.size(), image, why)) << why;
    EXPECT_EQ(image.format, plat::gfx::D3DFMT_DXT1);
    // Column 1 of each row. The third and fourth values are the two-thirds and one-third blends of
    // the first two colours, as DXT1 interpolates: 0xAA is 170 and 0x55 is 85 of 255.
    const uint32_t rows[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(image.faces[0][static_cast<size_t>(y) * 4 + 1], rows[y]) << "row " << y;
    }

    const Bytes dxt5 = picturefiles::DdsDxt5();
    ASSERT_TRUE(DecodeImage(dxt5.data(), dxt5.size(), image, why)) << why;
    EXPECT_EQ(image.format, plat::gfx::D3DFMT_DXT5);
    // The same red, decoded once with alpha 0xFF and once with alpha 0.
    EXPECT_EQ(image.faces[0][2], 0xFFFF0000u);
    EXPECT_EQ(image.faces[0][6], 0x00FF0000u);
}

TEST(ImageDecoderTest, CubeDdsGivesSixFaces) {
    const Bytes file = picturefiles::DdsArgb(true);
    DecodedImage image;
    std::string why;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, why)) << why;
    // The last face must match the picture with its alpha kept.
    ASSERT_EQ(image.faces.size(), 6u);
    EXPECT_EQ(image.faces[5], picturefiles::Picture());
}

// Cut short at every length, a file fails, or (for a cut in trailing
// chunks libpng does not need) still gives the whole picture.
// A run-length row may be left to palette entry 0 by its end of line alone:
// rows of the widest picture written so still decode.
TEST(ImageDecoderTest, RunLengthRowsLeftBlankByTheirEndOfLineDecode) {
    // Sixteen two-byte codes, one per row, with the last code's second byte set to 1. No code
    // draws a texel, so every texel must come from palette entry 0.
    picturefiles::Bytes ends;
    for (int row = 0; row < 16; ++row) {
        ends.insert(ends.end(), {0, 0});
    }
    ends.back() = 1;
    // WithBmpSize makes the header claim a kMostTextureSidePixels x 16 picture, while the codes
    // stay at 32 bytes.
    const picturefiles::Bytes file = picturefiles::WithBmpSize(
        picturefiles::BmpOf({40, 8, 1, {}, {0xFF0000FF}}, ends), kMostTextureSidePixels, 16);
    DecodedImage image;
    std::string why;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, why)) << why;
    EXPECT_EQ(image.width, kMostTextureSidePixels);
    EXPECT_EQ(image.height, 16u);
    ASSERT_EQ(image.faces.size(), 1u);
    // The palette has the single entry 0xFF0000FF, so every texel must equal it.
    EXPECT_TRUE(std::all_of(image.faces[0].begin(), image.faces[0].end(),
                            [](uint32_t pixel) { return pixel == 0xFF0000FFu; }));
}

// Run-length bitmaps may leave most of their picture to palette entry 0, in
// a few bytes of codes whatever their size: a row drawn and then the end of
// the picture, or dots placed by jumps right and up.
struct RunLengthPicture {
    const char* name;
    // Width and height alike; the file claims a side x side picture.
    uint32_t side;
    Bytes codes;
    // Squares of the picture drawn in palette entry 1, top row first: x,
    // y, and how many texels wide.
    std::vector<std::array<uint32_t, 3>> drawn;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const RunLengthPicture& picture, std::ostream* out) { *out << picture.name; }

// Each of the 37 dots is 4 texels of entry 1, and all but the last are followed by a jump. Dot n
// is expected at x 27n, y 1023 - 28n, so dot 36 lands at x 972, y 15, inside the 1024 side.
RunLengthPicture DotsPlacedByJumps() {
    RunLengthPicture picture{"DotsPlacedByJumps", 1024, {}, {}};
    for (uint32_t dot = 0; dot < 37; ++dot) {
        picture.codes.insert(picture.codes.end(), {4, 1});
        if (dot < 36) {
            picture.codes.insert(picture.codes.end(), {0, 2, 23, 28});
        }
        picture.drawn.push_back({27 * dot, 1023 - 28 * dot, 4});
    }
    picture.codes.insert(picture.codes.end(), {0, 1});
    return picture;
}

// FirstRowDrawnThenTheEnd expects row 511, the bottom of a 512 picture, because a bitmap stores
// its bottom row first; every other row stays blank.
std::vector<RunLengthPicture> RunLengthPictures() {
    return {
        {"FirstRowDrawnThenTheEnd", 512, {255, 1, 255, 1, 2, 1, 0, 0, 0, 1}, {{0, 511, 512}}},
        DotsPlacedByJumps(),
    };
}

class RunLengthPictureTest : public ::testing::TestWithParam<RunLengthPicture> {};

TEST_P(RunLengthPictureTest, DecodesToTheTexelsItDraws) {
    const RunLengthPicture& picture = GetParam();
    constexpr uint32_t kBlank = 0xFF0000FF;
    constexpr uint32_t kDrawn = 0xFFFF0000;
    const Bytes file = picturefiles::WithBmpSize(picturefiles::BmpOf({40, 8, 1, {}, {kBlank, kDrawn}}, picture.codes),
                                                 picture.side, picture.side);
    DecodedImage image;
    std::string why;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, why)) << why;
    ASSERT_EQ(image.width, picture.side);
    ASSERT_EQ(image.height, picture.side);
    // Everything starts blank, then each drawn run is written into its row y, top row first; for
    // the 1024 case expected holds 1,048,576 texels.
    std::vector<uint32_t> expected(static_cast<size_t>(picture.side) * picture.side, kBlank);
    for (const auto& [x, y, width] : picture.drawn) {
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(y * picture.side + x), width, kDrawn);
    }
    EXPECT_TRUE(image.faces[0] == expected);
}

// Test names come from the parameter names, which must stay letters, digits or underscores for
// gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Decoders, RunLengthPictureTest, ::testing::ValuesIn(RunLengthPictures()),
                         [](const ::testing::TestParamInfo<RunLengthPicture>& info) {
                             return std::string(info.param.name);
                         });

TEST(ImageDecoderTest, TruncatedFilesFailCleanly) {
    // Every lossless sample, plus a JPEG, a DXT1 and a cube DDS whose expected pixels stay empty,
    // because each cut is compared with its own whole decode.
    std::vector<Sample> samples = LosslessSamples();
    samples.push_back({"jpeg", picturefiles::Jpeg(), D3DXIFF_JPG, plat::gfx::D3DFMT_X8R8G8B8, {}});
    samples.push_back({"dxt1", picturefiles::DdsDxt1(), D3DXIFF_DDS, plat::gfx::D3DFMT_DXT1, {}});
    samples.push_back({"cube", picturefiles::DdsArgb(true), D3DXIFF_DDS, plat::gfx::D3DFMT_A8R8G8B8, {}});
    for (const Sample& sample : samples) {
        DecodedImage whole;
        std::string why;
        ASSERT_TRUE(DecodeImage(sample.file.data(), sample.file.size(), whole, why)) << sample.name;
        // Every proper prefix, from the empty file up to one byte short of the whole.
        for (size_t length = 0; length < sample.file.size(); ++length) {
            const Bytes cut(sample.file.begin(), sample.file.begin() + static_cast<std::ptrdiff_t>(length));
            DecodedImage image;
            const bool ok = DecodeImage(cut.data(), cut.size(), image, why);
            // A cut file may decode only if it gives exactly the whole file's faces; a failure
            // must leave a reason in why.
            EXPECT_TRUE(!ok || image.faces == whole.faces) << sample.name << " cut at " << length;
            EXPECT_TRUE(ok || !why.empty()) << sample.name << " cut at " << length;
        }
    }
}

// Damaged bytes never crash a decoder, and what decodes has the size it
// claims. A fixed seed keeps the run the same each time; the sanitizer
// build is where this earns its keep.
TEST(ImageDecoderTest, DamagedFilesNeverOverrun) {
    std::vector<Sample> samples = LosslessSamples();
    samples.push_back({"jpeg", picturefiles::Jpeg(), D3DXIFF_JPG, plat::gfx::D3DFMT_X8R8G8B8, {}});
    samples.push_back({"dxt5", picturefiles::DdsDxt5(), D3DXIFF_DDS, plat::gfx::D3DFMT_DXT5, {}});
    samples.push_back({"cube", picturefiles::DdsArgb(true), D3DXIFF_DDS, plat::gfx::D3DFMT_A8R8G8B8, {}});
    // A linear congruential generator with a fixed seed that returns 15-bit values, so every run
    // damages the same bytes.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (const Sample& sample : samples) {
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = sample.file;
            // Each round overwrites one to four bytes with the low byte of a random value; there
            // are 300 rounds per sample.
            for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
                damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
            }
            DecodedImage image;
            std::string why;
            // A damaged file may fail, but if it decodes, each face must hold exactly width x
            // height texels.
            if (DecodeImage(damaged.data(), damaged.size(), image, why)) {
                for (const auto& face : image.faces) {
                    ASSERT_EQ(face.size(), static_cast<size_t>(image.width) * image.height) << sample.name;
                }
            }
        }
    }
}

// A file claiming the largest picture the decoders take, 8192 x 8192, with
// the small sample's data or less behind its header. PNG and JPEG sizes are
// big-endian; a PNG header keeps a true checksum.
struct ShortPicture {
    const char* name;
    Bytes file;
    // Byte offsets of the two size fields to overwrite; keep is how many leading bytes of the
    // sample file are kept.
    size_t widthAt;
    size_t heightAt;
    size_t keep;
    bool bigEndian = false;
};

// The header chunk's type starts at byte 12, after the 8-byte signature and 4-byte length. Its 17
// checked bytes are the 4-byte type and 13 bytes of data.
constexpr size_t kPngHeaderStart = 12;
constexpr size_t kPngHeaderLength = 17;

// Writes the checksum big-endian into the 4 bytes after the checked range, so the PNG fails on its
// size and not on a bad CRC.
void SealPngHeader(Bytes& file) {
    const uLong crc = crc32(0, file.data() + kPngHeaderStart, kPngHeaderLength);
    for (size_t i = 0; i < 4; ++i) {
        file[kPngHeaderStart + kPngHeaderLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
}

// Writes 8192, which is 0x2000, into both size fields as bytes 00 20 little-endian or 20 00
// big-endian. PNG sizes are four bytes, so its offsets 18 and 22 point at each field's low half.
Bytes Claiming8192(const ShortPicture& sample) {
    Bytes file(sample.file.begin(), sample.file.begin() + static_cast<std::ptrdiff_t>(sample.keep));
    for (const size_t at : {sample.widthAt, sample.heightAt}) {
        file[at] = sample.bigEndian ? 0x20 : 0x00;
        file[at + 1] = sample.bigEndian ? 0x00 : 0x20;
    }
    // 0x89 followed by 'P' begins the PNG signature; only such files get their checksum resealed
    // after the size change.
    if (file[0] == 0x89 && file[1] == 'P') {
        SealPngHeader(file);
    }
    return file;
}

// Where a JPEG's frame header gives its height; the width follows.
size_t JpegHeightAt(const Bytes& file) {
    // Scans for the baseline frame marker FF C0. The height sits 5 bytes on, past the marker, the
    // 2-byte length and the 1-byte precision, and the width 2 bytes after that. Returns 0 if there
    // is no marker.
    for (size_t at = 0; at + 1 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] == 0xC0) {
            return at + 5;
        }
    }
    return 0;
}

void PrintTo(const ShortPicture& sample, std::ostream* out) { *out << sample.name; }

class ShortPictureTest : public ::testing::TestWithParam<ShortPicture> {};

// Failing is not enough: 8192 x 8192 pixels are 256 MB, and a file must not
// get them reserved by its header alone.
TEST_P(ShortPictureTest, FailsBeforeReservingItsPixels) {
    const Bytes file = Claiming8192(GetParam());
    DecodedImage image;
    std::string why;
    const AllocationWatch watch;
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), image, why));
    // The largest single allocation must stay under 1,048,576 bytes, against 268,435,456 bytes for
    // 8192 x 8192 four-byte pixels.
    EXPECT_LT(watch.Largest(), size_t{1} << 20);
    EXPECT_FALSE(why.empty());
}

std::vector<ShortPicture> ShortPictures() {
    using namespace picturefiles;
    // Palette for the run-length bitmap: the picture's colours made opaque.
    const std::vector<uint32_t> palette = Opaque(Picture());
    // TGA sizes sit at bytes 12 and 14 of its 18-byte header, and BMP sizes at 18 and 22 of its 54
    // header bytes. keep trims a file to its header, to its header plus four 4-byte palette
    // entries, or leaves the whole small file.
    return {
        {"TgaHeaderAlone", Tga(32, false, false), 12, 14, 18},
        {"TgaRunLengthWithTwoByTwoPackets", Tga(24, true, false), 12, 14, Tga(24, true, false).size()},
        {"TgaColourMappedWithItsPaletteAlone", TgaColourMapped(false), 12, 14, 18 + 4 * 4},
        {"BmpHeaderAlone", Bmp(24, false), 18, 22, 54},
        {"BmpEightBitsWithPaletteAndTwoRows", Bmp(8, false), 18, 22, Bmp(8, false).size()},
        {"BmpRunLengthWithoutEndMarker", BmpOf({40, 8, 1, {}, palette}, {2, 1, 0, 0}), 18, 22,
         BmpOf({40, 8, 1, {}, palette}, {2, 1, 0, 0}).size()},
        {"PngWithTheDataOfTwoByTwo", Png(), 18, 22, Png().size(), true},
        {"JpegWithTheDataOfSixteenBySixteen", Jpeg(), JpegHeightAt(Jpeg()) + 2, JpegHeightAt(Jpeg()), Jpeg().size(),
         true},
    };
}

INSTANTIATE_TEST_SUITE_P(Decoders, ShortPictureTest, ::testing::ValuesIn(ShortPictures()),
                         [](const ::testing::TestParamInfo<ShortPicture>& info) { return std::string(info.param.name); });

}  // namespace
