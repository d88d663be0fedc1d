/*
 * Tests lens flares, which read one tab-separated line per element, scale each element's cells by
 * the screen size and make one window for each element in the flare's quad batch. Update places
 * each element along the line from the source through the screen centre and fades the alpha of all
 * elements with the time since the last Update. The fixture fixes the screen at 1024 x 768 and
 * installs a test clock, and Load writes the flare file, then loads it. The tests also check
 * missing and empty files, and refusals at each allocation and at the live-memory ceiling.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Render/MaterialsFixture.h"
#include "core/Settings.h"
#include "interface/FlareFile.h"
#include "interface/PLensFlare.h"
#include "platform/Clock.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"
#include "support/SourcePaths.h"

namespace {

// Flares on a 1024 x 768 screen read "data/interface/flare.int", with a
// clock the test moves and the material manager over a recording device.
class LensFlareTest : public rendertest::MaterialsFixture {
protected:
    void SetUp() override {
        OpenMaterials(true);
        WriteBytes("data/effects/lensflare.fx", ReadBytes(SourceDir() + "/data/effects/lensflare.fx"));
        g_Settings.screenWidth = 1024;
        g_Settings.screenHeight = 768;
        // Fading is driven by this clock, so the tests move the time themselves instead of
        // waiting.
        plat::win::SetClock(&clock_);
    }
    void TearDown() override {
        // The clock is removed before it is destroyed, and the flare is released before the
        // materials fixture tears down.
        plat::win::SetClock(nullptr);
        flare_ = nullptr;
        ResetSettings();
        MaterialsFixture::TearDown();
    }

    CPLensFlare& Load(const std::string& text) {
        WriteBytes("data/interface/flare.int", Bytes(text));
        flare_ = new CPLensFlare;
        // With 198 passed here, the material reports layer 398.
        flare_->Load("flare", 198);
        return *flare_;
    }

    // The window's centre on the screen.
    static std::pair<float, float> Centre(const CPLensFlare& flare, size_t i) {
        const FlareElement& element = flare.GetFlares()[i];
        const CPWindow& window = *flare.GetElements()[i];
        // An element's centre is its window corner plus half its cell size.
        return {window.GetX() + static_cast<float>(element.HalfWidth),
                window.GetY() + static_cast<float>(element.HalfHeight)};
    }

    plat::win::TestClock clock_;
    CPRefPtr<CPLensFlare> flare_;
};

struct LineCase {
    const char* name;
    const char* line;
    FlareElement expected;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class FlareLineTest : public ::testing::TestWithParam<LineCase> {};

// Cells scale by 2.4 / 1024 across and 2.4 / 768 down at 1024 x 768.
TEST_P(FlareLineTest, ReadsTheNineFields) {
    const std::string text = GetParam().line;
    const std::vector<FlareElement> read =
        ReadFlareFile(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), 1024, 768);
    ASSERT_EQ(read.size(), 1u);
    const FlareElement& got = read[0];
    const FlareElement& want = GetParam().expected;
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Offset, want.Offset);
    EXPECT_FLOAT_EQ(got.ScaleX, want.ScaleX);
    EXPECT_FLOAT_EQ(got.ScaleY, want.ScaleY);
    EXPECT_EQ(got.Colour, want.Colour);
    EXPECT_EQ((std::vector<int32_t>{got.Width, got.Height, got.U, got.V}),
              (std::vector<int32_t>{want.Width, want.Height, want.U, want.V}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FlareLineTest,
    ::testing::Values(
        LineCase{"AllNineFields", "flare.tga\t25\t1.5\t0.5\t4294967295\t100\t100\t200\t300",
                 {"flare.tga", 25, 1.5f, 0.5f, 0xFFFFFFFFu, 240, 240, 0, 0, 480, 720}},
        LineCase{"ColourAboveTwoToThe31", "a\t0\t1\t1\t2164260863", {"a", 0, 1, 1, 0x80FFFFFFu}},
        LineCase{"NegativeColourWrapsRound", "a\t0\t1\t1\t-1", {"a", 0, 1, 1, 0xFFFFFFFFu}},
        LineCase{"MissingFieldsReadAsNothing", "b\t-50", {"b", -50, 0, 0, 0}},
        LineCase{"QuotesArePlain", "\"c d\"\t100", {"\"c d\"", 100, 0, 0, 0}},
        LineCase{"HugeCellSaturates", "e\t0\t1\t1\t0\t2000000000", {"e", 0, 1, 1, 0, INT32_MAX}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(LensFlareTest, LoadMakesOneWindowAnElementWithTheFlareMaterial) {
    const CPLensFlare& flare = Load("glow.tga\t0\t1.0\t1.0\t4278190335\t100\t50\t0\t0\n"
                                    "// a comment line\n"
                                    "ring.tga\t50\t2.0\t0.5\t16777215\t10\t10\t20\t40\n"
                                    "x\t100\t1\t1\t0\t0\t0\t0\t0\n");
    // The comment line is skipped, so three lines give three elements, named 0, 1 and 2.
    ASSERT_EQ(flare.GetElements().size(), 3u);
    EXPECT_EQ(flare.GetName(), "Interface") << "the flare keeps its constructed name";
    EXPECT_FALSE(flare.GetScript());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(flare.GetElements()[i]->GetName(), std::to_string(i));
        EXPECT_EQ(flare.GetWindows().at(std::to_string(i)).Get(), flare.GetElements()[i].Get());
    }

    // 100 texture pixels at 1024 wide: 240 screen pixels, 100 / 512 of the texture.
    const CPVertex* quad = flare.GetElements()[0]->GetVertices();
    EXPECT_FLOAT_EQ(quad[2].x - quad[0].x, 240.0f);
    EXPECT_NEAR(quad[2].u0 - quad[0].u0, 100.0f / 512.0f, 1e-6f);
    EXPECT_EQ(flare.GetFlares()[0].HalfWidth, 120);
    // 50 x 2.4 is 120, and half of that is 60. The line's colour, 4278190335, arrives as
    // 0xFF0000FF in each vertex.
    EXPECT_EQ(flare.GetFlares()[0].HalfHeight, 60);
    EXPECT_EQ(quad[0].diffuse, 0xFF0000FFu);

    // Scale 2 across, 0.5 down: a 48 x 12 quad from u = 48 * 2.
    const FlareElement& ring = flare.GetFlares()[1];
    // Width 10 x 2.4 x 2 is 48 and height 10 x 2.4 x 0.5 is 12, which halve to 24 and 6.
    EXPECT_EQ(ring.HalfWidth, 24);
    EXPECT_EQ(ring.HalfHeight, 6);
    const CPVertex* ringQuad = flare.GetElements()[1]->GetVertices();
    EXPECT_NEAR(ringQuad[0].u0, 96.0f / (1024.0f * 2.0f * 1.2f), 1e-6f);
    // Three quads of four vertices each; element x, whose cells are all zero, still takes a quad.
    EXPECT_EQ(flare.GetQuadBatch()->GetLocalVertices().size(), 12u);

    const CPMaterial* material = flare.GetQuadBatch()->GetMaterial().Get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetLayer(), 398);
    EXPECT_EQ(material->GetEffect()->GetName(), "lensflare.fx");
    // Only one texture is bound, although the lines name different textures.
    EXPECT_EQ(material->GetTextureBlock()->GetTextures().size(), 1u);
}

TEST_F(LensFlareTest, AMissingOrEmptyFileGivesAnEmptyFlareThatStillDraws) {
    // The file is missing on the first pass and present but empty on the second. Only the missing
    // file logs a line.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "empty file" : "missing file");
        LogCapture log;
        if (exists) {
            Load("");
        } else {
            flare_ = new CPLensFlare;
            flare_->Load("nothing", 198);
        }
        EXPECT_TRUE(flare_->GetElements().empty());
        EXPECT_TRUE(flare_->GetQuadBatch()->GetMaterial()) << "the error texture stands in";
        EXPECT_EQ(log.Contains("Lens flare"), !exists);
        flare_->SetSourceVisible(true);
        flare_->Update();
        clock_.AdvanceMilliseconds(100);
        flare_->Update();
        // The first Update only starts the clock. After 100 ms visible, the fade reaches 100 x
        // 0.05 = 5.
        EXPECT_FLOAT_EQ(flare_->GetFade(), 5.0f);
    }
}

// A flare of two elements, refused at each allocation of its load, gives
// back all it took, and then loads whole.
TEST_F(LensFlareTest, RefusedAtEveryAllocationAFlareLeavesNothingBehind) {
    WriteBytes("data/textures/glow.tga", ReadBytes(SourceDir() + "/data/textures/glow.tga"));
    WriteBytes("data/interface/flare.int", Bytes("glow.tga\t0\t1.0\t1.0\t4278190335\t100\t50\t0\t0\n"
                                                  "ring.tga\t50\t2.0\t0.5\t16777215\t10\t10\t20\t40\n"));
    ExpectRefusedAtEveryPointLeavingNothing(
        [] {
        const CPRefPtr<CPLensFlare> flare(new CPLensFlare);
        flare->Load("flare", 198);
        return flare->GetElements().size() == 2;
    },
        5);
}

// A flare whose file and elements fit the live memory but whose windows
// would take it past its ceiling is refused whole with one line naming it,
// and is an empty flare that still draws, holding no more than one whose
// file cannot be read; with room it loads whole.
TEST_F(LensFlareTest, AFlarePastTheLiveCeilingIsRefusedWholeWithOneLine) {
    std::string text;
    // 4000 elements, enough for the windows to go past the ceiling while the file and the elements
    // alone do not.
    for (int i = 0; i < 4000; ++i) {
        text += "glow.tga\t0\t1\t1\t0\t10\t10\t0\t0\n";
    }
    {
        const LogCapture log;
        {
            const LiveRoom room(1 << 20);
            Load(text);
        }
        EXPECT_TRUE(log.Contains("Lens flare Data\\Interface\\flare.int is refused: it would take more than the "
                                 "512 MB the game may hold"));
    }
    EXPECT_TRUE(flare_->GetElements().empty());
    EXPECT_TRUE(flare_->GetFlares().empty());
    EXPECT_TRUE(flare_->GetQuadBatch()->GetMaterial()) << "the error texture stands in";
    const refusal::LiveCounts refused = refusal::CountLive();
    // A flare whose file cannot be read sets the baseline: the refused flare must hold exactly as
    // much as this one.
    flare_ = new CPLensFlare;
    flare_->Load("missing", 198);
    const refusal::LiveCounts unread = refusal::CountLive();
    EXPECT_TRUE(refused == unread) << refusal::Difference(unread, refused);
    // With the room released, the same text loads all 4000 elements.
    EXPECT_EQ(Load(text).GetElements().size(), 4000u);
}

struct PlaceCase {
    const char* name;
    int32_t offset;
    int32_t sourceX;
    int32_t sourceY;
    float centreX;
    float centreY;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class FlarePlaceTest : public LensFlareTest, public ::testing::WithParamInterface<PlaceCase> {};

// A 24 x 24 element (cell 10 x 7.5 at 1024 x 768) centred along the line
// from the source through (512, 384).
TEST_P(FlarePlaceTest, CentresTheElementAlongTheFlareLine) {
    const PlaceCase& c = GetParam();
    CPLensFlare& flare = Load("e\t" + std::to_string(c.offset) + "\t1\t1\t0\t10\t10\t0\t0\n");
    flare.SetSource(c.sourceX, c.sourceY);
    flare.Update();
    const auto [x, y] = Centre(flare, 0);
    EXPECT_FLOAT_EQ(x, c.centreX);
    EXPECT_FLOAT_EQ(y, c.centreY);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FlarePlaceTest,
                         ::testing::Values(PlaceCase{"ZeroOnTheSource", 0, 100, 200, 100, 200},
                                           PlaceCase{"FiftyOnTheCentre", 50, 100, 200, 512, 384},
                                           PlaceCase{"FiftyOnTheCentreFromAnywhere", 50, -3000, 5000, 512, 384},
                                           PlaceCase{"HundredOnTheMirrorPoint", 100, 100, 200, 924, 568},
                                           PlaceCase{"TwentyFiveTruncatesTowardZero", 25, 101, 0, 306, 192}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

struct FadeStep {
    bool visible;
    uint32_t milliseconds;  // before the step
    float fade;             // after it
};

struct FadeCase {
    const char* name;
    std::vector<FadeStep> steps;
};

void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.name; }

class FlareFadeTest : public LensFlareTest, public ::testing::WithParamInterface<FadeCase> {};

// The fade moves 0.05 a millisecond since the last step, within 0 to 255,
// and every element's alpha follows it.
TEST_P(FlareFadeTest, FadesWithTheTimeBetweenSteps) {
    CPLensFlare& flare = Load("a\t0\t1\t1\t305419896\t10\t10\t0\t0\nb\t50\t1\t1\t-1\t10\t10\t0\t0\n");
    // Starting at 60000 ms shows that the first step uses no earlier time, whatever the clock
    // says.
    clock_.SetMilliseconds(60000);
    for (const FadeStep& step : GetParam().steps) {
        clock_.AdvanceMilliseconds(step.milliseconds);
        flare.SetSourceVisible(step.visible);
        flare.Update();
        EXPECT_FLOAT_EQ(flare.GetFade(), step.fade);
        // The fade is truncated before it becomes the alpha, so 150.5 gives 150. The first element
        // keeps 0x345678, the low bits of 305419896, and the second, read as -1, keeps 0xFFFFFF.
        const uint32_t alpha = static_cast<uint32_t>(step.fade) << 24;
        EXPECT_EQ(flare.GetElements()[0]->GetColour(), alpha | 0x345678u);
        EXPECT_EQ(flare.GetElements()[1]->GetVertices()[3].diffuse, alpha | 0xFFFFFFu);
    }
}

// Tracing the cases: after 1000 ms the fade is 50, and a further 2010 ms adds 100.5 to make 150.5.
// 5000 ms gives 250, and 200 ms more would give 260, which stops at 255. Hidden, 1000 ms takes 150
// down to 100, and 100000 ms takes it to 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, FlareFadeTest,
    ::testing::Values(FadeCase{"FirstStepMovesNothing", {{true, 0, 0.0f}}},
                      FadeCase{"InInSteps", {{true, 0, 0.0f}, {true, 1000, 50.0f}, {true, 2010, 150.5f}}},
                      FadeCase{"InStopsAtOpaque", {{true, 0, 0.0f}, {true, 5000, 250.0f}, {true, 200, 255.0f}}},
                      FadeCase{"OutStopsAtZero", {{true, 0, 0.0f}, {true, 3000, 150.0f}, {false, 1000, 100.0f},
                                                  {false, 100000, 0.0f}}},
                      FadeCase{"HiddenStaysDark", {{false, 0, 0.0f}, {false, 5100, 0.0f}}}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

}  // namespace
