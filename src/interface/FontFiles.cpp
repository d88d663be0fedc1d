/*
 * Reads the two kinds of bitmap-font file. The font list gives one entry per line, with its
 * spacing and a checked layer offset. A ".fnt" metrics file starts with four header lines read by
 * ReadHeaderValue in a fixed order. After the header, each line describes the next cell of the
 * 16-column glyph grid, and ReadGlyph stores it by byte value.
 */
#include "interface/FontFiles.h"

#include <algorithm>

#include "core/CheckedItems.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

std::vector<std::string> SplitLine(const std::string& line, bool quotes) {
    return CPTokenizer::Split(line, "\t", quotes);
}

struct FontHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};

bool ReadHeaderValue(CPSectionReader& reader, const char* key, int32_t& value) {
    std::string line;
    if (!reader.ReadLine(line)) {
        return false;
    }
    const std::vector<std::string> fields = SplitLine(line, true);
    if (fields.empty() || fields[0] != key) {
        return false;
    }
    // A key with no value reads as 0. For width or height, that later gives NoTextureSize.
    value = fields.size() > 1 ? TextToInt(fields[1]) : 0;
    return true;
}

bool ReadHeader(CPSectionReader& reader, FontHeader& header) {
    // The && chain stops at the first missing or misnamed line, so the four keys must come in
    // exactly this order.
    return ReadHeaderValue(reader, "width", header.width) && ReadHeaderValue(reader, "height", header.height) &&
           ReadHeaderValue(reader, "x", header.cellWidth) && ReadHeaderValue(reader, "y", header.cellHeight);
}

uint8_t GlyphByte(const std::string& field) {
    if (field == "space") {
        // The word "space" stands for byte 32. Any other field gives its first byte, and an empty
        // field gives byte 0.
        return 32;
    }
    return field.empty() ? 0 : static_cast<uint8_t>(field[0]);
}

// A cell past the texture's edge is clamped to it.
float TextureCoordinate(float value) { return std::clamp(value, 0.0f, 1.0f); }

void ReadGlyph(const std::string& line, int32_t n, float spacing, const FontHeader& header, FontMetrics& metrics) {
    // Glyph lines split without quote handling, so a field holding a quote character reads as that
    // glyph.
    const std::vector<std::string> fields = SplitLine(line, false);
    const uint8_t c = GlyphByte(fields.empty() ? std::string() : fields[0]);
    const float w = fields.size() > 1 ? TextToFloat(fields[1]) : 0.0f;
    const float width = static_cast<float>(header.width);
    const float height = static_cast<float>(header.height);
    // With 32-pixel cells on a 512-wide texture, cell n = 17 lies in column 1, so left = 1 * 32 /
    // 512 = 0.0625. top is found the same way from row 17 / 16 = 1.
    const float left = static_cast<float>(n % kGlyphColumns) * (static_cast<float>(header.cellWidth) / width);
    const float top = static_cast<float>(n / kGlyphColumns) * (static_cast<float>(header.cellHeight) / height);
    // The rectangle is as wide as the glyph plus spacing, not the full cell, and as tall as the
    // full cell.
    metrics.glyphs[c] = TextureRect{TextureCoordinate(left), TextureCoordinate(top),
                                  TextureCoordinate(left + (w + spacing) / width),
                                  TextureCoordinate(top + static_cast<float>(header.cellHeight) / height)};
    // A later line for the same byte overwrites the earlier glyph and advance.
    metrics.advance[c] = w + spacing;
}

}  // namespace

std::vector<FontListEntry> ReadFontList(const char* file, const uint8_t* data, int32_t size) {
    CPSectionReader reader(data, size);
    std::vector<FontListEntry> entries;
    std::string line;
    while (reader.ReadLine(line)) {
        const std::vector<std::string> fields = SplitLine(line, true);
        // Lines with no fields are skipped.
        if (fields.empty()) {
            continue;
        }
        FontListEntry entry;
        entry.name = fields[0];
        if (fields.size() > 1) {
            // Without a second field, the spacing stays at its default of 2.
            entry.spacing = TextToFloat(fields[1]);
        }
        // The checker sees the whole line, so index 2 is the third field.
        CheckedItems items(file, entry.name, fields);
        entry.layerOffset = items.Whole(2, "layer offset", kAnyLayer);
        // An entry whose layer offset was refused is dropped.
        if (items.Usable()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

FontMetricsStatus ReadFontMetrics(const uint8_t* data, int32_t size, float spacing, FontMetrics& metrics) {
    CPSectionReader reader(data, size);
    FontHeader header;
    if (!ReadHeader(reader, header)) {
        return FontMetricsStatus::BrokenHeader;
    }
    // Glyph places are shares of the texture size.
    if (header.width <= 0 || header.height <= 0) {
        // A zero width or height would divide by zero in ReadGlyph, and a negative one would give
        // meaningless texture shares.
        return FontMetricsStatus::NoTextureSize;
    }
    // The reset leaves unlisted bytes at 0, so no values carry over from an earlier font.
    metrics = FontMetrics();
    metrics.height = static_cast<float>(header.cellHeight);
    std::string line;
    // Reading stops after 160 cells or at the end of the file, whichever comes first. Cells not
    // reached keep zero glyphs.
    for (int32_t n = 0; n < kGlyphCells && reader.ReadLine(line); ++n) {
        ReadGlyph(line, n, spacing, header, metrics);
    }
    // This returns Read even when no glyph lines follow the header.
    return FontMetricsStatus::Read;
}
