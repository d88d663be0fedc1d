/*
 * Covers two things. The first is XmlNestingBound, a scan of raw text for a bound on element
 * depth, which is compared against how deep the TinyXML parser actually nests elements on texts
 * that hide tags in values, comments, CDATA, declarations and encoded bytes. The second is model
 * loading through ModelFixture's library. A description too large or too deep is dropped: the
 * model loads with an empty description, and the log names the file and the reason. A description
 * exactly at the budget of kMostNestingLevels loads in full.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include <tinyxml.h>

#include "scene/DescriptionDocument.h"
#include "core/Budgets.h"
#include "scene/ModelFixture.h"
#include "scene/XmlNesting.h"
#include "support/LogCapture.h"

namespace {

using scene_test::PlainTriangle;

// Writes depth opens followed by depth closes. With an empty close, as in Nested("<a>", "", 3) =
// "<a><a><a>", the opens are left unclosed.
std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// How deep the elements the parser made nest: it keeps every element it
// entered, also when it stops at an error.
int32_t ParsedNesting(const TiXmlNode& parent) {
    // Only element nodes add a level, so text, comments and declarations count for nothing. A
    // parent with no element children gives 0.
    int32_t deepest = 0;
    for (const TiXmlNode* node = parent.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->ToElement() != nullptr) {
            deepest = std::max(deepest, 1 + ParsedNesting(*node));
        }
    }
    return deepest;
}

struct NestingCase {
    const char* name;
    // A std::string, so a case built with an explicit length can keep an embedded zero byte.
    std::string text;
    // The bound the scan gives.
    int32_t bound;
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

class XmlNestingTest : public ::testing::TestWithParam<NestingCase> {};

// The scan is never below what the parser enters, whatever hides a "<" or
// a ">" from it, and is exact on plain text.
TEST_P(XmlNestingTest, BoundsWhatTheParserEnters) {
    const NestingCase& c = GetParam();
    const int32_t bound = XmlNestingBound(c.text);
    EXPECT_EQ(bound, c.bound);
    TiXmlDocument document;
    const std::string padded = c.text + std::string(4, '\0');
    // Parse errors are not checked, because a partly built tree still shows how deep the parser
    // went.
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    // Greater-or-equal rather than equal, because the scan may count more than the parser enters.
    EXPECT_GE(bound, ParsedNesting(document));
}

// Plain texts are exact: under a, the three b siblings give 2. In
// "EndTagsInsideValuesCloseNothing", the quoted end tags close nothing, so a, b and c give 3. The
// string built with length 10 keeps the zero byte, and the scan stops there at depth 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlNestingTest,
    ::testing::Values(
        NestingCase{"Empty", "", 0},
        NestingCase{"ACarDescription",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<physics debug=\"false\">\n  <geometry>\n"
                    "    <wheels count=\"4\" x='0.25'/>\n  </geometry>\n</physics>\n<camera distance=\"8\"/>\n",
                    3},
        NestingCase{"SiblingsAddNoDepth", "<a><b/><b></b><b>text</b></a>", 2},
        NestingCase{"EndTagsInsideValuesCloseNothing", "<a x=\"</a></a>\"><b y='</b>'><c z=></c></b></a>", 3},
        NestingCase{"TagsInsideCommentsAndDataOpenNothing", "<a><!-- <b><b> --><![CDATA[<c><c>]]><d/></a>", 2},
        NestingCase{"ADeclarationEndsAtItsFirstBareClose", "<?xml foo='>'<a><a>?>", 2},
        NestingCase{"ADeclarationValueHidesItsClose", "<?xml version='>'<a><a>?>", 1},
        NestingCase{"UnknownNodesEndAtTheirFirstClose", "<!DOCTYPE a [<!ENTITY x '>'<a><a>]>", 2},
        NestingCase{"TextAtTheTopIsSkipped", "x <a><b></b></a>", 2},
        NestingCase{"EncodedTextCountsEveryOpenAfterIt", "<a>\xC3\xA9</a><b><c/></b>", 4},
        NestingCase{"ACharacterReferenceCountsEveryOpenAfterIt", "<a>&#x3c;</a><b/><c/>", 4},
        NestingCase{"AByteOrderMarkIsSkipped", "\xEF\xBB\xBF<a><b></b></a>", 2},
        NestingCase{"AZeroByteEndsTheText", std::string("<a>\0<b><c>", 10), 1},
        NestingCase{"ThreeHundredDeep", Nested("<a>", "</a>", 300), 300}),
    [](const auto& info) { return std::string(info.param.name); });

class DescriptionLoadTest : public scene_test::ModelFixture {};

struct RefusalCase {
    const char* name;
    std::string text;
    const char* logged;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// Joins the model fixture with gtest's parameter access, so each refusal case gets a fresh library
// and working folder.
class DescriptionRefusalTest : public DescriptionLoadTest, public ::testing::WithParamInterface<RefusalCase> {};

// A model naming a description too large or too deep for one loads without
// it, and the log names the file.
TEST_P(DescriptionRefusalTest, TheModelLoadsWithoutIt) {
    WriteBytes("data/descriptions/deep.xml", Bytes(GetParam().text));
    WritePlainModel("box.rdf", {PlainTriangle("box")}, "description = deep.xml\n");
    LogCapture log;
    // The model must still load; only its description is dropped.
    const CPRefPtr<CPGameObject> box = library.LoadModel("box.rdf", 0);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetDescription().FirstChild(), nullptr);
    // The log names the path with backslash separators.
    EXPECT_TRUE(log.Contains("data\\descriptions\\deep.xml"));
    EXPECT_TRUE(log.Contains(GetParam().logged));
}

// The fifty thousand unclosed opens are refused as too large and the twenty thousand as too deep.
// A depth-300 tail after encoded bytes is still caught. The last message fixes the budget
// kMostNestingLevels at 64.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, DescriptionRefusalTest,
    ::testing::Values(RefusalCase{"FiftyThousandDeep", Nested("<a>", "", 50000), "larger than"},
                      RefusalCase{"TwentyThousandDeep", Nested("<a>", "", 20000), "deeper than"},
                      RefusalCase{"ADeepTailAfterEncodedText", "<a>\xC3\xA9</a>" + Nested("<b>", "</b>", 300),
                                  "deeper than"},
                      RefusalCase{"OneLevelTooDeep", Nested("<a>", "</a>", kMostNestingLevels + 1),
                                  "its elements deeper than 64 levels; it is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescriptionLoadTest, ADescriptionAsDeepAsOneCanBeLoads) {
    // Line breaks and attributes between the tags add no depth; only the elements count.
    WriteBytes("data/descriptions/deep.xml",
               Bytes("\r\n" + Nested("<a x='1'>\r\n", "</a>\r\n", kMostNestingLevels)));
    WritePlainModel("box.rdf", {PlainTriangle("box")}, "description = deep.xml\n");
    const CPRefPtr<CPGameObject> box = library.LoadModel("box.rdf", 0);
    ASSERT_TRUE(box);
    // A description exactly at the budget is kept whole, every level of it.
    EXPECT_EQ(ParsedNesting(box->GetDescription()), kMostNestingLevels);
}

}  // namespace
