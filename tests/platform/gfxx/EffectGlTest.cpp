// Effects drawn on the OpenGL device and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EffectFixture.h"
#include "core/Budgets.h"
#include "platform/gfxx/DriverPrograms.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace gfxtest {
namespace {

// One pass whose vertex program places the square with the matrix parameter and whose fragment
// program samples tex0 at the interpolated uv, so both parameters must reach the program by name
// for the colour to show.
const char* const kTextured = R"(
float4x4 g_mWorldViewProjection;
texture tex0;
technique T {
    pass P {
        CullMode = None;
        vertex {
            out vec2 uv;
            void main() {
                gl_Position = g_mWorldViewProjection * vec4(aPosition.xyz, 1.0);
                uv = aTexCoord0;
            }
        }
        fragment {
            in vec2 uv;
            void main() { fragColor = texture(tex0, uv); }
        }
    }
}
)";

// Whether the red, green and blue of an ARGB pixel are near the fractions.
::testing::AssertionResult Near(uint32_t pixel, float r, float g, float b) {
    // Channel i is read from bits 16 − 8i, which gives red, green and blue for i = 0, 1 and 2;
    // alpha is never compared.
    const float wanted[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const int channel = static_cast<int>((pixel >> (16 - 8 * i)) & 0xFF);
        // Each fraction is rounded onto 0 to 255, and a channel may miss by up to 2: for 0.4,
        // lround(102.0) is 102, so 100 to 104 pass.
        if (std::abs(channel - static_cast<int>(std::lround(wanted[i] * 255.0f))) > 2) {
            // The failure names the whole pixel in hex, not which channel missed.
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel;
        }
    }
    return ::testing::AssertionSuccess();
}

// A fragment program that paints one colour parameter.
std::string Painter(const std::string& declaration, const std::string& colour) {
    return declaration + R"(
technique T {
    pass P {
        CullMode = None;
        vertex { void main() { gl_Position = vec4(aPosition.xyz, 1.0); } }
        fragment { void main() { fragColor = )" +
           colour + R"(; } }
    }
}
)";
}

class EffectGlTest : public EffectFixture {
protected:
    void SetUp() override {
        Open(false);
        // Opaque black at depth 1 is what every untouched pixel reads as below, and depth 1 lets
        // squares at z 0.5 pass a depth test.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }

    // Device world = the right half; one white directional light of half
    // strength straight onto the square, material of that diffuse colour.
    void LightFacingTheQuad(const D3DCOLORVALUE& diffuse) {
        // RightHalf halves x and then moves it by 0.5, so clip x from −1 to 1 becomes 0 to 1: on
        // the 64-pixel target, column 31 stays black and columns 32 to 63 are drawn.
        const D3DMATRIX world = ToDevice(RightHalf());
        device_->SetTransform(D3DTS_WORLD, &world);
        D3DMATERIAL9 material{};
        material.Diffuse = diffuse;
        device_->SetMaterial(&material);
        // The material's diffuse colour, not the white vertex colour, feeds the lighting. Ambient
        // 0 leaves only the directional term, so 0.8 × 0.5 gives the 0.4 red expected below.
        device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        device_->SetRenderState(D3DRS_AMBIENT, 0);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f};
        light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        device_->SetLight(0, &light);
        device_->LightEnable(0, TRUE);
    }

    // A one-level texture filled with one colour.
    TargetTexture Filled(D3DCOLOR color) {
        TargetTexture target = MakeTarget(8, 8);
        // The current render target is kept and set back afterward, so only the texture is cleared
        // and later draws go to the screen again.
        Owned<Surface> back = Take(&Device::GetRenderTarget, 0u);
        device_->SetRenderTarget(0, target.surface.get());
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
        device_->SetRenderTarget(0, back.get());
        return target;
    }
};

// The texture is one colour, so every sampled texel reproduces it exactly, and the edge at column
// 32 shows that the matrix took effect.
TEST_F(EffectGlTest, ProgramDrawsWithTheMatrixAndTextureSetByName) {
    Owned<Effect> effect = Make(kTextured);
    ASSERT_NE(effect, nullptr) << errors_;
    const TargetTexture texture = Filled(0xFF20C040);
    const D3DXMATRIX matrix = RightHalf();
    ASSERT_EQ(effect->SetMatrix("g_mWorldViewProjection", &matrix), S_OK);
    ASSERT_EQ(effect->SetTexture("tex0", texture.texture.get()), S_OK);

    DrawPasses(*effect, kMeshFvf, UnitSquare(0xFFFFFFFF));
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 31, 10), 0xFF000000u);
    EXPECT_EQ(At(pixels, 32, 10), 0xFF20C040u);
    EXPECT_EQ(At(pixels, 63, 63), 0xFF20C040u);
}

