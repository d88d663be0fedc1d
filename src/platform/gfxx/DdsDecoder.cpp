/*
 * Reads DDS files holding DXT1, DXT3, DXT5 or uncompressed 24 and 32-bit BGR pixels, as single
 * pictures or cube maps, into 32-bit ARGB texels. ReadHeader checks and classifies the 128-byte
 * header. ReadAllButPixels then walks every level of every face, so a file cut short is refused
 * before any pixel is written, and it keeps where each face's top level starts. DescribeDds
 * reports what the header says; DecodeDds decodes the top level of each face into the caller's
 * face buffers. SizeOfDds runs the same header reader over a file's first bytes.
 */
#include "platform/gfxx/DdsDecoder.h"

#include <algorithm>

#include "platform/gfxx/ByteReader.h"

namespace plat::gfxx {
namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
// The size field the header must carry; with the magic in front, the header takes 128 bytes.
constexpr uint32_t kHeaderSize = 124;
// Header flag saying the mip count field is meaningful.
constexpr uint32_t kMipMapCount = 0x20000;
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCc = 0x4;
constexpr uint32_t kRgb = 0x40;
// Caps2 bits: one marks a cube map, and the six face bits must all be set.
constexpr uint32_t kCubeMap = 0x200;
constexpr uint32_t kAllFaces = 0xFC00;

// Decides how LevelBytes sizes a level and which decoder runs.
enum class Layout { Dxt1, Dxt3, Dxt5, Rgb24, Rgb32 };

struct Header {
    UINT width = 0;
    UINT height = 0;
    // 1 when the file holds no chain.
    UINT levels = 1;
    bool cube = false;
    bool alpha = false;
    Layout layout = Layout::Rgb32;
    D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
};

// Fields are read in file order, and skipped ones are read and dropped to keep positions in step:
// pitch and depth, eleven reserved words, the pixel format's size, the green and blue masks, caps,
// then caps3, caps4 and the last reserved word.
bool ReadHeader(ByteReader& reader, Header& header) {
    const uint32_t magic = reader.U32();
    const uint32_t size = reader.U32();
    const uint32_t flags = reader.U32();
    header.height = reader.U32();
    header.width = reader.U32();
    reader.U32();
    reader.U32();
    const uint32_t mipCount = reader.U32();
    reader.Take(11 * 4);
    reader.U32();
    const uint32_t pixelFlags = reader.U32();
    const uint32_t fourCc = reader.U32();
    const uint32_t bits = reader.U32();
    const uint32_t redMask = reader.U32();
    reader.U32();
    reader.U32();
    const uint32_t alphaMask = reader.U32();
    reader.U32();
    const uint32_t caps2 = reader.U32();
    reader.Take(3 * 4);
    // Every read above comes before this single check. A short buffer makes Failed true, which
    // SizeInHeader reports as cut short rather than as not a picture.
    if (reader.Failed() || magic != kMagic || size != kHeaderSize || !SaneSize(header.width, header.height)) {
        return false;
    }
    // More levels than a chain can have is damage; they are only skipped.
    header.levels = (flags & kMipMapCount) != 0 && mipCount > 0 ? std::min(mipCount, 32u) : 1;
    header.cube = (caps2 & kCubeMap) != 0;
    // A cube needs all six faces, and they must be square; partial cube maps are refused.
    if (header.cube && ((caps2 & kAllFaces) != kAllFaces || header.width != header.height)) {
        return false;
    }
    if ((pixelFlags & kFourCc) != 0) {
        const struct {
            D3DFORMAT format;
            Layout layout;
        } kBlocks[] = {
            {gfx::D3DFMT_DXT1, Layout::Dxt1}, {gfx::D3DFMT_DXT3, Layout::Dxt3}, {gfx::D3DFMT_DXT5, Layout::Dxt5}};
        for (const auto& block : kBlocks) {
            // The DXT format values are the FourCC codes themselves, so the file's code is
            // compared directly.
            if (fourCc == block.format) {
                header.format = block.format;
                header.layout = block.layout;
                // Block formats always count as having alpha, DXT1 included, since its c0 <= c1
                // blocks yield colour 0.
                header.alpha = true;
                return true;
            }
        }
        return false;
    }
    // Only a red mask in the third byte, with 24 or 32 bits, is accepted.
    if ((pixelFlags & kRgb) == 0 || redMask != 0x00FF0000u || (bits != 24 && bits != 32)) {
        return false;
    }
    // Alpha needs both the flag and a top-byte mask; otherwise a 32-bit file is X8R8G8B8.
    header.alpha = bits == 32 && (pixelFlags & kAlphaPixels) != 0 && alphaMask == 0xFF000000u;
    header.layout = bits == 24 ? Layout::Rgb24 : Layout::Rgb32;
    header.format = bits == 24 ? gfx::D3DFMT_R8G8B8 : header.alpha ? gfx::D3DFMT_A8R8G8B8 : gfx::D3DFMT_X8R8G8B8;
    return true;
}

// Bytes of one level. Each dimension halves per level and stops at 1. Example: 10x6 at level 1 is
// 5x3, which is 2x1 blocks: 16 bytes for DXT1, 32 for DXT3/5, 60 for Rgb32.
size_t LevelBytes(const Header& header, UINT level) {
    const size_t width = std::max(1u, header.width >> level);
    const size_t height = std::max(1u, header.height >> level);
    const size_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (header.layout) {
        case Layout::Dxt1:
            return blocks * 8;
        case Layout::Dxt3:
        case Layout::Dxt5:
            return blocks * 16;
        case Layout::Rgb24:
            return width * height * 3;
        case Layout::Rgb32:
            return width * height * 4;
    }
    return 0;
}

// Widens each field by repeating its top bits, so 31 and 63 both become 255 and 0 stays 0.
uint32_t Expand565(uint16_t color) {
    const uint32_t r = (color >> 11) & 31;
    const uint32_t g = (color >> 5) & 63;
    const uint32_t b = color & 31;
    return Argb(255, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// Weighted average of each byte, alpha included. Both inputs are opaque, so the result is too;
// integer division rounds down.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel =
            (((a >> shift) & 0xFF) * weightA + ((b >> shift) & 0xFF) * weightB) / (weightA + weightB);
        result |= channel << shift;
    }
    return result;
}

// The four colours of a block; a DXT1 block with c0 <= c1 has three and a
// transparent black.
void BlockColors(const uint8_t* block, bool dxt1, uint32_t (&colors)[4]) {
    const auto c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const auto c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    colors[0] = Expand565(c0);
    colors[1] = Expand565(c1);
    // With c0 > c1, and always outside DXT1, the extra colours lie a third and two thirds of the
    // way from c0 to c1. Otherwise they are the midpoint and 0, which is transparent black.
    if (!dxt1 || c0 > c1) {
        colors[2] = Mix(colors[0], colors[1], 2, 1);
        colors[3] = Mix(colors[0], colors[1], 1, 2);
    } else {
        colors[2] = Mix(colors[0], colors[1], 1, 1);
        colors[3] = 0;
    }
}

// Alpha of each of the 16 texels, for DXT3 and DXT5 blocks.
void BlockAlphas(const uint8_t* block, Layout layout, uint8_t (&alphas)[16]) {
    if (layout == Layout::Dxt3) {
        for (int i = 0; i < 16; ++i) {
            // Four bits per texel, low nibble first in each byte; multiplying by 17 maps 15 to
            // 255.
            const uint32_t nibble = (block[i / 2] >> ((i % 2) * 4)) & 0xF;
            alphas[i] = static_cast<uint8_t>(nibble * 17);
        }
        return;
    }
    // DXT5: two endpoint alphas, widened into an eight-entry table.
    uint32_t table[8] = {block[0], block[1]};
    for (uint32_t i = 2; i < 8; ++i) {
        // With a0 > a1 there are six evenly spaced values: a0=255 and a1=0 give entry 2 =
        // (6*255)/7 = 218. Otherwise there are four, then 0 and 255.
        table[i] = block[0] > block[1] ? ((8 - i) * block[0] + (i - 1) * block[1]) / 7
                   : i < 6             ? ((6 - i) * block[0] + (i - 1) * block[1]) / 5
                                       : (i == 6 ? 0 : 255);
    }
    // Sixteen 3-bit indices packed into the six bytes after the endpoints, low bits first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        alphas[i] = static_cast<uint8_t>(table[(bits >> (3 * i)) & 7]);
    }
}

