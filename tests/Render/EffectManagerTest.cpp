#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>

#include "MaterialsFixture.h"
#include "core/AssetLoad.h"
#include "core/LiveMemory.h"
#include "support/LogCapture.h"
#include "support/OwnProcess.h"
#include "support/RefusalSweepExpect.h"

namespace rendertest {
namespace {

class EffectManagerTest : public MaterialsFixture {
protected:
    void SetUp() override { OpenMaterials(true); }
};

// Every text naming a file is one effect, whatever its spelling and other
// options; "shared", which compiles it in the pool, makes a second one.
TEST_F(EffectManagerTest, EveryTextOfAFileIsOneEffectAndSharedMakesAnother) {
    WriteEffect("plain.fx", EffectText("texture tex0;"));
    CPRefPtr<CPEffect> plain = Effects().GetEffect("plain.fx");
    for (const char* text : {"plain.fx", "PLAIN.FX", ".\\Plain.fx", "plain.fx,glossy", "plain.fx,7"}) {
        EXPECT_EQ(Effects().GetEffect(text), plain) << text;
    }
    CPRefPtr<CPEffect> shared = Effects().GetEffect("plain.fx,shared");
    EXPECT_NE(shared.Get(), plain.Get());
    EXPECT_EQ(Effects().GetEffect("PLAIN.fx,glossy,shared"), shared);
    EXPECT_STREQ(plain->GetTypeName(), "CPEffect - plain.fx");
    ASSERT_NE(plain->GetEffect(), nullptr);
    plat::gfxx::EffectPool* pool = nullptr;
    EXPECT_EQ(plain->GetEffect()->GetPool(&pool), plat::S_OK);
    EXPECT_EQ(pool, nullptr);
    shared->GetEffect()->GetPool(&pool);
    EXPECT_EQ(pool, Effects().GetPool());
    if (pool != nullptr) {
        pool->Release();
    }
}

TEST_F(EffectManagerTest, MissingFileIsCompiledFromSimpleUnderItsOwnName) {
    LogCapture log;
    CPRefPtr<CPEffect> effect = Effects().GetEffect("missing.fx,shared");
    ASSERT_NE(effect->GetEffect(), nullptr);
    EXPECT_STREQ(effect->GetTypeName(), "CPEffect - missing.fx,shared");
    EXPECT_EQ(effect->GetTextureHandleCount(), 1u);  // simple.fx's tex0
    EXPECT_FALSE(log.Contains("DXError"));
    EXPECT_TRUE(log.Contains("Effect missing.fx,shared (drawn with simple.fx): cannot read data\\effects\\missing.fx: "
                             "not found in the game folder or its archives"));
    // Drawn plainly: never pooled, so it owns no shared parameters.
    EXPECT_EQ(Effects().GetSharedOwner(), nullptr);
}

TEST_F(EffectManagerTest, BrokenFileIsAnsweredByErrorForTheRestOfThePass) {
    WriteEffect("broken.fx", "technique {");
    LogCapture log;
    CPRefPtr<CPEffect> first = Effects().GetEffect("broken.fx");
    EXPECT_TRUE(log.Contains("DXError if Render/PEffect on line 69"));
    EXPECT_TRUE(log.Contains("Effect file data\\effects\\broken.fx does not compile: "));
    EXPECT_STREQ(first->GetTypeName(), "CPEffect - error.fx");
    ASSERT_NE(first->GetEffect(), nullptr);
    EXPECT_EQ(Effects().GetEffect("broken.fx"), first);
    CPEffect* const firstObject = first.Get();
    first = nullptr;
    CollectGarbage();
    CPRefPtr<CPEffect> next = Effects().GetEffect("broken.fx");
    EXPECT_NE(next.Get(), firstObject);
    EXPECT_STREQ(next->GetTypeName(), "CPEffect - error.fx");
}

TEST_F(EffectManagerTest, ReleasedEffectIsRevivedInThePassAndReloadedAfter) {
    WriteEffect("plain.fx", EffectText(""));
    CPEffect* first = Effects().GetEffect("plain.fx").Get();
    EXPECT_EQ(Effects().GetEffect("plain.fx").Get(), first);
    CollectGarbage();
    CPRefPtr<CPEffect> again = Effects().GetEffect("plain.fx");
    ASSERT_NE(again->GetEffect(), nullptr);
    EXPECT_EQ(again->GetName(), "plain.fx");
}

TEST_F(EffectManagerTest, TextureHandlesStopAtTheFirstMissingIndex) {
    WriteEffect("gap.fx", EffectText("texture tex0; texture tex1; texture tex3; float time;"));
    CPRefPtr<CPEffect> effect = Effects().GetEffect("gap.fx");
    EXPECT_EQ(effect->GetTextureHandleCount(), 2u);
    EXPECT_NE(effect->GetTimeHandle(), nullptr);
    EXPECT_EQ(Effects().GetEffect("simple.fx")->GetTimeHandle(), nullptr);
}

TEST_F(EffectManagerTest, FirstSharedEffectOwnsTheSharedHandles) {
    const std::string shared = "shared float4x4 g_mViewProjection; shared float4 g_vLight;";
    WriteEffect("one.fx", EffectText(shared));
    WriteEffect("two.fx", EffectText(shared));
    CPRefPtr<CPEffect> unpooled = Effects().GetEffect("one.fx");
    EXPECT_EQ(Effects().GetSharedOwner(), nullptr);
    CPRefPtr<CPEffect> one = Effects().GetEffect("one.fx,shared");
    CPRefPtr<CPEffect> two = Effects().GetEffect("two.fx,shared");
    EXPECT_EQ(Effects().GetSharedOwner(), one.Get());
    EXPECT_NE(Effects().GetSharedHandle(1), nullptr);  // g_vLight
    EXPECT_EQ(Effects().GetSharedHandle(0), nullptr);  // g_mViewInv: not declared
    one = nullptr;
    CollectGarbage();
    EXPECT_EQ(Effects().GetSharedHandle(1), nullptr);
}

// Three techniques: one of a program pass and a fixed-function pass, one
// of two program passes, and one whose program does not compile, with
// shared and own parameters.
const char* const kLayered = R"(
shared float4x4 g_mWorldViewProjection;
shared float4 g_vLight;
float4 tint = {1, 0.5, 0.25, 1};
texture tex0;
technique Lit {
    pass Colour {
        CullMode = None;
        vertex { void main() { gl_Position = g_mWorldViewProjection * vec4(aPosition.xyz, 1.0); } }
        fragment { void main() { fragColor = tint * g_vLight; } }
    }
    pass Glow {
        AlphaBlendEnable = true;
        Texture[0] = tex0;
    }
}
technique Textured {
    pass Base {
        vertex {
            out vec2 uv;
            void main() { gl_Position = vec4(aPosition.xyz, 1.0); uv = aTexCoord0; }
        }
        fragment {
            in vec2 uv;
            void main() { fragColor = texture(tex0, uv); }
        }
    }
    pass Tint {
        vertex { void main() { gl_Position = vec4(aPosition.xyz, 1.0); } }
        fragment { void main() { fragColor = tint; } }
    }
}
technique Broken {
    pass Wrong {
        vertex { void main() { gl_Position = undeclared; } }
        fragment { void main() { fragColor = tint; } }
    }
}
)";

// On OpenGL, where the passes' programs are compiled and counted.
class EffectManagerGlTest : public MaterialsFixture {
protected:
    void SetUp() override { OpenMaterials(false); }
};

// An effect a load asks for, refused at each allocation of its build (the
// compiler's messages of a program that does not compile among them),
// gives back all it took, its programs too, and then compiles whole.
TEST_F(EffectManagerGlTest, RefusedAtEveryAllocationAnEffectLeavesNothingBehind) {
    WriteEffect("layered.fx", kLayered);
    ExpectRefusedAtEveryPointLeavingNothing(
        [this] {
            CPRefPtr<CPEffect> effect;
            const bool built = AssetLoad::Build("Model layered", [&](AssetLoad&) {
                effect = Effects().GetEffect("layered.fx,shared");
            });
            return built && effect->GetName() == "layered.fx,shared";
        },
        20);
}

// On OpenGL, in a process of its own whose driver keeps its shader cache
// in the game folder; each load on a new device, as each start of the game.
class EffectDriverCacheTest : public MaterialsFixture {
protected:
    static constexpr const char* kCache = "driver cache";