TEST_F(EffectGlTest, PassWithoutProgramsUsesTheDeviceTransformsAndLights) {
    // With no programs the pass falls to the fixed stage, which lights with the device's world,
    // material and light; the expected colour is 0.8, 0.6 and 0.4 halved by the light.
    Owned<Effect> effect = Make("technique T { pass P { Lighting = true; CullMode = None; } }");
    ASSERT_NE(effect, nullptr) << errors_;
    LightFacingTheQuad(D3DCOLORVALUE{0.8f, 0.6f, 0.4f, 1.0f});
    DrawPasses(*effect, kMeshFvf, UnitSquare(0xFFFFFFFF));
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 31, 10), 0xFF000000u);
    EXPECT_TRUE(Near(At(pixels, 40, 10), 0.4f, 0.3f, 0.2f));
}

TEST_F(EffectGlTest, StatesOfAPassAreRestoredAtEnd) {
    // Technique U has no programs and only sets blending and depth. Two additive draws of 0x40 on
    // black add up to 0x80 per channel, with alpha saturating at 0xFF.
    Owned<Effect> effect =
        Make(Painter("", "vec4(0.25)") +
             "technique U { pass { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZEnable = false; } }");
    ASSERT_NE(effect, nullptr) << errors_;
    // These are the device values End must put back, since the pass changes blending and depth
    // testing.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    ASSERT_EQ(effect->SetTechnique("U"), S_OK);
    DrawPasses(*effect, kScreenFvf, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFF404040));
    // ZEnable false in the pass stops the depth test from dropping this second square at the same
    // depth. It writes no depth either, so the buffer is still at 1 for the last draw.
    DrawPasses(*effect, kScreenFvf, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFF404040));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFF808080u) << "the pass blends additively";

    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    device_->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    FlatStates(*device_);
    // Drawn without the effect after End, 0x40 replaces the 0x80 only if blending is off again.
    DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFF404040));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFF404040u) << "no blending after End";
}

// All three effects come from one text whose shared parameter defaults to blue. Only the two
// effects made in the pool see a value set through either of them.
TEST_F(EffectGlTest, EffectsOfOnePoolShareAParameter) {
    EffectPool* made = nullptr;
    ASSERT_EQ(plat::gfxx::D3DXCreateEffectPool(&made), S_OK);
    Owned<EffectPool> pool(made);
    const std::string text = Painter("shared float4 g_vColor = { 0, 0, 1, 1 };", "g_vColor");
    Owned<Effect> writer = Make(text, pool.get());
    Owned<Effect> reader = Make(text, pool.get());
    Owned<Effect> alone = Make(text);
    ASSERT_TRUE(writer && reader && alone) << errors_;

    const D3DXVECTOR4 red(1, 0, 0, 1);
    // The value is set on the writer and drawn through the reader, so the red comes through the
    // pool, while the effect made alone keeps its own blue default.
    ASSERT_EQ(writer->SetVector("g_vColor", &red), S_OK);
    DrawPasses(*reader, kMeshFvf, UnitSquare(0xFFFFFFFF));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFFFF0000u);
    DrawPasses(*alone, kMeshFvf, UnitSquare(0xFFFFFFFF));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFF0000FFu);
}

TEST_F(EffectGlTest, ATechniqueThatDoesNotCompileFallsToTheNext) {
    LogCapture log;
    const std::string text = R"(
technique Broken {
    pass {
        vertex { void main() { gl_Position = nonsense; } }
        fragment { void main() { fragColor = vec4(1.0); } }
    }
}
)" + Painter("", "vec4(0.0, 1.0, 0.0, 1.0)");
    Owned<Effect> effect = Make(text);
    ASSERT_NE(effect, nullptr) << errors_;
    D3DXHANDLE first = nullptr;
    // A search from a null handle starts at the first technique, skips Broken and yields T, the
    // technique Painter declares.
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &first), S_OK);
    EXPECT_STREQ(first, "T");
    // The broken technique stays in the effect, so the effect is still made, but validating that
    // technique fails.
    EXPECT_EQ(effect->ValidateTechnique("Broken"), E_FAIL);
    EXPECT_TRUE(log.Contains("test.fx(4)")) << "the log names the broken line";
    ASSERT_EQ(effect->SetTechnique(first), S_OK);
    DrawPasses(*effect, kMeshFvf, UnitSquare(0xFFFFFFFF));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFF00FF00u);
}

