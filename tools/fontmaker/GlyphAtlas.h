// Rasterises characters of a TrueType font into a grid of 16 columns of
// equal cells, white glyphs over a dark outline so text reads on any
// background, and lists each glyph's advance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/FontFiles.h"

// A character as the game's code page writes it and as the font knows it.
struct FontCharacter {
    uint8_t byte;
    char32_t codePoint;
};

struct AtlasGlyph {
    uint8_t byte;
    int advance;  // pixels
};

class GlyphAtlas {
public:
    GlyphAtlas(int cellWidth, int cellHeight);

    // Draws the characters in order, a cell each, leaving out those the font
    // has no glyph for (named on standard error). False with a message when
    // the font cannot be used.
    bool Render(const std::string& fontPath, int pixelSize, const std::vector<FontCharacter>& characters);

    int Width() const { return kGlyphColumns * m_cellWidth; }
    int Height() const { return m_rows * m_cellHeight; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    const std::vector<AtlasGlyph>& Glyphs() const { return m_glyphs; }
    // Alpha of the white glyph and of its outline, a byte per pixel each.
    const std::vector<uint8_t>& Fill() const { return m_fill; }
    const std::vector<uint8_t>& Outline() const { return m_outline; }

private:
    void Blit(const uint8_t* bitmap, int pitch, int width, int height, int left, int top);
    void DrawOutline();

    int m_cellWidth;
    int m_cellHeight;
    int m_rows = 0;
    std::vector<AtlasGlyph> m_glyphs;
    std::vector<uint8_t> m_fill;
    std::vector<uint8_t> m_outline;
};
