// The game's fonts as the game loads them draw every character of a name:
// each has a glyph line and ink in its cell of the font's texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "interface/FontFiles.h"
#include "interface/SPFontManager.h"
#include "platform/Windows1252.h"
#include "platform/gfxx/ImageDecoder.h"

namespace gamedata {
namespace {

// Printable ASCII and the letters of the code page's Latin-1 half.
std::vector<uint8_t> NameCharacters() {
    std::vector<uint8_t> bytes;
    for (int c = ' '; c <= '~'; ++c) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    for (int c = 0xA0; c <= 0xFF; ++c) {
        if (plat::win::IsCharAlphaNumericA(static_cast<char>(c))) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
    }
    return bytes;
}

// The fonts "fonts.dat" lists.
std::vector<std::string> FontNames() {
    const std::vector<uint8_t> list = ReadBytes(SourceData() / "fonts" / "fonts.dat");
    std::vector<std::string> names;
    for (const FontListEntry& entry : ReadFontList("fonts.dat", list.data(), static_cast<int32_t>(list.size()))) {
        names.push_back(entry.name);
    }
    return names;
}

std::string Shown(uint8_t byte) {
    char code[8];
    std::snprintf(code, sizeof(code), "0x%02X", byte);
    return code;
}

// Pixels of the glyph's rectangle where the white glyph shows.
int Ink(const plat::gfxx::DecodedImage& texture, const TextureRect& glyph) {
    const auto column = [&](float u) { return static_cast<int>(u * static_cast<float>(texture.width) + 0.5f); };
    const auto row = [&](float v) { return static_cast<int>(v * static_cast<float>(texture.height) + 0.5f); };
    int ink = 0;
    for (int y = row(glyph.top); y < row(glyph.bottom); ++y) {
        for (int x = column(glyph.left); x < column(glyph.right); ++x) {
            const uint32_t pixel = texture.faces[0][static_cast<size_t>(y) * texture.width + static_cast<size_t>(x)];
            ink += (pixel >> 24) > 0x80 && (pixel & 0xFF) > 0x80 ? 1 : 0;
        }
    }
    return ink;
}

class GameFonts : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { fonts_.LoadFonts(); }

    GameFolder folder_;
    SPFontManager fonts_;
};

TEST_P(GameFonts, DrawEveryCharacterOfAName) {
    const CPRefPtr<SPFont> font = fonts_.FindFont(GetParam());
    ASSERT_TRUE(font);
    const std::vector<uint8_t> file = ReadBytes(SourceData() / "textures" / (GetParam() + ".tga"));
    plat::gfxx::DecodedImage texture;
    std::string why;
    ASSERT_TRUE(plat::gfxx::DecodeImage(file.data(), file.size(), texture, why)) << why;
    for (const uint8_t c : NameCharacters()) {
        EXPECT_TRUE(font->HasGlyph(c)) << Shown(c) << " has no glyph line";
        if (c != ' ' && font->HasGlyph(c)) {
            EXPECT_GT(Ink(texture, font->GetGlyph(c)), 0) << Shown(c) << " shows nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GameFonts, ::testing::ValuesIn(FontNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace gamedata
