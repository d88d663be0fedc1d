// Writes a bitmap font for the game: a 32-bit TGA of 16 columns of glyph
// cells and its ".fnt" metrics (the texture size, the cell size, then one
// line a glyph: the character's byte in the game's code page, or "space", a
// TAB and its advance).
// Usage: fontmaker <font.ttf> <pixel size> <cell width> <cell height> <texture.tga> <metrics.fnt>
// The game's fonts, from DejaVuSans-Bold.ttf: main at 22 pixels in cells of
// 32 x 32, title at 46 in 64 x 64, small at 13 in 20 x 20, each written to
// data/textures/<name>.tga and data/fonts/<name>.fnt.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlyphAtlas.h"
#include "interface/FontFiles.h"
#include "platform/Windows1252.h"

namespace {

// Printable ASCII, then the letters above it that the code page shares with
// Latin-1 (their code points are their bytes). They fill the cells a metrics
// file describes; the code page's letters at 0x80..0x9F find no cell, and
// the name field refuses them.
std::vector<FontCharacter> GameCharacters() {
    std::vector<FontCharacter> characters;
    for (char32_t c = ' '; c <= '~'; ++c) {
        characters.push_back({static_cast<uint8_t>(c), c});
    }
    for (char32_t c = 0xA0; c <= 0xFF; ++c) {
        if (plat::win::IsCharAlphaNumericA(static_cast<char>(c))) {
            characters.push_back({static_cast<uint8_t>(c), c});
        }
    }
    return characters;
}

bool WriteTga(const std::string& path, const GlyphAtlas& atlas) {
    const int w = atlas.Width();
    const int h = atlas.Height();
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
                                  static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8), 32, 0x28};
    for (size_t i = 0; i < atlas.Fill().size(); ++i) {
        // White over a dark outline: the colour is the glyph's share of the
        // covered pixel, the alpha the outline's cover.
        const uint8_t fill = atlas.Fill()[i];
        const uint8_t alpha = std::max(fill, atlas.Outline()[i]);
        const uint8_t level = alpha == 0 ? 0 : static_cast<uint8_t>(fill * 255 / alpha);
        bytes.insert(bytes.end(), {level, level, level, alpha});
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteMetrics(const std::string& path, const GlyphAtlas& atlas) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(file, "width\t%d\r\nheight\t%d\r\nx\t%d\r\ny\t%d\r\n", atlas.Width(), atlas.Height(),
                 atlas.CellWidth(), atlas.CellHeight());
    for (const AtlasGlyph& glyph : atlas.Glyphs()) {
        if (glyph.byte == ' ') {
            std::fprintf(file, "space\t%d\r\n", glyph.advance);
        } else {
            std::fprintf(file, "%c\t%d\r\n", static_cast<char>(glyph.byte), glyph.advance);
        }
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: fontmaker <font.ttf> <pixel size> <cell width> <cell height> <texture.tga> <metrics.fnt>\n",
                   stderr);
        return 2;
    }
    const std::vector<FontCharacter> characters = GameCharacters();
    if (characters.size() > static_cast<size_t>(kGlyphCells)) {
        std::fprintf(stderr, "fontmaker: %zu characters, more than a metrics file's %d cells\n", characters.size(),
                     kGlyphCells);
        return 1;
    }
    GlyphAtlas atlas(std::atoi(argv[3]), std::atoi(argv[4]));
    if (!atlas.Render(argv[1], std::atoi(argv[2]), characters)) {
        return 1;
    }
    return WriteTga(argv[5], atlas) && WriteMetrics(argv[6], atlas) ? 0 : 1;
}
