/*
 * Loads one-node models through the fixture's mesh library and checks what the keys in a node's
 * section do to that node: shadow and burn materials, shadow textures that switch the effect,
 * sharing of the renderer's vertex buffers, scripts and part animations. SetUp gives every effect
 * and texture name the keys look up the bytes of simple.fx or error.tga, so the checks turn on
 * names and on whether a file exists, not on content. Node writes node.msh and node.rdf under the
 * same names on each call and loads the result, so one test can build several nodes in turn. The
 * parameterised suites name each case after its name field.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <string>
#include <vector>

#include "Render/PEffect.h"
#include "Render/PTextureBlock.h"
#include "core/LiveMemory.h"
#include "scene/ModelFixture.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

using meshwriter::MeshWriter;
using meshwriter::PartKey;
using meshwriter::PartTrack;
using scene_test::PlainTriangle;

class NodeKeysTest : public scene_test::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        const std::vector<uint8_t> simple = ReadBytes("data/effects/simple.fx");
        const std::vector<uint8_t> texture = ReadBytes("data/textures/error.tga");
        // holey_shadow.fx lets the holey node find a shadow effect, and light_sh.fx lets
        // shadowtextures switch light.fx.
        for (const char* effect : {"holey.fx", "holey_shadow.fx", "light.fx", "light_sh.fx"}) {
            WriteBytes(std::string("data/effects/") + effect, simple);
        }
        // rock_fire.tga exists and moss_fire.tga does not, and house_sh.tga is the only shadow
        // texture; the burn and shadow-texture tests turn on exactly these gaps.
        for (const char* file : {"rock.tga", "rock_fire.tga", "moss.tga", "shadows/house_sh.tga"}) {
            WriteBytes(std::string("data/textures/") + file, texture);
        }
    }

    // One node of that name dressed by the keys.
    CPRefPtr<CPGameObject> Node(const std::string& name, const std::string& keys, const std::string& modelKeys = "") {
        // modelKeys goes above the section header and so applies to the whole description, while
        // keys goes inside the node's own section; the loaded model is then read as the node
        // itself.
        WriteMesh("node.msh", MeshWriter::PlainFile({PlainTriangle(name)}));
        WriteModel("node.rdf", "mesh = node.msh\n" + modelKeys + "[" + name + "]\n" + keys);
        CPRefPtr<CPGameObject> node = library.LoadModel("node.rdf", 0);
        EXPECT_TRUE(node);
        return node;
    }

    // Names come back in the block's order, so the vector comparisons check order as well as
    // membership.
    static std::vector<std::string> TextureNames(const CPMaterial& material) {
        std::vector<std::string> names;
        for (const CPRefPtr<CPTexture>& texture : material.GetTextureBlock()->GetTextures()) {
            names.push_back(texture->GetName());
        }
        return names;
    }
};

TEST_F(NodeKeysTest, HoleyNodesCastHoleyShadowsAndOthersTheRenderersShadow) {
    const CPRefPtr<CPGameObject> holey = Node("fence", "effectfile = holey.fx\ntexturefile1 = moss.tga\nshadow = 0\n");
    ASSERT_TRUE(holey->GetShadowMaterial()) << "the flag is applied after the shadow material is chosen";
    EXPECT_FALSE(holey->HasShadow());
    // A holey node gets a shadow material of its own: layer 16, its effect name with _shadow
    // before .fx (holey.fx gives holey_shadow.fx), and its own texture.
    EXPECT_EQ(holey->GetShadowMaterial()->GetLayer(), 16);
    EXPECT_EQ(holey->GetShadowMaterial()->GetEffect()->GetName(), "holey_shadow.fx");
    EXPECT_EQ(TextureNames(*holey->GetShadowMaterial()), std::vector<std::string>{"moss.tga"});

    const CPRefPtr<CPGameObject> plain = Node("wall", "effectfile = simple.fx\n");
    // Any other effect leaves the node with the renderer's one shared shadow material, compared
    // here by pointer.
    EXPECT_EQ(plain->GetShadowMaterial(), render_->GetShadowMaterial());
}

TEST_F(NodeKeysTest, ABurnMaterialOnlyWhenItsTextureExists) {
    const CPRefPtr<CPGameObject> rock = Node("rock", "texturefile1 = rock.tga\n");
    // The burn texture is the node's first texture with _fire before the extension: rock.tga gives
    // rock_fire.tga, drawn with holey.fx at layer 20.
    ASSERT_TRUE(rock->GetBurnMaterial());
    EXPECT_EQ(rock->GetBurnMaterial()->GetLayer(), 20);
    EXPECT_EQ(rock->GetBurnMaterial()->GetEffect()->GetName(), "holey.fx");
    EXPECT_EQ(TextureNames(*rock->GetBurnMaterial()), std::vector<std::string>{"rock_fire.tga"});
    EXPECT_FALSE(Node("moss", "texturefile1 = moss.tga\n")->GetBurnMaterial());
}

TEST_F(NodeKeysTest, ShadowTexturesSwitchTheEffectWhenBothFilesExist) {
    // The value names a folder, a texture suffix and an effect suffix; for node house with
    // light.fx it asks for shadows\house_sh.tga and light_sh.fx.
    const std::string shadows = "shadowtextures = shadows, _sh.tga, _sh.fx\n";
    const CPRefPtr<CPGameObject> house = Node("house", "effectfile = light.fx\ntexturefile1 = moss.tga\n", shadows);
    const CPMaterial& material = *MaterialOf(house);
    EXPECT_EQ(material.GetEffect()->GetName(), "light_sh.fx");
    // The shadow texture comes after the node's own texture, its name joined to the folder with a
    // backslash.
    EXPECT_EQ(TextureNames(material), (std::vector<std::string>{"moss.tga", "shadows\\house_sh.tga"}));
    const CPRefPtr<CPGameObject> shed = Node("shed", "effectfile = light.fx\n", shadows);
    // No shed_sh.tga exists, so shed keeps light.fx even though light_sh.fx is there.
    EXPECT_EQ(MaterialOf(shed)->GetEffect()->GetName(), "light.fx");
}

// A model refused at its last allocation, once its shadow textures are
// chosen, leaves them to no later model: one naming none keeps its effect.
TEST_F(NodeKeysTest, AModelRefusedHalfWayLeavesItsShadowTexturesToNoOther) {
    WriteMesh("house.msh", MeshWriter::PlainFile({PlainTriangle("house")}));
    WriteModel("house.rdf", "mesh = house.msh\nshadowtextures = shadows, _sh.tga, _sh.fx\n[house]\neffectfile = light.fx\n");
    const CPRefPtr<CPGameObject> first = library.LoadModel("house.rdf", 0);
    // The first load has already run, so the count covers a repeat load of the same description,
    // which is what the refused load below performs.
    const uint64_t start = LiveMemory::Requests();
    ASSERT_TRUE(library.LoadModel("house.rdf", 0));
    const uint64_t points = LiveMemory::Requests() - start;
    {
        // The refusal lasts only for this block, so the Node call below allocates without it.
        const LiveMemory::Refusal refusal(points - 1);
        ASSERT_FALSE(library.LoadModel("house.rdf", 0));
    }
    // Node writes a description without shadowtextures, so keeping light.fx shows that nothing the
    // refused load chose carries over to it.
    EXPECT_EQ(MaterialOf(Node("house", "effectfile = light.fx\n"))->GetEffect()->GetName(), "light.fx");
}

// shared is the expected batch flag, and keepsCopies says whether the mesh still holds its
// vertices locally.
struct SharingCase {
    const char* name;
    const char* node;
    const char* keys;
    bool shared;
    bool keepsCopies;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const SharingCase& c, std::ostream* out) { *out << c.name; }

class SharingTest : public NodeKeysTest, public ::testing::WithParamInterface<SharingCase> {};

TEST_P(SharingTest, StaticNodesDrawFromTheRenderersBuffers) {
    const SharingCase& c = GetParam();
    const CPRefPtr<CPGameObject> node = Node(c.node, c.keys);
    EXPECT_EQ(MeshOf(node)->GetBatchFlag(), c.shared);
    EXPECT_EQ(MeshOf(node)->GetLocalVertices().empty(), !c.keepsCopies);
}

// The plain wall shares and drops its copies, road never shares, car shares yet keeps its copies,
// and any vertexeffect key stops sharing and keeps the copies.
INSTANTIATE_TEST_SUITE_P(NodeKeys, SharingTest,
                         ::testing::Values(SharingCase{"PlainNode", "wall", "", true, false},
                                           SharingCase{"RoadNever", "road", "", false, true},
                                           SharingCase{"CarKeepsItsCopies", "car", "", true, true},
                                           SharingCase{"AnyVertexEffectBlocks", "wall", "vertexeffect = nothing 1\n",
                                                       false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeKeysTest, AKnownScriptAttachesAndAnUnknownChangesNothing) {
    CPScriptManager scripts;
    // The script is registered with a manager that lives for the whole test, so the script key can
    // find blockscript by name.
    scripts.AddScript(LoadTestScript("blockscript", "Update()"), {});
    const CPRefPtr<CPGameObject> block = Node("block", "script = blockscript\n");
    ASSERT_TRUE(block->GetScript());
    // A node with a script is no longer static, while one whose script name matches nothing stays
    // static.
    EXPECT_FALSE(block->IsStatic());
    const CPRefPtr<CPGameObject> stone = Node("stone", "script = nobody\n");
    EXPECT_FALSE(stone->GetScript());
    EXPECT_TRUE(stone->IsStatic());
}

TEST_F(NodeKeysTest, PartAnimationsReachTheirPartsAndIdleRunsInTheWorld) {
    PartKey key;
    key.matrix = plat::gfxx::IdentityMatrix();
    key.time = 1.0f;
    // Track Lid matches part lid even though the case differs; track ghost names no part, and the
    // load still succeeds.
    WriteBytes("data/animations/box.anm",
               MeshWriter::PartAnimationFile({PartTrack{"Lid", {key, key, key}}, PartTrack{"ghost", {key}}}));
    meshwriter::PlainNode box = PlainTriangle("box");
    box.children.push_back(PlainTriangle("lid"));
    WriteMesh("box.msh", MeshWriter::PlainFile({box}));
    // Two animations are taken from one file as name,file pairs separated by a semicolon.
    WriteModel("box.rdf", "mesh = box.msh\n[box]\nanimation = idle,box.anm;open,box.anm\n");
    const CPRefPtr<CPGameObject> model = library.LoadModel("box.rdf", 0);
    ASSERT_TRUE(model);
    const CPRefPtr<CPGameObject> lid = model->FindChild("lid");
    ASSERT_TRUE(lid->GetIdleAnimation());
    EXPECT_TRUE(lid->GetIdleAnimation()->IsLooping());
    EXPECT_EQ(lid->GetIdleAnimation()->GetTarget(), lid.Get());
    EXPECT_TRUE(lid->FindAnimation("open"));
    // The animations belong to the lid, not to the model, so the model itself reports no
    // animation.
    EXPECT_FALSE(model->IsAnimated());

    // Adding the model to the world sets the lid's idle animation running on the fixture's kernel,
    // and Remove takes it out again before teardown.
    model->Add(300);
    EXPECT_TRUE(kernel_.IsRunning(lid->GetIdleAnimation().Get()));
    model->Remove();
}

// Keys the animation cannot play leave the part without it, with a log
// line naming the file, the part and the field; other parts keep theirs.
struct KeyCase {
    std::string name;
    // time and matrixEntry go into the middle key of track Lid, and field is the name the log line
    // must give.
    float time;
    float matrixEntry;
    std::string field;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class UnplayableKeyTest : public NodeKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UnplayableKeyTest, LeavesThePartsAnimationOut) {
    const KeyCase& c = GetParam();
    PartKey key;
    key.matrix = plat::gfxx::IdentityMatrix();
    key.time = 1.0f;
    PartKey odd = key;
    odd.time = c.time;
    // _42 is the y translation of a D3DX matrix.
    odd.matrix._42 = c.matrixEntry;
    WriteBytes("data/animations/box.anm",
               MeshWriter::PartAnimationFile({PartTrack{"Lid", {key, odd, key}}, PartTrack{"base", {key, key, key}}}));
    meshwriter::PlainNode box = PlainTriangle("box");
    box.children.push_back(PlainTriangle("lid"));
    box.children.push_back(PlainTriangle("base"));
    WriteMesh("box.msh", MeshWriter::PlainFile({box}));
    WriteModel("box.rdf", "mesh = box.msh\n[box]\nanimation = idle,box.anm\n");
    LogCapture log;
    const CPRefPtr<CPGameObject> model = library.LoadModel("box.rdf", 0);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->FindChild("lid")->GetIdleAnimation());
    // base reads the same file but has sound keys, so a bad key costs only its own track.
    EXPECT_TRUE(model->FindChild("base")->GetIdleAnimation());
    EXPECT_TRUE(log.Contains("box.anm, entry \"Lid\", field \"" + c.field + "\""))
        << (log.Lines().empty() ? "no log line" : log.Lines().front());
}

// Three bad times (tiny, negative, infinite) and two bad matrices (a NaN entry and a 1e30
// translation).
INSTANTIATE_TEST_SUITE_P(
    PartAnimation, UnplayableKeyTest,
    ::testing::Values(KeyCase{"TimeFarBelowAFrame", 1e-10f, 0.0f, "key time"},
                      KeyCase{"NegativeTime", -1.0f, 0.0f, "key time"},
                      KeyCase{"InfiniteTime", std::numeric_limits<float>::infinity(), 0.0f, "key time"},
                      KeyCase{"MatrixNotANumber", 1.0f, std::numeric_limits<float>::quiet_NaN(), "key matrix"},
                      KeyCase{"MatrixFarOutOfTheWorld", 1.0f, 1e30f, "key matrix"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