void DecodeBlocks(const uint8_t* data, const Header& header, uint32_t* pixels) {
    const bool dxt1 = header.layout == Layout::Dxt1;
    const size_t blockBytes = dxt1 ? 8 : 16;
    // Blocks across and down, rounded up: a 10-wide picture has 3 across, the last covering
    // columns 8 to 11.
    const UINT across = (header.width + 3) / 4;
    const UINT down = (header.height + 3) / 4;
    for (UINT by = 0; by < down; ++by) {
        for (UINT bx = 0; bx < across; ++bx) {
            const uint8_t* block = data + (static_cast<size_t>(by) * across + bx) * blockBytes;
            // DXT3 and DXT5 put 8 bytes of alpha before the colour block.
            const uint8_t* colorBlock = dxt1 ? block : block + 8;
            uint32_t colors[4];
            BlockColors(colorBlock, dxt1, colors);
            uint8_t alphas[16];
            if (!dxt1) {
                BlockAlphas(block, header.layout, alphas);
            }
            // Sixteen 2-bit colour indices, texel i at bits 2i, texels in rows of four.
            const uint32_t indices =
                static_cast<uint32_t>(colorBlock[4]) | (static_cast<uint32_t>(colorBlock[5]) << 8) |
                (static_cast<uint32_t>(colorBlock[6]) << 16) | (static_cast<uint32_t>(colorBlock[7]) << 24);
            for (int i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + static_cast<UINT>(i % 4);
                const UINT y = by * 4 + static_cast<UINT>(i / 4);
                // Texels of edge blocks that fall past the picture are dropped.
                if (x >= header.width || y >= header.height) {
                    continue;
                }
                uint32_t color = colors[(indices >> (2 * i)) & 3];
                // DXT1 keeps the colour's own alpha, 255 or 0; the other layouts take it from the
                // alpha block.
                if (!dxt1) {
                    color = (color & 0x00FFFFFFu) | (static_cast<uint32_t>(alphas[i]) << 24);
                }
                // Row-major with a stride of width; DecodeDds has already matched the buffers to
                // the described size.
                pixels[static_cast<size_t>(y) * header.width + x] = color;
            }
        }
    }
}

