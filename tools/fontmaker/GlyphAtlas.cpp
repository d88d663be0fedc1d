/*
 * Render opens the font with FreeType and drops the characters the face has no glyph for. It sizes
 * the atlas to as many rows of kGlyphColumns cells as the remaining characters need, then draws
 * each glyph into its own cell in order through Blit and records its byte and clamped advance.
 * Only when every glyph has been drawn does DrawOutline spread m_fill into m_outline. Width and
 * Height depend on m_rows, so they mean nothing until Render has set it.
 */
#include "GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace {
// This is the padding between a cell's left and top edges and its glyph, and also the outline's
// radius, which leaves room for the outline on those two sides.
constexpr int kOutline = 2;

// The characters the face has a glyph for; the others are named.
std::vector<FontCharacter> Drawable(FT_Face face, const std::vector<FontCharacter>& characters) {
    std::vector<FontCharacter> drawable;
    for (const FontCharacter& character : characters) {
        // FreeType returns index 0 when the face has no glyph for a code point.
        if (FT_Get_Char_Index(face, character.codePoint) != 0) {
            drawable.push_back(character);
        } else {
            std::fprintf(stderr, "fontmaker: no glyph for U+%04X, left out\n",
                         static_cast<unsigned>(character.codePoint));
        }
    }
    return drawable;
}
}  // namespace

GlyphAtlas::GlyphAtlas(int cellWidth, int cellHeight) : m_cellWidth(cellWidth), m_cellHeight(cellHeight) {}

bool GlyphAtlas::Render(const std::string& fontPath, int pixelSize, const std::vector<FontCharacter>& characters) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::fprintf(stderr, "fontmaker: cannot use the font %s\n", fontPath.c_str());
        // FT_Done_FreeType also frees any face opened from the library, so a face that opened
        // before FT_Set_Pixel_Sizes failed needs no separate release.
        FT_Done_FreeType(library);
        return false;
    }
    const std::vector<FontCharacter> drawable = Drawable(face, characters);
    const int count = static_cast<int>(drawable.size());
    // This rounds up to whole rows: 20 characters in 16 columns give (20 + 15) / 16 = 2 rows.
    m_rows = (count + kGlyphColumns - 1) / kGlyphColumns;
    m_fill.assign(static_cast<size_t>(Width() * Height()), 0);
    // The ascender is in 26.6 fixed point, and >> 6 keeps whole pixels. An ascender of 1408 is 22
    // pixels, which puts the baseline 24 pixels below each cell's top.
    const int baseline = kOutline + static_cast<int>(face->size->metrics.ascender >> 6);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        ok = FT_Load_Char(face, drawable[i].codePoint, FT_LOAD_RENDER) == 0;
        if (!ok) {
            std::fprintf(stderr, "fontmaker: cannot draw U+%04X\n", static_cast<unsigned>(drawable[i].codePoint));
            break;
        }
        const FT_GlyphSlot slot = face->glyph;
        // Cells fill row by row: with 16 columns, glyph 17 lands in column 1 of row 1.
        const int cellX = (i % kGlyphColumns) * m_cellWidth;
        const int cellY = (i / kGlyphColumns) * m_cellHeight;
        // bitmap_top is measured upward from the baseline, so it is subtracted. The pitch is
        // passed along because a bitmap row can be wider than its width.
        Blit(slot->bitmap.buffer, slot->bitmap.pitch, static_cast<int>(slot->bitmap.width),
             static_cast<int>(slot->bitmap.rows), cellX + kOutline + slot->bitmap_left,
             cellY + baseline - slot->bitmap_top);
        // The advance is also 26.6 fixed point. The outline's width is added, and the result is
        // clamped so a glyph never steps past its cell.
        const int advance = static_cast<int>(slot->advance.x >> 6) + kOutline;
        m_glyphs.push_back({drawable[i].byte, std::min(advance, m_cellWidth)});
    }
    // The face and library can go before DrawOutline, which reads only m_fill.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (ok) {
        DrawOutline();
    }
    return ok;
}

// Pixels that fall outside the atlas are skipped. Each pixel keeps the larger coverage, so a
// bitmap that spills onto another glyph never weakens it.
void GlyphAtlas::Blit(const uint8_t* bitmap, int pitch, int width, int height, int left, int top) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int px = left + x;
            const int py = top + y;
            if (px < 0 || py < 0 || px >= Width() || py >= Height()) {
                continue;
            }
            uint8_t& target = m_fill[static_cast<size_t>(py * Width() + px)];
            target = std::max(target, bitmap[y * pitch + x]);
        }
    }
}

// The outline is the glyph spread by a disc of kOutline pixels.
void GlyphAtlas::DrawOutline() {
    // Each pixel takes the strongest fill within the disc dx² + dy² ≤ kOutline². With a radius of
    // 2, that covers 13 offsets.
    m_outline.assign(m_fill.size(), 0);
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            uint8_t strongest = 0;
            for (int dy = -kOutline; dy <= kOutline; ++dy) {
                for (int dx = -kOutline; dx <= kOutline; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (dx * dx + dy * dy > kOutline * kOutline || sx < 0 || sy < 0 || sx >= Width() ||
                        sy >= Height()) {
                        continue;
                    }
                    strongest = std::max(strongest, m_fill[static_cast<size_t>(sy * Width() + sx)]);
                }
            }
            m_outline[static_cast<size_t>(y * Width() + x)] = strongest;
        }
    }
}
