/*
 * Tests the vertex modifiers that Create builds from a kind name and text parameters. Each Apply
 * reads source vertices and writes changed copies, taking the frame's seconds from the global
 * DeltaTime, so Frame sets it before every call and TearDown zeroes it afterwards. The cases cover
 * which names and parameters Create accepts, the formula each kind applies to colour or texture
 * coordinates, wrapping under odd rates, chaining two modifiers, and the state clones carry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Render/PFadeModifier.h"
#include "Render/PFrameModifier.h"
#include "Render/PScrollModifier.h"
#include "Render/PWaveModifier.h"
#include "core/FrameValues.h"
#include "platform/Random.h"
#include "support/LogCapture.h"

namespace {

using Parameters = std::vector<std::string>;
// The wave's phase rate: after a total of 1, 3 and 5 seconds the sine is 1, -1 and 1.
constexpr float kHalfPi = 1.5707964f;

// Every field gets a fixed, distinct value so a test can see which ones a modifier changes; u0 and
// v0 are 1 so that scroll offsets show up as 1 plus the offset.
CPVertex MakeVertex(uint32_t diffuse) {
    CPVertex v{};
    v.x = 2.0f;
    v.y = 4.0f;
    v.z = 7.0f;
    v.nx = 0.5f;
    v.ny = -1.0f;
    v.diffuse = diffuse;
    v.specular = 0x12345678;
    v.u0 = 1.0f;
    v.v0 = 1.0f;
    v.u1 = 9.0f;
    v.v1 = 9.0f;
    return v;
}

class VertexModifierTest : public ::testing::Test {
protected:
    // DeltaTime is global, so it is zeroed after each test.
    void TearDown() override { DeltaTime = 0.0f; }

    LogCapture log_;

    static std::unique_ptr<CPVertexModifier> Make(const std::string& name, const Parameters& parameters) {
        std::unique_ptr<CPVertexModifier> modifier = CPVertexModifier::Create(name, parameters, "test.rdf", "node");
        EXPECT_NE(modifier, nullptr) << name;
        return modifier;
    }

    // One frame of dt seconds over a single vertex.
    static CPVertex Frame(CPVertexModifier& modifier, float dt, const CPVertex& source) {
        // Apply reads its frame time from DeltaTime rather than taking it as an argument.
        DeltaTime = dt;
        CPVertex out{};
        modifier.Apply(&out, &source, 1);
        return out;
    }
};

TEST_F(VertexModifierTest, CreateAcceptsOnlyKnownKindsWithNumericParameters) {
    struct Case {
        const char* name;
        Parameters parameters;
        bool made;
    };
    // Kind names match regardless of case, and only the exact number of numeric parameters is
    // accepted; anim needs a positive first count and a non-negative second, and a product as
    // large as 100000 x 100000 is refused.
    const Case cases[] = {
        {"anim", {"4", "2", "8"}, true},
        {"ANIM", {"4", "2", "8"}, true},
        {"flick", {"3", "0", "255"}, true},
        {"movingtex", {"0.5", "-0.25"}, true},
        {"fade", {"255"}, true},
        {"fade", {""}, true},
        {"environment", {"10"}, true},
        {"anim", {"4", "2"}, false},
        {"anim", {"4x", "2", "8"}, false},
        {"anim", {"0", "2", "8"}, false},
        {"anim", {"4", "-1", "8"}, false},
        {"anim", {"100000", "100000", "8"}, false},
        {"fade", {"1", "2"}, false},
        {"glow", {"1"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPVertexModifier::Create(c.name, c.parameters, "test.rdf", "node") != nullptr, c.made) << c.name;
    }
}

TEST_F(VertexModifierTest, EnvironmentWritesTheSecondPairFromPositionAndNormal) {
    auto modifier = Make("environment", {"2"});
    const CPVertex source = MakeVertex(0xFF00FF00);
    const CPVertex out = Frame(*modifier, 0.1f, source);
    // u1 is x over the parameter plus half of nx, and v1 is y over the parameter plus half of ny:
    // 2 / 2 + 0.25 = 1.25 and 4 / 2 - 0.5 = 1.5.
    EXPECT_FLOAT_EQ(out.u1, 2.0f / 2.0f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(out.v1, 4.0f / 2.0f - 1.0f * 0.5f);
    EXPECT_EQ(out.diffuse, source.diffuse);
    EXPECT_EQ(out.u0, source.u0);
    EXPECT_EQ(out.z, source.z);
}

TEST_F(VertexModifierTest, FadeLowersAlphaByItsRateUntilZero) {
    auto modifier = Make("fade", {"255"});
    const CPVertex source = MakeVertex(0xFF102030);
    // At 255 a second, each 0.25 s step takes 63.75 off the alpha: 255, then 191, 127, 63, and it
    // stops at 0. The colour bytes come out white whatever the source holds.
    const uint32_t expected[] = {0xBFFFFFFF, 0x7FFFFFFF, 0x3FFFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    for (uint32_t colour : expected) {
        EXPECT_EQ(Frame(*modifier, 0.25f, source).diffuse, colour);
    }
    modifier->Reset();
    EXPECT_EQ(Frame(*modifier, 0.0f, source).diffuse, 0xFFFFFFFFu);
}

TEST_F(VertexModifierTest, FadeWithNegativeRateWrapsItsByte) {
    auto modifier = Make("fade", {"-100"});
    const CPVertex source = MakeVertex(0xFF000000);
    // Two seconds at -100 a second give 255 + 200 = 455, kept as its low byte, 199.
    EXPECT_EQ(Frame(*modifier, 2.0f, source).diffuse >> 24, 455u & 0xFF);
    // Far beyond any integer: still a defined byte.
    EXPECT_EQ(Frame(*modifier, 1e30f, source).diffuse & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(VertexModifierTest, AnimStepsThroughTheAtlasRowByRow) {
    auto modifier = Make("anim", {"4", "2", "8"});
    const CPVertex source = MakeVertex(0xFFFFFFFF);
    for (int frame = 1; frame <= 9; ++frame) {
        const CPVertex out = Frame(*modifier, 0.125f, source);
        // At 8 frames a second each 0.125 s step moves one cell; cell 8 wraps to 0. For frame 1,
        // cell 1 gives u0 = 0.5 and v0 = 0.5, with the source's 1 scaled by the cell size.
        const int cell = frame % 8;
        EXPECT_FLOAT_EQ(out.u0, 0.25f + 0.25f * (cell % 4)) << frame;
        EXPECT_FLOAT_EQ(out.v0, 0.5f + 0.5f * (cell / 4)) << frame;
    }
}

TEST_F(VertexModifierTest, AnimWithNegativeRateStaysInsideTheAtlas) {
    CPFrameModifier modifier(4, 2, -8.0f);
    for (int frame = 0; frame < 10; ++frame) {
        modifier.Update(0.125f);
        EXPECT_GE(modifier.GetFrame(), 0);
        EXPECT_LT(modifier.GetFrame(), 8);
    }
    modifier.Update(1e30f);
    EXPECT_GE(modifier.GetFrame(), 0);
    EXPECT_LT(modifier.GetFrame(), 8);
}

TEST_F(VertexModifierTest, FlickSwingsOpaqueAlphaBetweenLowAndHigh) {
    CPWaveModifier wave(kHalfPi, 0, 255);
    // The swing from 0 to 255 gives amplitude 127.5 and base 127, so sine 1 gives 254.5, kept as
    // 254 (0xFE), and sine -1 gives -0.5, kept as 0.
    EXPECT_FLOAT_EQ(wave.GetAmplitude(), 127.5f);
    EXPECT_EQ(wave.GetBase(), 127);
    EXPECT_EQ(Frame(wave, 1.0f, MakeVertex(0xFF000000)).diffuse, 0xFEFFFFFFu);  // sin = 1
    EXPECT_EQ(Frame(wave, 2.0f, MakeVertex(0xFF000000)).diffuse, 0x00FFFFFFu);  // sin = -1
    // A half-transparent source scales with it.
    EXPECT_EQ(Frame(wave, 2.0f, MakeVertex(0x80000000)).diffuse >> 24, 127u);  // sin = 1 again
}

TEST_F(VertexModifierTest, SecondModifierSeesTheFirstOnesOutput) {
    auto fade = Make("fade", {"127.5"});
    auto flick = Make("flick", {"1.5707964", "0", "255"});
    const CPVertex source = MakeVertex(0xFF000000);
    CPVertex out{};
    DeltaTime = 1.0f;
    fade->Apply(&out, &source, 1);
    flick->Apply(&out, &out, 1);
    // Fade leaves 255 - 127.5, kept as 127, and the flick at sine 1 scales that by 254 / 255,
    // which truncates to 126.
    EXPECT_EQ(out.diffuse >> 24, static_cast<uint32_t>(127 * 254 * 0.003921569f));
}

TEST_F(VertexModifierTest, MovingTexStaysWithinZeroToOneAndAddsItsOffset) {
    // A fixed seed keeps the random start offsets the same on every run.
    plat::SeedRand(5);
    const float speeds[][2] = {{0.5f, -0.25f}, {-3.7f, 2.2f}, {1e9f, -1e9f}};
    for (const auto& speed : speeds) {
        CPScrollModifier scroll(speed[0], speed[1]);
        for (int frame = 0; frame < 5; ++frame) {
            const CPVertex out = Frame(scroll, 0.3f, MakeVertex(0));
            for (float offset : {scroll.GetUOffset(), scroll.GetVOffset()}) {
                EXPECT_GE(offset, 0.0f);
                EXPECT_LE(offset, 1.0f);
            }
            EXPECT_FLOAT_EQ(out.u0, 1.0f + scroll.GetUOffset());
            EXPECT_FLOAT_EQ(out.v0, 1.0f + scroll.GetVOffset());
        }
    }
}

TEST_F(VertexModifierTest, MovingTexAdvancesBySpeedTimesTime) {
    CPScrollModifier scroll(0.5f, -0.25f);
    scroll.Update(0.0f);
    const float u = scroll.GetUOffset();
    const float v = scroll.GetVOffset();
    scroll.Update(0.5f);
    // Offsets wrap into the range 0 to 1, so the move is checked only up to a whole number.
    const auto wrapsTo = [](float from, float step, float to) {
        const float moved = from + step - to;
        return std::fabs(moved - std::round(moved)) < 1e-4f;
    };
    // Half a second at 0.5 and at -0.25 moves the offsets by 0.25 and -0.125.
    EXPECT_TRUE(wrapsTo(u, 0.25f, scroll.GetUOffset()));
    EXPECT_TRUE(wrapsTo(v, -0.125f, scroll.GetVOffset()));
}

TEST_F(VertexModifierTest, SeparateScrollsStartApartAndClonesKeepThePhase) {
    plat::SeedRand(11);
    CPScrollModifier first(0.37f, 0.0f);
    CPScrollModifier second(0.37f, 0.0f);
    // Two scrolls built one after the other draw different start offsets from the random source.
    EXPECT_NE(first.GetUOffset(), second.GetUOffset());
    std::unique_ptr<CPVertexModifier> clone = first.Clone();
    const CPVertex a = Frame(first, 0.1f, MakeVertex(0));
    const CPVertex b = Frame(*clone, 0.1f, MakeVertex(0));
    EXPECT_EQ(a.u0, b.u0);
}

TEST_F(VertexModifierTest, AnimCloneOwnsItsTablesAndKeepsItsFrame) {
    auto anim = Make("anim", {"4", "2", "8"});
    // 0.375 s is three frames; the clone's next step reaches frame 4 even after the original is
    // destroyed.
    Frame(*anim, 0.375f, MakeVertex(0));
    std::unique_ptr<CPVertexModifier> clone = anim->Clone();
    anim.reset();
    const CPVertex out = Frame(*clone, 0.125f, MakeVertex(0));
    EXPECT_FLOAT_EQ(out.u0, 0.25f);  // frame 4: first column, second row
    EXPECT_FLOAT_EQ(out.v0, 1.0f);
}

}  // namespace