void DecodeRgb(const uint8_t* data, const Header& header, uint32_t* pixels) {
    // Texels are packed with no row padding, bytes in B, G, R order and then A for 32 bits.
    const size_t bytes = header.layout == Layout::Rgb24 ? 3 : 4;
    const size_t count = static_cast<size_t>(header.width) * header.height;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        // In a 32-bit file without alpha, the fourth byte is ignored.
        pixels[i] = Argb(header.alpha ? p[3] : 255, p[2], p[1], p[0]);
    }
}

// The header and where each face's top level starts, once the file is
// known to hold every level of every face.
bool ReadAllButPixels(const uint8_t* data, size_t size, Header& header, std::vector<const uint8_t*>& tops,
                      std::string& why) {
    ByteReader reader(data, size);
    if (!ReadHeader(reader, header)) {
        why = "not a DDS picture of a usable size and pixel format";
        return false;
    }
    // Faces follow one another, each with its full chain.
    const UINT faceCount = header.cube ? gfx::kCubeFaces : 1;
    for (UINT face = 0; face < faceCount; ++face) {
        // Only the top level's start is kept. On a short file this is null, and Failed ends the
        // walk.
        tops.push_back(reader.Take(LevelBytes(header, 0)));
        for (UINT level = 1; level < header.levels && !reader.Failed(); ++level) {
            reader.Take(LevelBytes(header, level));
        }
        // Checked once per face, after its whole chain, because Take marks failure instead of each
        // call being checked.
        if (reader.Failed()) {
            why = "DDS pixel data is cut short";
            return false;
        }
    }
    return true;
}

void Describe(const Header& header, DecodedImage& image) {
    image.fileFormat = D3DXIFF_DDS;
    image.format = header.format;
    image.hasAlpha = header.alpha;
    image.width = header.width;
    image.height = header.height;
    image.fileLevels = header.levels;
    image.cube = header.cube;
}

}  // namespace

bool DescribeDds(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    Header header;
    std::vector<const uint8_t*> tops;
    // Walks every level though no pixel is decoded, so a described file is known to be complete.
    if (!ReadAllButPixels(data, size, header, tops, why)) {
        return false;
    }
    Describe(header, image);
    return true;
}

bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    Header header;
    std::vector<const uint8_t*> tops;
    if (!ReadAllButPixels(data, size, header, tops, why)) {
        return false;
    }
    // The buffers must belong to the described picture: the same size, and one per face.
    if (!SameSize(image, header.width, header.height) || tops.size() != faces.size()) {
        why = "DDS picture is not the one described";
        return false;
    }
    // Only level 0 of each face is decoded.
    for (size_t face = 0; face < tops.size(); ++face) {
        if (header.layout == Layout::Rgb24 || header.layout == Layout::Rgb32) {
            DecodeRgb(tops[face], header, faces[face]);
        } else {
            DecodeBlocks(tops[face], header, faces[face]);
        }
    }
    Describe(header, image);
    return true;
}

SizeInHead SizeOfDds(const uint8_t* head, size_t bytes, UINT& width, UINT& height) {
    // Reports cut short when the first bytes end before the 128-byte header does.
    return SizeInHeader(head, bytes, ReadHeader, width, height);
}

}  // namespace plat::gfxx
