// The effects a model description names: one for each effect file and the
// one option that changes it, however many request texts name it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/AssetLoad.h"
#include "scene/ModelFixture.h"
#include "support/LogCapture.h"

namespace {

using scene_test::LinesWith;

constexpr int kTexts = 2000;
constexpr uint64_t kPasses = 4;

// An effect of four passes, each linking a program of its own.
std::string FourPassEffect() {
    std::string passes;
    for (uint64_t pass = 0; pass < kPasses; ++pass) {
        passes += "pass P" + std::to_string(pass) +
                  " { Lighting = false;\n"
                  "vertex { void main() { gl_Position = fx_Projection * (fx_View * (fx_World * aPosition)); } }\n"
                  "fragment { void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); } } }\n";
    }
    return "texture tex0;\ntechnique T {\n" + passes + "}\n";
}

// A description of sprites whose sections name prog.fx, each under a text
// of its own: another spelling, or an option that changes nothing.
void WriteDescriptionOfTexts() {
    std::string sprites = "mesh = empty\n";
    std::string sections;
    const std::string spellings[] = {"prog.fx", "PROG.FX", ".\\Prog.fx", "./prog.fx"};
    for (int i = 0; i < kTexts; ++i) {
        const std::string name = "s" + std::to_string(i);
        sprites += "sprite = " + name + ",0,0,0,1\n";
        sections += "[" + name + "]\neffectfile = " + spellings[i % 4] + "," + std::to_string(i) + "\ntype = 60\n";
    }
    WriteBytes("data/meshes/texts.rdf", Bytes(sprites + sections));
}

class ModelEffectsTest : public scene_test::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        WriteBytes("data/effects/prog.fx", Bytes(FourPassEffect()));
        WriteDescriptionOfTexts();
    }

    // The effects the sprites of the model are drawn with.
    static std::set<const CPEffect*> EffectsOf(const CPRefPtr<CPGameObject>& model) {
        std::set<const CPEffect*> effects;
        for (const CPRefPtr<CPGameObject>& child : model->GetChildren()) {
            effects.insert(MaterialOf(child)->GetEffect());
        }
        return effects;
    }
};

TEST_F(ModelEffectsTest, OneEffectFileUnderManyTextsIsOneEffect) {
    LogCapture log;
    AssetLoad::Build("Model test", [&](AssetLoad&) {
        const CPRefPtr<CPGameObject> model = library.LoadModel("texts.rdf", 0);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->GetChildren().size(), static_cast<size_t>(kTexts));
        const std::set<const CPEffect*> effects = EffectsOf(model);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_NE((*effects.begin())->GetEffect(), nullptr);
        EXPECT_EQ(LinesWith(log, "makes more than"), 0);
    });
}

}  // namespace
