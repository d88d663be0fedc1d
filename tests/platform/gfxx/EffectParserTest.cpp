/*
 * Checks EffectParser, which turns effect text named test.fx into an EffectFile of parameters and
 * of techniques with their passes. ParseText makes one parser per text, runs Parse and copies
 * Error() out whether or not parsing succeeded. One test reads a file that uses every kind of
 * declaration and checks each field, including the lines where parameters and program blocks
 * start. The other test feeds broken texts and compares the whole message, which names the file
 * and the line.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfxx/EffectParser.h"

namespace plat::gfxx {
namespace {

using namespace plat::gfx;

bool ParseText(const std::string& text, EffectFile* file, std::string* error) {
    EffectParser parser(text, "test.fx");
    // Error() is read even on success, so a failed ASSERT can print it.
    const bool ok = parser.Parse(file);
    *error = parser.Error();
    return ok;
}

TEST(EffectParserTest, ReadsParametersTechniquesPassesAndPrograms) {
    const std::string text = R"(// comment
shared float4x4 g_mWorld;
float4 g_vLight = { 1, -0.5, 2e1, 0x10 };
int Forward = 1;
bool Enabled = true;
float time = .25f;
texture tex0;
/* a technique
   in a comment */
technique First {
    pass P0 {
        zenable = FALSE;
        CullMode = none;
        FogEnd = 270.5;
        Ambient = 0xFF102030;
        Sampler[1].AddressU = Clamp;
        Stage[0].ColorOp = SelectArg2;
        Texture[2] = tex0;
    }
    pass {
        vertex
        {
            void main() { if (true) { gl_Position = vec4(0.0); } }  // }
        }
        fragment { void main() { fragColor = vec4(1.0); } }
    }
}
technique Second { pass P0 { } }
)";
    EffectFile file;
    std::string error;
    ASSERT_TRUE(ParseText(text, &file, &error)) << error;

    // There are six parameters: the texture counts as one, and the comments add none.
    ASSERT_EQ(file.parameters.size(), 6u);
    EXPECT_TRUE(file.parameters[0].shared);
    EXPECT_EQ(file.parameters[0].type, EffectValueType::Float4x4);
    EXPECT_TRUE(file.parameters[0].value.empty());
    // 2e1 and 0x10 read as 20 and 16, so exponents and hex are accepted in values.
    EXPECT_EQ(file.parameters[1].value, (std::vector<float>{1.0f, -0.5f, 20.0f, 16.0f}));
    EXPECT_EQ(file.parameters[1].line, 3);
    // Index 3 is the bool Enabled, whose true becomes 1.0; index 4 is time, where .25f reads as
    // 0.25.
    EXPECT_EQ(file.parameters[3].value, std::vector<float>{1.0f});
    EXPECT_EQ(file.parameters[4].value, std::vector<float>{0.25f});
    EXPECT_EQ(file.parameters[5].type, EffectValueType::Texture);

    ASSERT_EQ(file.techniques.size(), 2u);
    EXPECT_EQ(file.techniques[1].name, "Second");
    const EffectTechniqueDecl& first = file.techniques[0];
    ASSERT_EQ(first.passes.size(), 2u);
    const EffectPassDecl& fixed = first.passes[0];
    EXPECT_FALSE(fixed.HasPrograms());
    // The six states come in written order. FogEnd is stored as its float's bits, and Texture[2]
    // goes to textures rather than states.
    const std::vector<EffectStateAssignment> expected = {
        {EffectStateKind::Render, 0, D3DRS_ZENABLE, 0},
        {EffectStateKind::Render, 0, D3DRS_CULLMODE, D3DCULL_NONE},
        {EffectStateKind::Render, 0, D3DRS_FOGEND, FloatToDword(270.5f)},
        {EffectStateKind::Render, 0, D3DRS_AMBIENT, 0xFF102030u},
        {EffectStateKind::Sampler, 1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
        {EffectStateKind::Stage, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2},
    };
    ASSERT_EQ(fixed.states.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fixed.states[i].kind, expected[i].kind) << i;
        EXPECT_EQ(fixed.states[i].index, expected[i].index) << i;
        EXPECT_EQ(fixed.states[i].state, expected[i].state) << i;
        EXPECT_EQ(fixed.states[i].value, expected[i].value) << i;
    }
    ASSERT_EQ(fixed.textures.size(), 1u);
    EXPECT_EQ(fixed.textures[0].stage, 2u);
    EXPECT_EQ(fixed.textures[0].parameter, "tex0");

    const EffectPassDecl& glsl = first.passes[1];
    ASSERT_TRUE(glsl.HasPrograms());
    EXPECT_EQ(glsl.vertex.line, 22);
    // The brace inside the // comment did not end the block, and the text keeps it.
    EXPECT_NE(glsl.vertex.text.find("gl_Position = vec4(0.0); } }  // }"), std::string::npos);
    EXPECT_EQ(glsl.fragment.line, 25);
    EXPECT_NE(glsl.fragment.text.find("fragColor"), std::string::npos);
}