// The parameter changes between BeginPass and the draw. The first draw still shows the default
// blue, and only after CommitChanges does the red reach the program.
TEST_F(EffectGlTest, ParameterSetInsideAPassReachesTheProgramAtCommit) {
    Owned<Effect> effect = Make(Painter("float4 g_vColor = { 0, 0, 1, 1 };", "g_vColor"));
    ASSERT_NE(effect, nullptr) << errors_;
    const D3DXVECTOR4 red(1, 0, 0, 1);
    const std::vector<MeshVertex> square = UnitSquare(0xFFFFFFFF);
    device_->SetFVF(kMeshFvf);
    // Return values go unchecked here; the pixels carry the test.
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    effect->SetVector("g_vColor", &red);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square.data(), sizeof(MeshVertex));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFF0000FFu);
    effect->CommitChanges();
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square.data(), sizeof(MeshVertex));
    EXPECT_EQ(At(Pixels(), 5, 5), 0xFFFF0000u);
    effect->EndPass();
    effect->End();
}

TEST_F(EffectGlTest, ProgramsFogLikeTheFixedFunctionStageAndFollowTheFogSwitch) {
    // The same red square, through a program that asks for the device's fog
    // and through a pass without programs, at view depth 0.5.
    Owned<Effect> programmed = Make(R"(
technique T {
    pass P {
        CullMode = None;
        vertex {
            out float fog;
            void main() {
                vec4 viewPosition = fx_View * (fx_World * vec4(aPosition.xyz, 1.0));
                gl_Position = fx_Projection * viewPosition;
                fog = fx_FogFactor(viewPosition.xyz);
            }
        }
        fragment {
            in float fog;
            void main() { fragColor = vec4(fx_Fogged(vec3(1.0, 0.0, 0.0), fog), 1.0); }
        }
    }
}
)");
    ASSERT_NE(programmed, nullptr) << errors_;
    Owned<Effect> fixed = Make("technique T { pass P { Lighting = false; CullMode = None; } }");
    ASSERT_NE(fixed, nullptr) << errors_;
    struct Case {
        const char* what;
        BOOL enable;
        float start;
        float end;
        float red;
    };
    // Linear fog at depth d is (end − d)/(end − start), clamped to 0..1, and it mixes the red
    // toward the blue fog colour. Start 0 and end 1 give 0.5 red. Start 1 and end 2 give 1.5,
    // which is clamped to 1. With fog switched off the square stays full red.
    const Case cases[] = {
        {"halfway between start and end", TRUE, 0.0f, 1.0f, 0.5f},
        {"nearer than the start", TRUE, 1.0f, 2.0f, 1.0f},
        {"fog switched off", FALSE, 0.0f, 1.0f, 1.0f},
    };
    // The fog mode and colour hold for every case, so they are set once before the loop.
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_->SetRenderState(D3DRS_FOGENABLE, c.enable);
        // Float render states travel as the bit pattern of the float inside a DWORD.
        device_->SetRenderState(D3DRS_FOGSTART, FloatToDword(c.start));
        device_->SetRenderState(D3DRS_FOGEND, FloatToDword(c.end));
        // Both effects draw each case against the same expectation, so the program's fog must
        // match the fixed stage, and both must obey FOGENABLE.
        for (Effect* effect : {programmed.get(), fixed.get()}) {
            DrawPasses(*effect, kMeshFvf, UnitSquare(0xFFFF0000));
            EXPECT_TRUE(Near(At(Pixels(), 20, 20), c.red, 0.0f, 1.0f - c.red));
        }
    }
}

