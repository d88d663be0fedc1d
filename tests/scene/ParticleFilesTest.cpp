/*
 * Feeds the particle readers text held in memory and checks the records they pass to their
 * callbacks, in file order: quad definitions, emitter definitions and flame definitions. Quad
 * lines are space-separated tokens, with quotes around names that hold spaces. Emitter lines are
 * numbers in a fixed order. Flame lines split on semicolons and commas. Missing or non-numeric
 * numbers read as zero throughout.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "scene/ParticleFiles.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// Collects every record the reader passes back, in the order it gives them.
std::vector<QuadDefinitionLine> QuadLines(const std::string& text) {
    std::vector<QuadDefinitionLine> lines;
    ReadQuadDefinitions("particles.dat", text.data(), static_cast<int32_t>(text.size()),
                        [&](const QuadDefinitionLine& line) { lines.push_back(line); });
    return lines;
}

// keys holds the expected key groups; only a, r, b and size are compared.
struct QuadLineCase {
    std::string name;
    std::string text;
    int32_t columns;
    int32_t rows;
    int32_t layerOffset;
    std::vector<QuadKey> keys;
};

void PrintTo(const QuadLineCase& c, std::ostream* out) { *out << c.name; }

class QuadDefinitionLineTest : public ::testing::TestWithParam<QuadLineCase> {};

TEST_P(QuadDefinitionLineTest, ReadsTheTokens) {
    const QuadLineCase& c = GetParam();
    const std::vector<QuadDefinitionLine> lines = QuadLines(c.text);
    ASSERT_EQ(lines.size(), 1u);
    const QuadDefinitionLine& line = lines[0];
    EXPECT_EQ(line.atlasColumns, c.columns);
    EXPECT_EQ(line.atlasRows, c.rows);
    EXPECT_EQ(line.layerOffset, c.layerOffset);
    ASSERT_EQ(line.keys.size(), c.keys.size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_EQ(line.keys[i].a, c.keys[i].a) << "key " << i;
        EXPECT_EQ(line.keys[i].r, c.keys[i].r) << "key " << i;
        EXPECT_EQ(line.keys[i].b, c.keys[i].b) << "key " << i;
        EXPECT_EQ(line.keys[i].size, c.keys[i].size) << "key " << i;
    }
}

// Keys are comma-separated groups of colon-separated numbers, and a short group such as 0.5:1
// fills the rest with zeros. In DoubleSpaceShiftsTheTokens the empty token between the spaces
// moves every later token one place right: columns reads p.fx as 0, rows reads 3, the layer offset
// reads 7, and the key field 0 gives one all-zero key.
INSTANTIATE_TEST_SUITE_P(
    ParticleFiles, QuadDefinitionLineTest,
    ::testing::Values(
        QuadLineCase{"EmptyQuotedKeys", "spark spark.tga particle.fx 1 1 1 0 3 \"\"", 1, 1, 3, {}},
        QuadLineCase{"TwoKeyGroupsInOrder",
                     "smoke smoke.tga particle.fx 4 2 1 0 0 1:1:1:1:0.5,0:0.5:0.5:0.25:2",
                     4,
                     2,
                     0,
                     {{1, 1, 1, 1, 0.5f}, {0, 0.5f, 0.5f, 0.25f, 2}}},
        QuadLineCase{"ShortKeyReadsZeros", "dot dot.tga p.fx 1 1 1 0 0 0.5:1", 1, 1, 0, {{0.5f, 1, 0, 0, 0}}},
        QuadLineCase{"MissingTokensReadZero", "bare", 0, 0, 0, {}},
        QuadLineCase{"DoubleSpaceShiftsTheTokens", "gap  tex.tga p.fx 3 2 1 7 0", 0, 3, 7, {{0, 0, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<QuadLineCase>& info) { return info.param.name; });

TEST(ParticleFiles, QuadLinesKeepNamesAndFilesInFileOrder) {
    const std::vector<QuadDefinitionLine> lines =
        QuadLines("// sparks\n\"big star\" \"glow 2.tga\" add.fx 1 1 1 0 0\n\n[spots]\nscorch s.tga s.fx\n");
    // The comment and the blank line give no record, and quoted tokens keep their inner spaces.
    ASSERT_EQ(lines.size(), 3u) << "a section header is a record too";
    EXPECT_EQ(lines[0].name, "big star");
    EXPECT_EQ(lines[0].texture, "glow 2.tga");
    EXPECT_EQ(lines[0].effect, "add.fx");
    EXPECT_EQ(lines[1].name, "spots");
    EXPECT_EQ(lines[2].name, "scorch");
}

TEST(ParticleFiles, EmitterLinesGiveEveryField) {
    // The fields run name, particle, life, size, growth, fade flag, speed and spread, then
    // direction, acceleration and box as three numbers each.
    const std::string text = "sparks spark 1.5 0.2 0.5 1 3.0 90 0 1 0 0 0 -9.8 0.1 0.2 0.3\nshort star 2\n";
    std::vector<std::pair<std::string, ParticleEmitterDef>> lines;
    ReadEmitterDefinitions("particlesystems.dat", text.data(), static_cast<int32_t>(text.size()),
                           [&](const std::string& name, const ParticleEmitterDef& e) { lines.emplace_back(name, e); });
    ASSERT_EQ(lines.size(), 2u);
    const auto& [name, e] = lines[0];
    EXPECT_EQ(name, "sparks");
    EXPECT_EQ(e.particleName, "spark");
    EXPECT_EQ(e.life, 1.5f);
    EXPECT_EQ(e.size, 0.2f);
    EXPECT_EQ(e.growth, 0.5f);
    EXPECT_TRUE(e.fade);
    EXPECT_EQ(e.speed, 3.0f);
    EXPECT_EQ(e.spread, 90);
    EXPECT_EQ(e.direction, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(e.acceleration, D3DXVECTOR3(0, 0, -9.8f));
    EXPECT_EQ(e.box, D3DXVECTOR3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(lines[1].second.life, 2.0f);
    EXPECT_EQ(lines[1].second.speed, 0.0f) << "a missing number reads 0";
    EXPECT_EQ(lines[1].second.direction, D3DXVECTOR3());
}

TEST(ParticleFiles, FlameLinesSplitTheirSystems) {
    // Semicolons separate the emitters, interval, lifetime and damage, and commas separate the
    // emitter names; the bare fire line leaves its numbers at zero.
    const std::string text = "sparks,smoke;0.1;5;2.5\nfire\n";
    std::vector<FlameDefinitionLine> lines;
    ReadFlameDefinitions("flames.dat", text.data(), static_cast<int32_t>(text.size()),
                         [&](const FlameDefinitionLine& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].emitters, (std::vector<std::string>{"sparks", "smoke"}));
    EXPECT_EQ(lines[0].interval, 0.1f);
    EXPECT_EQ(lines[0].lifetime, 5.0f);
    EXPECT_EQ(lines[0].damage, 2.5f);
    EXPECT_EQ(lines[1].emitters, std::vector<std::string>{"fire"});
    EXPECT_EQ(lines[1].interval, 0.0f);
}

}  // namespace
