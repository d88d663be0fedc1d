/*
 * Reads font metrics and font lists from text held in memory. The tests check where each glyph
 * line's cell lands in the texture, how spacing widens glyphs, and how glyph fields name their
 * byte. They also check that lines past the last cell are dropped, cells are clamped to the
 * texture, and broken headers are told apart from textures without size. The last test covers the
 * name, spacing and layer offset of font list entries. Status passes the string's bytes with a
 * default spacing of 2, and Read wants the Read status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "interface/FontFiles.h"

namespace interfacetest {
namespace {

FontMetricsStatus Status(const std::string& text, FontMetrics& metrics, float spacing = 2.0f) {
    return ReadFontMetrics(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), spacing,
                           metrics);
}

bool Read(const std::string& text, FontMetrics& metrics, float spacing = 2.0f) {
    return Status(text, metrics, spacing) == FontMetricsStatus::Read;
}

// Glyph lines 0 to 17, "a" to "r", each 8 pixels wide.
std::vector<std::string> EighteenGlyphs() {
    std::vector<std::string> glyphs;
    for (char c = 'a'; c <= 'r'; ++c) {
        glyphs.push_back(std::string(1, c) + "\t8");
    }
    return glyphs;
}

TEST(FontFiles, GlyphLineSeventeenSitsInColumnOneRowOne) {
    FontMetrics metrics;
    ASSERT_TRUE(Read(FontText(256, 256, 16, 16, EighteenGlyphs()), metrics));
    const TextureRect& q = metrics.glyphs['r'];
    EXPECT_FLOAT_EQ(q.left, 0.0625f);
    EXPECT_FLOAT_EQ(q.top, 0.0625f);
    EXPECT_FLOAT_EQ(q.right, 0.0625f + 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(q.bottom, 0.125f);
    EXPECT_FLOAT_EQ(metrics.advance['r'], 10.0f);
    EXPECT_FLOAT_EQ(metrics.height, 16.0f);
    EXPECT_FLOAT_EQ(metrics.advance['s'], 0.0f) << "a byte without a line has no glyph";
}

TEST(FontFiles, SpacingWidensEveryGlyph) {
    FontMetrics metrics;
    ASSERT_TRUE(Read(FontText(256, 256, 16, 16, {"a\t8"}), metrics, 5.0f));
    // Width 8 plus spacing 5 gives 13 for both the advance and the cell's right edge, 13 / 256.
    EXPECT_FLOAT_EQ(metrics.advance['a'], 13.0f);
    EXPECT_FLOAT_EQ(metrics.glyphs['a'].right, 13.0f / 256.0f);
}

TEST(FontFiles, GlyphFieldsNameTheirByte) {
    FontMetrics metrics;
    ASSERT_TRUE(Read(FontText(256, 256, 16, 16, {"space\t4", "x\t3", "\xE9\t7", "\"\t5", "x\t6"}), metrics));
    const struct {
        uint8_t byte;
        float advance;
        float left;
    } expected[] = {
        {' ', 6.0f, 0.0f},              // the word "space"
        {0xE9, 9.0f, 2 * 0.0625f},      // a byte above 127
        {'"', 7.0f, 3 * 0.0625f},       // quotes mean nothing here
        {'x', 8.0f, 4 * 0.0625f},       // the later of two lines wins
    };
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(metrics.advance[e.byte], e.advance) << int(e.byte);
        EXPECT_FLOAT_EQ(metrics.glyphs[e.byte].left, e.left) << int(e.byte);
    }
}

TEST(FontFiles, LinesPastTheLastCellAreIgnored) {
    std::vector<std::string> glyphs(160, "a\t1");
    glyphs.push_back("b\t9");
    FontMetrics metrics;
    ASSERT_TRUE(Read(FontText(256, 256, 16, 16, glyphs), metrics));
    EXPECT_FLOAT_EQ(metrics.advance['b'], 0.0f);
    EXPECT_FLOAT_EQ(metrics.glyphs['a'].top, 9 * 0.0625f) << "the 160th line is the last cell";
}

TEST(FontFiles, CellsOutsideTheTextureAreClamped) {
    // 4 columns of 16 pixels fit a 64 pixel texture; the fifth cell lies past it.
    FontMetrics metrics;
    // The 64 x 16 texture is given 16-pixel cells; "d" is 14 + 2 = 16 wide.
    ASSERT_TRUE(Read(FontText(64, 16, 16, 16, {"a\t8", "b\t8", "c\t8", "d\t14", "e\t8"}), metrics));
    EXPECT_FLOAT_EQ(metrics.glyphs['d'].right, 1.0f);
    const TextureRect& e = metrics.glyphs['e'];
    EXPECT_FLOAT_EQ(e.left, 1.0f);
    EXPECT_FLOAT_EQ(e.right, 1.0f);
    EXPECT_FLOAT_EQ(e.bottom, 1.0f);
    // Clamping moves the texture rectangle only; the advance is still 8 + 2.
    EXPECT_FLOAT_EQ(metrics.advance['e'], 10.0f);
}

TEST(FontFiles, BrokenHeadersAndTexturesWithoutSizeAreRefusedApart) {
    const struct {
        const char* what;
        std::string text;
        FontMetricsStatus status;
    } cases[] = {
        {"empty file", "", FontMetricsStatus::BrokenHeader},
        {"three header lines", "width\t256\nheight\t256\nx\t16\n", FontMetricsStatus::BrokenHeader},
        {"keys out of order", "height\t256\nwidth\t256\nx\t16\ny\t16\n", FontMetricsStatus::BrokenHeader},
        {"key in capitals", "Width\t256\nheight\t256\nx\t16\ny\t16\n", FontMetricsStatus::BrokenHeader},
        {"zero texture width", FontText(0, 256, 16, 16, {"a\t8"}), FontMetricsStatus::NoTextureSize},
        {"negative texture height", FontText(256, -4, 16, 16, {"a\t8"}), FontMetricsStatus::NoTextureSize},
    };
    // Each case reads into fresh metrics. The header needs lowercase keys in the order width,
    // height, x, y. A zero or negative texture size gives its own status.
    for (const auto& c : cases) {
        FontMetrics metrics;
        EXPECT_EQ(Status(c.text, metrics), c.status) << c.what;
    }
}

TEST(FontFiles, FontListLinesGiveNameSpacingAndLayerOffset) {
    const std::string text =
        "// fonts of the game\r\n"
        "plain\r\n"
        "wide\t3.5\t4\r\n"
        "\"two words\"\t1\tnone\r\n";
    const std::vector<FontListEntry> entries =
        ReadFontList("fonts.dat", reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    ASSERT_EQ(entries.size(), 3u);
    const struct {
        const char* name;
        float spacing;
        int32_t layerOffset;
    } expected[] = {{"plain", 2.0f, 0}, {"wide", 3.5f, 4}, {"two words", 1.0f, 0}};
    // The comment line gives no entry. A missing spacing means 2, and a missing or non-numeric
    // offset such as "none" means 0. Quotes let a name hold a space.
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_FLOAT_EQ(entries[i].spacing, expected[i].spacing) << expected[i].name;
        EXPECT_EQ(entries[i].layerOffset, expected[i].layerOffset) << expected[i].name;
    }
}

}  // namespace
}  // namespace interfacetest