// Each broken text must give a null effect, E_FAIL in status_ and the expected message in errors_.
TEST_F(EffectGlTest, BrokenFilesFailCleanlyNamingTheLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty file", "", "test.fx(1): the file declares no technique"},
        {"unknown state", "technique T {\n pass {\n Zenabled = true;\n }\n}\n", "test.fx(3): unknown state"},
        {"missing brace", "technique T {\n pass {\n ZEnable = true;\n }\n", "test.fx(5): expected 'pass' or '}'"},
        {"undeclared parameter in a program", Painter("float4 g_vColor;", "\n\n\ng_vColour"), "test.fx(9)"},
        {"shared parameter of another type", "float g_v;\ntechnique T { pass { } }\n", nullptr},
    };
    EffectPool* made = nullptr;
    plat::gfxx::D3DXCreateEffectPool(&made);
    Owned<EffectPool> pool(made);
    // Seeds the pool with the float4 g_v that the last case must conflict with.
    ASSERT_NE(Make("shared float4 g_v;\ntechnique T { pass { } }\n", pool.get()), nullptr);
    for (const Case& c : cases) {
        const bool pooled = c.error == nullptr;
        Owned<Effect> effect = Make(pooled ? "shared " + c.text : c.text, pooled ? pool.get() : nullptr);
        EXPECT_EQ(effect, nullptr) << c.what;
        EXPECT_EQ(status_, E_FAIL) << c.what;
        const std::string expected = pooled ? "test.fx(1): shared parameter 'g_v' has another type" : c.error;
        EXPECT_NE(errors_.find(expected), std::string::npos) << c.what << ": " << errors_;
    }
}

// A fragment program of one statement: the colour and what follows it.
std::string PainterOf(const std::string& statement) {
    // The declared float a gives the statements something to name.
    return Painter("float a;", statement);
}

std::string Joined(const std::string& first, const std::string& then, int times) {
    // first appears once and then is followed by times − 1 copies of then: Joined("a", "+a", 3) is
    // "a+a+a", and times of 1 or less gives first alone.
    std::string text = first;
    for (int i = 1; i < times; ++i) {
        text += then;
    }
    return text;
}

// Brackets(2) is "((a))": depth opening brackets, a, then depth closing brackets.
std::string Brackets(int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); }

struct BoundsCase {
    const char* name;
    std::string text;
    const char* why;
};

void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.name; }

// Each case runs on a fresh device, set up as in EffectGlTest.
class ProgramBoundsGlTest : public EffectGlTest, public ::testing::WithParamInterface<BoundsCase> {};

// A program that would drive the compiler's recursion deep is refused by
// the effect's file and line before the driver sees it: the driver itself
// would take its stack and end the process.
TEST_P(ProgramBoundsGlTest, IsRefusedByNameBeforeTheDriverSeesIt) {
    // An unchanged count of live driver programs shows that a refused load left no program behind.
    const uint32_t alive = plat::gfxx::DriverPrograms::Alive();
    EXPECT_EQ(Make(GetParam().text), nullptr);
    EXPECT_EQ(status_, E_FAIL);
    EXPECT_NE(errors_.find("test.fx("), std::string::npos) << errors_;
    EXPECT_NE(errors_.find(std::string("the fragment program is refused before the driver sees it: ") + GetParam().why),
              std::string::npos)
        << errors_;
    EXPECT_EQ(plat::gfxx::DriverPrograms::Alive(), alive);
}

