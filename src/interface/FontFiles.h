#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "interface/InterfaceQuad.h"

// A font texture is a grid of this many columns of equal cells, and a
// metrics file describes at most this many of them, filled from the top left.
inline constexpr int32_t kGlyphColumns = 16;
inline constexpr int32_t kGlyphCells = 160;

// A bitmap font's glyph table, indexed by byte value: all 0 for a byte
// without a glyph.
struct FontMetrics {
    std::array<TextureRect, 256> glyphs{};
    std::array<float, 256> advance{};  // glyph width plus the font's spacing, pixels
    float height = 0.0f;               // cell height, pixels
};

// One line of the font list.
struct FontListEntry {
    std::string name;
    float spacing = 2.0f;
    int32_t layerOffset = 0;
};

// Lines of "fonts.dat": name, optional spacing, layer offset, TAB-separated.
// A line whose layer offset lies beyond the layer range is left out, logged
// with the file (named for log lines), the font and the field.
std::vector<FontListEntry> ReadFontList(const char* file, const uint8_t* data, int32_t size);

// How a ".fnt" file read: a broken header (a line missing or a key other
// than expected) ends the loading of fonts; a texture size that is not
// positive makes only this font unusable.
enum class FontMetricsStatus { Read, BrokenHeader, NoTextureSize };

// A ".fnt" file: the header lines "width", "height", "x" and "y" with their
// integers, then one glyph line per cell of a grid of 16 columns and at most
// 10 rows, filled from the top left.
FontMetricsStatus ReadFontMetrics(const uint8_t* data, int32_t size, float spacing, FontMetrics& metrics);