TEST(EffectParserTest, BrokenFilesFailNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "test.fx(1): the file declares no technique"},
        {"// only a comment\nfloat x;\n", "test.fx(3): the file declares no technique"},
        {"technique T {\n pass P {\n ZEnabel = true;\n }\n}\n", "test.fx(3): unknown state 'ZEnabel'"},
        {"technique T {\n pass P {\n ZEnable = maybe;\n }\n}\n", "test.fx(3): 'maybe' is not a value of state 'ZEnable'"},
        {"technique T {\n pass P {\n CullMode = Clamp;\n }\n}\n", "test.fx(3): 'Clamp' is not a value of state 'CullMode'"},
        {"technique T {\n pass P {\n Sampler[8].AddressU = Wrap;\n }\n}\n",
         "test.fx(3): '8' is not a stage number from 0 to 7"},
        {"technique T {\n pass P {\n Stage[0].AddressU = Wrap;\n }\n}\n", "test.fx(3): unknown state 'AddressU'"},
        {"technique T {\n pass P {\n ZEnable = true\n }\n}\n", "test.fx(4): expected ';' but found '}'"},
        {"technique T {\n pass P {\n ZEnable = true;\n }\n", "test.fx(5): expected 'pass' or '}' in technique 'T' "
                                                             "but found the end of the file"},
        {"technique T {\n pass P \n ZEnable = true;\n }\n}\n", "test.fx(3): expected '{' but found 'ZEnable'"},
        {"float4 v = { 1, 2 };\ntechnique T { pass { } }\n", "test.fx(1): 'v' takes 4 numbers, not 2"},
        {"float x = 1;\nint x;\ntechnique T { pass { } }\n", "test.fx(2): parameter 'x' is declared twice"},
        {"texture t = 1;\ntechnique T { pass { } }\n", "test.fx(1): texture 't' takes no value"},
        {"vec4 v;\n", "test.fx(1): expected a parameter type or 'technique' but found 'vec4'"},
        {"float f;\ntechnique T { pass {\n Texture[0] = f;\n } }\n", "test.fx(3): 'f' is not a declared texture parameter"},
        {"technique T { pass {\n Texture[0] = tex0;\n } }\n", "test.fx(2): 'tex0' is not a declared texture parameter"},
        {"technique T {\n pass {\n vertex { void main() {} }\n }\n}\n",
         "test.fx(2): a pass needs both a vertex and a fragment program, or neither"},
        {"technique T {\n pass {\n vertex { void main() {\n",
         "test.fx(3): the vertex program has no '{' or no closing '}'"},
        {"technique T {\n pass {\n vertex { }\n fragment { void main() {} }\n }\n}\n",
         "test.fx(3): the vertex program is empty"},
        {"technique T { pass {\n ZEnable = true; @\n } }\n", "test.fx(2): expected a state, 'vertex', 'fragment' or '}'"},
    };
    // Every case starts from an empty EffectFile, and the whole message must match.
    for (const Case& c : cases) {
        EffectFile file;
        std::string error;
        EXPECT_FALSE(ParseText(c.text, &file, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace plat::gfxx
