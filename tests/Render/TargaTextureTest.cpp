// Targa pictures of every kind the texture folder may hold, written by hand
// byte for byte, loaded as a material loads them and read back texel by
// texel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "MaterialsFixture.h"
#include "platform/gfxx/TargaFiles.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat::gfx;
using namespace targafiles;

// Colours are 32-bit ARGB with alpha in the top byte; the clear ones have alpha 0 and kHalfWhite
// has alpha 0x80.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kClearGreen = 0x0000FF00;
constexpr uint32_t kHalfWhite = 0x80FFFFFF;
// Five-bit levels 16 and 8 widened to eight bits.
constexpr uint32_t kGreyish = 0xFF844221;

// The picture of most cases, top row first: red, green; blue, then a white
// whose alpha the case decides. Stored bottom row first, as palette
// indices 0 blue, 1 white, 2 red, 3 green.
const ByteList kIndices = {0, 1, 2, 3};

// One well-formed picture, the texels expected back from its top level and the texture format it
// should get.
struct TargaCase {
    const char* name;
    Targa targa;
    std::vector<uint32_t> texels;  // top row first
    // Chooses A8R8G8B8 over X8R8G8B8 in the format check.
    bool alpha;                    // the texture keeps an alpha channel
};

// Lets gtest print a parameter by its name instead of by its bytes.
void PrintTo(const TargaCase& c, std::ostream* out) { *out << c.name; }

class TargaTextureTest : public MaterialsFixture, public ::testing::WithParamInterface<TargaCase> {
protected:
    void SetUp() override { OpenMaterials(true); }

    // Copies the locked top level row by row, since Pitch may be wider than Width times four
    // bytes; both checked formats are four bytes a texel.
    static std::vector<uint32_t> TopLevel(Texture& texture) {
        D3DSURFACE_DESC desc{};
        texture.GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.LockRect(0, &locked, nullptr, D3DLOCK_READONLY), plat::S_OK);
        std::vector<uint32_t> texels(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(&texels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 4u);
        }
        texture.UnlockRect(0);
        return texels;
    }
};

