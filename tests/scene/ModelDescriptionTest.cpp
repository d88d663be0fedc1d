/*
 * Parses model description text and checks what ModelDescription keeps: the mesh spec from the
 * first line, sprite, lod and description values, named sections of key/value pairs, and which
 * section a node name maps to.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "scene/ModelDescription.h"

namespace {

// Builds a description from the string's bytes and length.
ModelDescription Parse(const std::string& text) {
    return ModelDescription(text.data(), static_cast<int32_t>(text.size()));
}

TEST(ModelDescription, ReadsTheMeshLineModelKeysAndSections) {
    ModelDescription description = Parse(
        "Mesh = Block.MSH\n"
        "sprite = Glow, 0, 0, 1\n"
        "orphan = 1\n"
        "[Block]\n"
        "TextureFile1 = Block.TGA\n"
        "type = 1\n"
        "type = 5\n"
        "lod = null, 40\n"
        "[other]\n"
        "visible = 0\n"
        "[block]\n"
        "shadow = 0\n"
        "// comment = 1\n"
        "description = first.xml\n"
        "description = second.xml\n");
    // The mesh spec keeps its case while the other keys and values read back lowercased, as Glow
    // and Block.TGA show.
    EXPECT_EQ(description.GetMeshSpec(), "Block.MSH");
    EXPECT_EQ(description.GetSprites(), std::vector<std::string>{"glow, 0, 0, 1"});
    EXPECT_EQ(description.GetLods(), std::vector<std::string>{"null, 40"});
    EXPECT_EQ(description.GetDescription(), "second.xml");
    // [Block] and [block] merge into one section: the later type replaces the earlier one, the
    // comment line is skipped, and lod and description go to their own values instead of the
    // section.
    const ModelDescription::Section& block = description.SectionNamed("block");
    EXPECT_EQ(block, (ModelDescription::Section{{"texturefile1", "block.tga"}, {"type", "5"}, {"shadow", "0"}}));
    // The orphan key comes before any header, so it lands in no section and none is named by the
    // empty string.
    EXPECT_FALSE(description.HasSection(""));
    EXPECT_EQ(description.SectionNamed("other").size(), 1u);
}

TEST(ModelDescription, AFirstLineWithoutValueLeavesNoMeshAndOpensNoSection) {
    // Without a mesh line first, the spec stays empty and the [block] line opens no section.
    ModelDescription description = Parse("[block]\ntype = 1\n");
    EXPECT_EQ(description.GetMeshSpec(), "");
    EXPECT_FALSE(description.HasSection("block"));
}

struct SectionCase {
    const char* name;
    const char* node;
    std::vector<std::string> sections;
    const char* chosen;
};

void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.name; }

class SectionMatchTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionMatchTest, TakesTheFirstSectionThatExists) {
    std::string text = "mesh = m\n";
    // Each section's param is its own name, so the value found shows which section was chosen.
    for (const std::string& section : GetParam().sections) {
        text += "[" + section + "]\nparam = " + section + "\n";
    }
    ModelDescription description = Parse(text);
    const ModelDescription::Section& section = description.SectionFor(GetParam().node);
    const auto param = section.find("param");
    // A missing param means SectionFor returned a section the text never defined.
    EXPECT_EQ(param == section.end() ? std::string("(new)") : param->second, GetParam().chosen);
}

// Lookup tries the full node name, then the name without trailing digits, then without trailing
// digits and underscores, so door_03 tries door_03, door_ and door; door3_ does not end in a
// digit, so its tries are door3_, door3_ again and door, never door3.
INSTANTIATE_TEST_SUITE_P(
    Description, SectionMatchTest,
    ::testing::Values(SectionCase{"FullNameFirst", "door_03", {"door", "door_", "door_03"}, "door_03"},
                      SectionCase{"WithoutDigits", "door_03", {"door", "door_"}, "door_"},
                      SectionCase{"WithoutDigitsAndUnderscores", "door_03", {"door"}, "door"},
                      SectionCase{"UnderscoreAfterDigitIsKept", "door3_", {"door3_", "door"}, "door3_"},
                      SectionCase{"UnderscoreAfterDigitFallsBack", "door3_", {"door3", "door"}, "door"},
                      SectionCase{"WheelNumbers", "wheel_02", {"wheel"}, "wheel"},
                      SectionCase{"NoneMakesAnEmptySection", "lamp", {"door"}, "(new)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