// OneBracketTooDeep and the case two levels shallower in AProgramAtTheBoundsCompiles fence the
// nesting limit. The directive case is refused even though the macro is never used. The statement
// case puts kMostProgramStatements copies of "a;" after the first statement.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramBoundsGlTest,
    ::testing::Values(
        BoundsCase{"TwentyThousandTerms", PainterOf("vec4(" + Joined("a", "+a", 20000) + ")"),
                   "a statement holds more than 1024 tokens"},
        BoundsCase{"TwentyThousandBrackets", PainterOf("vec4(" + Brackets(20000) + ")"),
                   "its brackets nest deeper than 64 levels"},
        BoundsCase{"OneBracketTooDeep", PainterOf("vec4" + Brackets(kMostNestingLevels)),
                   "its brackets nest deeper than 64 levels"},
        BoundsCase{"MacrosThatExpand", PainterOf("vec4(a)\n#define B a+a\n"),
                   "a program may hold no preprocessor directive"},
        BoundsCase{"TooManyStatements", PainterOf("vec4(a);" + Joined("a;", "a;", kMostProgramStatements)),
                   "it holds more than 4096 statements"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the bounds a program compiles and draws.
TEST_F(EffectGlTest, AProgramAtTheBoundsCompiles) {
    // n terms make a sum of 2n − 1 tokens, since a and + alternate.
    const std::string terms = Joined("a", "+a", (kMostProgramStatementTokens - 4) / 2);
    // The deep brackets sit in a comment after the effect, outside any program, and must not count
    // toward nesting.
    Owned<Effect> effect = Make(PainterOf("vec4(" + terms + ")") + "\n// " + Brackets(kMostNestingLevels + 10));
    ASSERT_NE(effect, nullptr) << errors_;
    // Two levels fewer than in OneBracketTooDeep still compile.
    EXPECT_NE(Make(PainterOf("vec4" + Brackets(kMostNestingLevels - 2))), nullptr) << errors_;
}

// Programs handed to the driver count against one ceiling while their
// effect lives, whichever load made it.
TEST_F(EffectGlTest, ProgramsAliveCountUntilTheirEffectIsFreed) {
    // Each pass holding a vertex and a fragment program adds one to the count, so the two passes
    // add two, and freeing the effect takes both back.
    const uint32_t alive = plat::gfxx::DriverPrograms::Alive();
    const std::string pass =
        "pass { vertex { void main() { gl_Position = vec4(a); } } fragment { void main() { fragColor = vec4(a); } } }\n";
    const std::string twoPasses = "float a;\ntechnique T {\n" + pass + pass + "}\n";
    Owned<Effect> effect = Make(twoPasses);
    ASSERT_NE(effect, nullptr) << errors_;
    EXPECT_EQ(plat::gfxx::DriverPrograms::Alive(), alive + 2);
    effect.reset();
    EXPECT_EQ(plat::gfxx::DriverPrograms::Alive(), alive);

    // With room for one program less than its passes take, it is refused
    // whole.
    const uint32_t filler = kMostLiveDriverPrograms - alive - 1;
    // Taking kMostLiveDriverPrograms − alive − 1 leaves one free slot for the two the effect
    // needs.
    ASSERT_TRUE(plat::gfxx::DriverPrograms::Take(filler));
    EXPECT_EQ(Make(twoPasses), nullptr);
    // The taken slots go back before the message is checked, so the count matches again at the
    // end.
    plat::gfxx::DriverPrograms::Give(filler);
    EXPECT_NE(errors_.find("test.fx: its 2 programs would pass the 1024 the driver may hold at once"),
              std::string::npos)
        << errors_;
    EXPECT_EQ(plat::gfxx::DriverPrograms::Alive(), alive);
}

std::string ReadDataEffect(const std::string& name) {
    // The file is read whole in binary mode. A file that cannot be opened gives empty text, which
    // Make refuses.
    std::ifstream file(SourceDir() + "/data/effects/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every effect the game ships compiles within the program bounds.
TEST_F(EffectGlTest, TheGameEffectsAllCompile) {
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(SourceDir() + "/data/effects")) {
        const std::string name = entry.path().filename().string();
        // Each entry in data/effects is read by name and must yield an effect; the message names
        // the file and its errors.
        EXPECT_NE(Make(ReadDataEffect(name)), nullptr) << name << ": " << errors_;
    }
}

TEST_F(EffectGlTest, TheEngineEffectsCompileAndErrorIsLoud) {
    for (const char* name : {"error.fx", "simple.fx"}) {
        Owned<Effect> effect = Make(ReadDataEffect(name));
        ASSERT_NE(effect, nullptr) << name << ": " << errors_;
        D3DXHANDLE technique = nullptr;
        // Both files must hold a usable technique and a tex0 parameter.
        EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &technique), S_OK) << name;
        EXPECT_NE(effect->GetParameterByName(nullptr, "tex0"), nullptr) << name;
    }
    // simple.fx: the texture times the lit colour, at the device's world.
    LightFacingTheQuad(D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
    Owned<Effect> simple = Make(ReadDataEffect("simple.fx"));
    // Texture channels 0x80, 0xC0 and 0xFF, times the 0.5 light on a white material, give about
    // 0.25, 0.375 and 0.5.
    const TargetTexture texture = Filled(0xFF80C0FF);
    simple->SetTexture("tex0", texture.texture.get());
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawPasses(*simple, kMeshFvf, UnitSquare(0xFFFFFFFF));
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 31, 10), 0xFF000000u);
    EXPECT_TRUE(Near(At(pixels, 40, 10), 0.25f, 0.375f, 0.5f));

    Owned<Effect> error = Make(ReadDataEffect("error.fx"));
    DrawPasses(*error, kMeshFvf, UnitSquare(0xFFFFFFFF));
    pixels = Pixels();
    // error.fx paints magenta at a pixel inside the right half.
    EXPECT_EQ(At(pixels, 40, 10), 0xFFFF00FFu);
}

}  // namespace
}  // namespace gfxtest