    // The points where the effect's load may be refused, on a new device.
    uint64_t PointsOfALoad() {
        OpenMaterials(false);
        WriteEffect("layered.fx", kLayered);
        const uint64_t first = LiveMemory::Requests();
        EXPECT_TRUE(AssetLoad::Build("Model layered",
                                     [&](AssetLoad&) { return Effects().GetEffect("layered.fx,shared") != nullptr; }));
        const uint64_t points = LiveMemory::Requests() - first;
        Close();
        return points;
    }

    void Close() {
        TearDown();
        device_.reset();
        d3d_.reset();
        window_.reset();
    }
};

// The driver compiles a program it has not seen, and finds one it has in
// its cache, asking for far less memory: neither moves the load's points.
TEST_F(EffectDriverCacheTest, ALoadHasAsManyPointsWhenTheDriverFindsItsProgramsInItsCache) {
    RunInOwnProcess([this] {
        ::setenv("MESA_SHADER_CACHE_DIR", kCache, 1);
        ::unsetenv("MESA_SHADER_CACHE_DISABLE");
        const uint64_t cold = PointsOfALoad();
        ASSERT_FALSE(std::filesystem::is_empty(kCache)) << "the driver kept no program";
        EXPECT_EQ(PointsOfALoad(), cold);
    });
}

}  // namespace
}  // namespace rendertest