TEST_P(TargaTextureTest, DecodesToItsTexels) {
    const TargaCase& c = GetParam();
    WriteBytes("data/textures/picture.tga", FileOf(c.targa));
    LogCapture log;
    // A texture that fails to decode is answered by the error texture and carries its name, so the
    // name check below tells a failed decode, and the captured log lines show why.
    const CPRefPtr<CPTexture> texture = Textures().GetTexture("picture.tga,nomip");
    ASSERT_EQ(texture->GetName(), "picture.tga,nomip") << ::testing::PrintToString(log.Lines());
    ASSERT_NE(texture->GetTexture(), nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetTexture()->GetLevelDesc(0, &desc);
    // Texels are compared as whole words, so even in X8R8G8B8 the decoder must fill the top byte
    // with 0xFF to match the opaque colours.
    EXPECT_EQ(desc.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    EXPECT_EQ(TopLevel(*texture->GetTexture()), c.texels);
}

// Worked cases: in RunLengthColourMapped, 0x81 is a run of two of index 2 (red) and 0x01 a raw
// packet of indices 0 and 1 (blue, white); with descriptor 0x20 rows are top first, giving red,
// red; blue, white. In RunLengthSixteenBitTrueColour, stored bottom row first, the run gives two
// blues and the raw packet red, then a green whose attribute bit is clear, hence kClearGreen.
// kGreyish widens 16 to 0x84 by shifting left three and repeating the top bits. A first entry of
// 250 makes index 250 the palette's entry 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TargaTextureTest,
    ::testing::Values(
        TargaCase{"ColourMappedWith24BitPalette",
                  {1, 8, 0, 0, 24, Joined({Bgr(kBlue), Bgr(kWhite), Bgr(kRed), Bgr(kGreen)}), kIndices},
                  {kRed, kGreen, kBlue, kWhite},
                  false},
        TargaCase{"ColourMappedWith32BitPaletteKeepsItsAlpha",
                  {1, 8, 8, 0, 32, Joined({Bgra(kBlue), Bgra(kHalfWhite), Bgra(kRed), Bgra(kGreen)}), kIndices},
                  {kRed, kGreen, kBlue, kHalfWhite},
                  true},
        TargaCase{"ColourMappedWith16BitPaletteTakesTheAttributeBitAsAlpha",
                  {1, 8, 1, 0, 16,
                   Joined({Packed(true, 0, 0, 31), Packed(false, 31, 31, 31), Packed(true, 31, 0, 0),
                           Packed(true, 0, 31, 0)}),
                   kIndices},
                  {kRed, kGreen, kBlue, kClearWhite},
                  true},
        TargaCase{"ColourMappedWith15BitPaletteIsOpaque",
                  {1, 8, 0, 0, 15,
                   Joined({Packed(false, 0, 0, 31), Packed(false, 31, 31, 31), Packed(false, 31, 0, 0),
                           Packed(false, 16, 8, 4)}),
                   kIndices},
                  {kRed, kGreyish, kBlue, kWhite},
                  false},
        TargaCase{"ColourMapNumberedFromItsFirstEntry",
                  {1, 8, 0, 250, 24, Joined({Bgr(kBlue), Bgr(kWhite), Bgr(kRed), Bgr(kGreen)}), {250, 251, 252, 253}},
                  {kRed, kGreen, kBlue, kWhite},
                  false},
        TargaCase{"RunLengthColourMapped",
                  {9, 8, 0x20, 0, 24, Joined({Bgr(kBlue), Bgr(kWhite), Bgr(kRed), Bgr(kGreen)}), {0x81, 2, 0x01, 0, 1}},
                  {kRed, kRed, kBlue, kWhite},
                  false},
        TargaCase{"SixteenBitTrueColourTakesTheAttributeBitAsAlpha",
                  {2, 16, 1, 0, 0, {},
                   Joined({Packed(true, 0, 0, 31), Packed(false, 31, 31, 31), Packed(true, 31, 0, 0),
                           Packed(true, 16, 8, 4)})},
                  {kRed, kGreyish, kBlue, kClearWhite},
                  true},
        TargaCase{"SixteenBitTrueColourWithoutAttributeBitsIsOpaque",
                  {2, 16, 0, 0, 0, {},
                   Joined({Packed(true, 0, 0, 31), Packed(false, 31, 31, 31), Packed(true, 31, 0, 0),
                           Packed(false, 0, 31, 0)})},
                  {kRed, kGreen, kBlue, kWhite},
                  false},
        TargaCase{"ThirtyTwoBitTrueColourKeepsItsAlpha",
                  {2, 32, 8, 0, 0, {}, Joined({Bgra(kBlue), Bgra(kHalfWhite), Bgra(kRed), Bgra(kGreen)})},
                  {kRed, kGreen, kBlue, kHalfWhite},
                  true},
        TargaCase{"RowsStoredRightToLeft",
                  {2, 32, 0x18, 0, 0, {}, Joined({Bgra(kHalfWhite), Bgra(kBlue), Bgra(kGreen), Bgra(kRed)})},
                  {kRed, kGreen, kBlue, kHalfWhite},
                  true},
        TargaCase{"TwentyFourBitRowsRightToLeftTopFirst",
                  {2, 24, 0x30, 0, 0, {}, Joined({Bgr(kGreen), Bgr(kRed), Bgr(kWhite), Bgr(kBlue)})},
                  {kRed, kGreen, kBlue, kWhite},
                  false},
        TargaCase{"FifteenBitTrueColour",
                  {2, 15, 0x20, 0, 0, {},
                   Joined({Packed(false, 31, 0, 0), Packed(false, 0, 31, 0), Packed(false, 0, 0, 31),
                           Packed(false, 31, 31, 31)})},
                  {kRed, kGreen, kBlue, kWhite},
                  false},
        TargaCase{"RunLengthSixteenBitTrueColour",
                  {10, 16, 1, 0, 0, {},
                   Joined({{0x81}, Packed(true, 0, 0, 31), {0x01}, Packed(true, 31, 0, 0), Packed(false, 0, 31, 0)})},
                  {kRed, kClearGreen, kBlue, kBlue},
                  true}),
    [](const ::testing::TestParamInfo<TargaCase>& info) { return std::string(info.param.name); });

// A damaged file and the reason the log must give for refusing it.
struct RefusedCase {
    const char* name;
    ByteList file;
    const char* why;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTargaTest : public MaterialsFixture, public ::testing::WithParamInterface<RefusedCase> {
protected:
    void SetUp() override { OpenMaterials(true); }
};

// A refused picture is answered by the error texture, and the log names the reason after a fixed
// prefix.
TEST_P(RefusedTargaTest, DrawsAsTheErrorTextureAndSaysWhy) {
    const RefusedCase& c = GetParam();
    WriteBytes("data/textures/picture.tga", c.file);
    LogCapture log;
    const CPRefPtr<CPTexture> texture = Textures().GetTexture("picture.tga");
    EXPECT_EQ(texture->GetName(), "error.tga");
    EXPECT_TRUE(log.Contains(std::string("Picture not decoded: ") + c.why)) << ::testing::PrintToString(log.Lines());
}

// Four three-byte entries, twelve bytes, which the cut sizes below count on.
const ByteList kPalette = Joined({Bgr(kBlue), Bgr(kWhite), Bgr(kRed), Bgr(kGreen)});

// Takes the file by value and keeps only its first size bytes.
ByteList CutTo(ByteList file, size_t size) {
    file.resize(size);
    return file;
}

// With the 18-byte header, 18 + 10 stops two bytes into the 12-byte palette, and 18 + 12 + 3
// leaves three of the four index bytes. Index 4 lies past entries 0 to 3, index 9 before a first
// entry of 10, and 0x83 repeats index 200 four times. Sixteen-bit indices, a colour map with no
// palette bytes and eight-bit palette entries are each refused as an unknown kind.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RefusedTargaTest,
    ::testing::Values(
        RefusedCase{"IndexPastThePalette", FileOf({1, 8, 0, 0, 24, kPalette, {0, 1, 2, 4}}),
                    "Targa pixel names a colour outside its palette"},
        RefusedCase{"IndexBeforeTheFirstEntry", FileOf({1, 8, 0, 10, 24, kPalette, {10, 11, 12, 9}}),
                    "Targa pixel names a colour outside its palette"},
        RefusedCase{"RunOfAnIndexPastThePalette", FileOf({9, 8, 0, 0, 24, kPalette, {0x83, 200}}),
                    "Targa pixel names a colour outside its palette"},
        RefusedCase{"PaletteCutShort", CutTo(FileOf({1, 8, 0, 0, 24, kPalette, kIndices}), 18 + 10),
                    "Targa palette is cut short"},
        RefusedCase{"PixelsCutShort", CutTo(FileOf({1, 8, 0, 0, 24, kPalette, kIndices}), 18 + 12 + 3),
                    "Targa pixel data is cut short"},
        RefusedCase{"SixteenBitIndices", FileOf({1, 16, 0, 0, 24, kPalette, Joined({kIndices, kIndices})}),
                    "not a true-colour, colour-mapped or grey Targa picture"},
        RefusedCase{"ColourMappedWithoutAPalette", FileOf({1, 8, 0, 0, 24, {}, kIndices}),
                    "not a true-colour, colour-mapped or grey Targa picture"},
        RefusedCase{"EightBitPaletteEntries", FileOf({1, 8, 0, 0, 8, {0, 1, 2, 3}, kIndices}),
                    "not a true-colour, colour-mapped or grey Targa picture"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rendertest
