/*
 * Tests of the model library's LoadModel on descriptions (.rdf) and meshes that the fixture writes
 * into data/meshes. A description's keys and sections dress the nodes of its mesh with materials,
 * layers, visibility, boxes and records (sprites, lights, particle systems, line points). Levels
 * of detail load further models in the same load, which budgets on models, bytes of files, nesting
 * depth and live memory bound, while files named in a cycle are read once and never built inside
 * themselves. Missing files fall back to wrong.rdf or give nothing, and out-of-range layers are
 * read as 0 or refused. Many tests count file opens or log lines, to check that each file is read
 * once per load and each refusal is said once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Render/PTextureBlock.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/Settings.h"
#include "scene/ModelFixture.h"
#include "scene/ModelLoad.h"
#include "scene/PAnimatedObject.h"
#include "scene/PLight.h"
#include "scene/PParticlesManager.h"
#include "ParticleData.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"
#include "support/ScriptRun.h"

namespace {

using meshwriter::MeshWriter;
using meshwriter::PlainNode;
using plat::gfxx::D3DXVECTOR3;
using scene_test::Lines;
using scene_test::LinesWith;
using scene_test::PlainTriangle;

class MeshLibraryTest : public scene_test::ModelFixture {
protected:
    // "house.rdf": a house with a box and a child roof, dressed by the keys,
    // and the wall texture they may name.
    static void WriteHouse(const std::string& keys) {
        // The root node "House" has one box centred at (1, 2, 3) and a child "Roof01". wall.tga is
        // a copy of error.tga, so the texture key finds a real file.
        PlainNode root = PlainTriangle("House");
        root.boxes.push_back(meshwriter::Box{D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0.5f, 0.5f, 0.5f)});
        root.children.push_back(PlainTriangle("Roof01"));
        WritePlainModel("house.rdf", {root}, keys);
        WriteBytes("data/textures/wall.tga", ReadBytes("data/textures/error.tga"));
    }
};

std::vector<std::string> TextureNames(const CPMaterial* material) {
    std::vector<std::string> names;
    // The names come in the order the material's texture block holds them.
    for (const CPRefPtr<CPTexture>& texture : material->GetTextureBlock()->GetTextures()) {
        names.push_back(texture->GetName());
    }
    return names;
}

TEST_F(MeshLibraryTest, APlainFileBuildsItsNodeTreeDressedByTheSections) {
    // Sections match nodes without regard to case or trailing digits: [house] dresses "House" and
    // [roof] dresses "Roof01". Loaded names are lower case.
    WriteHouse("[house]\neffectfile = simple.fx\ntexturefile3 = wall.tga\ntype = 5\nparam = start\n"
               "[roof]\nvisible = 0\ncollision = 0\n");
    const CPRefPtr<CPGameObject> house = library.LoadModel("house.rdf", 100);
    ASSERT_TRUE(house);
    EXPECT_EQ(house->GetName(), "house");
    EXPECT_EQ(house->GetKind(), CPGameObject::KindMesh);
    ASSERT_EQ(house->GetPartVolumes().size(), 1u);
    EXPECT_EQ(house->GetPartVolumes()[0].GetCentre().y, 2.0f);
    EXPECT_EQ(house->GetParam(), "start");
    // The layer is the load's offset plus the node's type: 100 + 5 = 105.
    EXPECT_EQ(MaterialOf(house)->GetLayer(), 105);
    // The missing first texture keeps its place (as the error texture).
    EXPECT_EQ(TextureNames(MaterialOf(house)), (std::vector<std::string>{"error.tga", "wall.tga"}));

    const CPRefPtr<CPGameObject> roof = house->FindChild("roof01");
    ASSERT_TRUE(roof);
    EXPECT_FALSE(roof->IsVisible());
    EXPECT_FALSE(roof->IsCollidable());
    EXPECT_TRUE(roof->GetPartVolumes().empty());
    // The roof has no type, so its layer is the offset of 100 alone.
    EXPECT_EQ(MaterialOf(roof)->GetLayer(), 100);
    EXPECT_TRUE(MeshOf(roof)->GetBatchFlag());
    // The batched roof keeps no local vertex copies.
    EXPECT_TRUE(MeshOf(roof)->GetLocalVertices().empty()) << "a shared node drops its copies";
    // The plain model's mesh file is named after the description with ".msh" added.
    EXPECT_EQ(library.GetCurrentMeshName(), "house.rdf.msh");
}

TEST_F(MeshLibraryTest, TheVertexColourReplacesTheFileColours) {
    WritePlainModel("road.rdf", {PlainTriangle("road")});
    // The colour set on the library replaces every vertex's diffuse colour in the next load; a
    // road is never batched, so its local vertices stay readable.
    library.SetVertexColour(0xFF102030);
    const CPRefPtr<CPGameObject> road = library.LoadModel("road.rdf", 0);
    ASSERT_TRUE(road);
    EXPECT_FALSE(MeshOf(road)->GetBatchFlag()) << "a road never shares its geometry";
    EXPECT_EQ(MeshOf(road)->GetLocalVertices()[0].diffuse, 0xFF102030u);
}

TEST_F(MeshLibraryTest, RootCountsOtherThanOneMakeAGroupNamedAfterTheDescription) {
    // Zero roots give a group named after the description file, and two roots give a group holding
    // both.
    WritePlainModel("none.rdf", {});
    WritePlainModel("pair.rdf", {PlainTriangle("a"), PlainTriangle("b")});
    const CPRefPtr<CPGameObject> none = library.LoadModel("none.rdf", 0);
    const CPRefPtr<CPGameObject> pair = library.LoadModel("pair.rdf", 0);
    ASSERT_TRUE(none && pair);
    EXPECT_EQ(none->GetName(), "none.rdf");
    EXPECT_EQ(none->GetKind(), CPGameObject::KindGroup);
    EXPECT_EQ(pair->GetChildren().size(), 2u);
}

struct MissingCase {
    const char* name;
    const char* description;
    bool withFallback;
    const char* root;
};

// Lets gtest print a case by its name alone.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MeshLibraryMissingTest : public MeshLibraryTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MeshLibraryMissingTest, FallsBackOrGivesNothing) {
    const MissingCase& c = GetParam();
    // wrong.rdf is the fallback model a missing description loads.
    if (c.withFallback) {
        WritePlainModel("wrong.rdf", {PlainTriangle("wrong")});
    }
    if (c.description[0] != '\0') {
        WriteModel("model.rdf", c.description);
    }
    const CPRefPtr<CPGameObject> model = library.LoadModel("model.rdf", 0);
    EXPECT_EQ(model ? model->GetName() : std::string("(none)"), c.root);
}

INSTANTIATE_TEST_SUITE_P(
    MeshLibrary, MeshLibraryMissingTest,
    ::testing::Values(MissingCase{"MissingDescriptionLoadsWrong", "", true, "wrong"},
                      MissingCase{"MissingWrongGivesNothing", "", false, "(none)"},
                      MissingCase{"MissingMeshGivesNothing", "mesh = gone.msh\n", true, "(none)"},
                      MissingCase{"EmptyIsAGroup", "mesh = empty\n", false, "empty"},
                      MissingCase{"EmptyInCapitalsNamesAFile", "mesh = EMPTY\n", true, "(none)"},
                      MissingCase{"NoMeshLine", "[model]\n", true, "(none)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshLibraryTest, ModelsThatNameThemselvesEndTheirLoad) {
    // self.rdf names itself at distance 10 and null at 40: both stay as entries without an object,
    // and the self-reference is logged.
    WritePlainModel("self.rdf", {PlainTriangle("self")}, "lod = self.rdf, 10\nlod = null, 40\n");
    WritePlainModel("wrong.rdf", {PlainTriangle("wrong")}, "lod = missing.rdf, 5\n");
    LogCapture log;
    const CPRefPtr<CPGameObject> self = library.LoadModel("self.rdf", 0);
    ASSERT_TRUE(self);
    ASSERT_EQ(self->GetLodEntries().size(), 2u);
    EXPECT_FALSE(self->GetLodEntries()[0].object);
    EXPECT_EQ(self->GetLodEntries()[1].distance, 40);
    EXPECT_TRUE(log.Contains("self.rdf"));

    // Loading missing.rdf falls back to wrong.rdf, whose own entry for missing.rdf stays empty
    // instead of starting another fallback.
    const CPRefPtr<CPGameObject> fallback = library.LoadModel("missing.rdf", 0);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->GetName(), "wrong");
    ASSERT_EQ(fallback->GetLodEntries().size(), 1u);
    EXPECT_FALSE(fallback->GetLodEntries()[0].object);
}

// The models reached through the levels of detail, the model included.
size_t ModelsIn(const CPRefPtr<CPGameObject>& model) {
    // Counts the model itself plus every model reachable through its entries, depth first.
    size_t count = 1;
    for (const CPGameObject::LodEntry& entry : model->GetLodEntries()) {
        count += entry.object ? ModelsIn(entry.object) : 0;
    }
    return count;
}

// Twenty levels of detail that name twenty more each: one load reads every
// file once and stops making models at its budget, the first ones whole.
TEST_F(MeshLibraryTest, LevelsOfDetailThatFanOutReadEachFileOnceWithinTheBudget) {
    WritePlainModel("leaf.rdf", {PlainTriangle("leaf")});
    // top names mid 20 times and mid names leaf 20 times: 1 + 20 + 400 = 421 models without a
    // budget, well past kMostModelsPerLoad.
    WritePlainModel("mid.rdf", {PlainTriangle("mid")}, Lines("lod = leaf.rdf, 50\n", 20));
    WritePlainModel("top.rdf", {PlainTriangle("top")}, Lines("lod = mid.rdf, 100\n", 20));
    FileOpens opens("data/meshes");
    LogCapture log;
    const CPRefPtr<CPGameObject> top = library.LoadModel("top.rdf", 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(ModelsIn(top), static_cast<size_t>(kMostModelsPerLoad));
    ASSERT_EQ(top->GetLodEntries().size(), 20u);
    // The first entries are built whole: entry 0 holds mid and its 20 leaves, 21 models.
    EXPECT_EQ(ModelsIn(top->GetLodEntries()[0].object), 21u);
    EXPECT_EQ(top->GetLodEntries()[19].distance, 100) << "an entry past the budget keeps its distance";
    // Within one load each description and mesh is opened once, however many entries name it.
    for (const char* file : {"top.rdf", "mid.rdf", "mid.rdf.msh", "leaf.rdf", "leaf.rdf.msh"}) {
        EXPECT_EQ(opens.Count(file), 1) << file;
    }
    // The budget is said once, naming the top model.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) {
                                return line.find("Data\\Meshes\\top.rdf makes more than 256 models") !=
                                       std::string::npos;
                            }),
              1);

    library.LoadModel("top.rdf", 0);
    EXPECT_EQ(opens.Count("mid.rdf"), 2) << "the next load reads the files anew";
}

// Levels of detail built from large files stop at the load's budget of
// bytes models are built from, long before its budget of models: the one
// that would pass it is left out, and those after.
TEST_F(MeshLibraryTest, LargeLevelsOfDetailStopAtTheBudgetOfBytes) {
    PlainNode big = PlainTriangle("big");
    // Copies of the first vertex, 20000 in all, make big's mesh file large.
    big.geometry.vertices.resize(20000, big.geometry.vertices[0]);
    WritePlainModel("big.rdf", {big});
    WritePlainModel("top.rdf", {PlainTriangle("top")}, Lines("lod = big.rdf, 10\n", 40));
    const uint64_t top = ReadBytes("data/meshes/top.rdf").size() + ReadBytes("data/meshes/top.rdf.msh").size();
    const uint64_t each = ReadBytes("data/meshes/big.rdf").size() + ReadBytes("data/meshes/big.rdf.msh").size();
    LogCapture log;
    const CPRefPtr<CPGameObject> model = library.LoadModel("top.rdf", 0);
    ASSERT_TRUE(model);
    // Each copy of big costs its description plus its mesh; after top's own bytes, floor((budget -
    // top) / each) copies fit. The integer division drops the copy that would pass the budget. One
    // is subtracted for top itself.
    EXPECT_EQ(ModelsIn(model) - 1, (kMostModelFileBytesPerLoad - top) / each);
    EXPECT_TRUE(log.Contains("more than 16777216 bytes of model files built from; data\\meshes\\big.rdf"));
}

// The sprites of a description named by twenty levels of detail.
size_t SpritesIn(const CPRefPtr<CPGameObject>& model) {
    // Counts the sprites among each model's direct children, including models reached through
    // levels of detail.
    size_t count = 0;
    for (const CPRefPtr<CPGameObject>& child : model->GetChildren()) {
        count += child->GetKind() == CPGameObject::KindSprite ? 1 : 0;
    }
    for (const CPGameObject::LodEntry& entry : model->GetLodEntries()) {
        count += entry.object ? SpritesIn(entry.object) : 0;
    }
    return count;
}

void WriteSpriteDetails(int sprites) {
    // sprites.rdf has no mesh and n sprites; top.rdf names it 20 times, so a whole load holds 20 ×
    // n sprites: 1000 for 50, 100 for 5.
    std::string lines = "mesh = empty\n";
    for (int i = 0; i < sprites; ++i) {
        lines += "sprite = s" + std::to_string(i) + ",0,0,0,1\n";
    }
    WriteBytes("data/meshes/sprites.rdf", Bytes(lines));
    WriteBytes("data/meshes/top.msh", MeshWriter::PlainFile({PlainTriangle("top")}));
    WriteBytes("data/meshes/top.rdf", Bytes("mesh = top.msh\n" + Lines("lod = sprites.rdf, 10\n", 20)));
}

// Each sprite may burn when a texture of its name and "_fire" is there:
// one load looks the textures folder up once, not once a sprite.
TEST_F(MeshLibraryTest, SpritesOfManyLevelsOfDetailListTheTexturesOnce) {
    WriteSpriteDetails(50);
    FileOpens opens("data");
    // The load runs through a script call, and the model is released in the same call.
    RunProbe("Release(LoadRenderObject('top.rdf', 0))");
    EXPECT_LE(opens.Count("textures/"), 2) << "once for the fire textures (and once for a missing texture's other "
                                              "names), not once a sprite";
}

// A model whose sprites would take the live memory past its ceiling is
// refused whole with one line naming it and the description being built,
// and nothing it built stays.
TEST_F(MeshLibraryTest, AModelPastTheLiveCeilingIsRefusedWholeWithOneLine) {
    WriteSpriteDetails(50);
    LogCapture log;
    const uint64_t before = LiveMemory::Bytes();
    {
        // Live room of 256 << 10 = 262144 bytes, held only within this block, so the load after it
        // has room again.
        const LiveRoom room(256 << 10);
        EXPECT_FALSE(library.LoadModel("top.rdf", 0));
    }
    // Less than 64 KiB may remain from the refused load.
    EXPECT_LT(LiveMemory::Bytes(), before + (64 << 10));
    EXPECT_EQ(LinesWith(log, "is refused"), 1);
    EXPECT_TRUE(log.Contains("Model Data\\Meshes\\top.rdf is refused: building Data\\Meshes\\sprites.rdf would take "
                             "more than the 512 MB the game may hold"));
    // With room the load is whole: 20 × 50 = 1000 sprites.
    EXPECT_EQ(SpritesIn(library.LoadModel("top.rdf", 0)), 1000u) << "the next load, with room, is whole";
}

// Wherever in its build a model meets the ceiling, it is refused whole or
// made whole and nothing it built stays: no refusal lands where nothing can
// catch it (a release, a destructor, the unwinding of a refusal).
TEST_F(MeshLibraryTest, AtEveryRoomAModelIsRefusedOrMadeWhole) {
    constexpr uint64_t kStep = 16;
    WriteSpriteDetails(5);
    LogCapture log;
    uint64_t refused = 0;
    int refusalLines = 0;
    // Room grows from 0 by 16 bytes until a load succeeds; each room below that must refuse.
    for (uint64_t room = 0;; room += kStep) {
        const uint64_t before = LiveMemory::Bytes();
        bool made = false;
        {
            const LiveRoom held(room);
            const CPRefPtr<CPGameObject> model = library.LoadModel("top.rdf", 0);
            made = model != nullptr;
            // A made model must hold all 20 × 5 = 100 sprites; when none is made, the placeholder
            // 100 makes the check pass.
            ASSERT_EQ(made ? SpritesIn(model) : 100u, 100u) << "made with " << room << " bytes of room";
        }
        CollectGarbage();
        refusalLines += LinesWith(log, "is refused");
        log.Clear();
        // Under 1 KiB may remain after each try, refused or made.
        ASSERT_LT(LiveMemory::Bytes(), before + 1024) << "left behind by the load with " << room << " bytes of room";
        if (made) {
            break;
        }
        ++refused;
    }
    // More than 100 refusals means success needed more than 1600 bytes of room, and each refusal
    // logged exactly one line.
    EXPECT_GT(refused, 100u);
    EXPECT_EQ(refusalLines, static_cast<int>(refused));
}

// Refused at each allocation of its build, a model with a material, a
// texture, boxes, a child and sprites gives back all it took, and then
// loads whole.
TEST_F(MeshLibraryTest, RefusedAtEveryAllocationAModelLeavesNothingBehind) {
    WriteHouse("[house]\neffectfile = simple.fx\ntexturefile1 = wall.tga\ntype = 5\nsprite = s0,0,0,0,1\n"
               "lod = roof.rdf, 10\n");
    WritePlainModel("roof.rdf", {PlainTriangle("Roof01")});
    // The lambda reports whether the load made a model.
    ExpectRefusedAtEveryPointLeavingNothing([this] { return library.LoadModel("house.rdf", 0) != nullptr; }, 100);
}

// The models of one load share one description document, read once.
TEST_F(MeshLibraryTest, TheModelsOfOneLoadShareTheirDescriptionDocument) {
    WriteBytes("data/descriptions/look.xml", Bytes("<look><camera distance=\"5\"/></look>"));
    WritePlainModel("mid.rdf", {PlainTriangle("mid")}, "description = look.xml\n");
    // top and its 10 mid entries all name look.xml.
    WritePlainModel("top.rdf", {PlainTriangle("top")}, "description = look.xml\n" + Lines("lod = mid.rdf, 10\n", 10));
    FileOpens opens("data/descriptions");
    const CPRefPtr<CPGameObject> top = library.LoadModel("top.rdf", 0);
    ASSERT_TRUE(top);
    ASSERT_NE(top->GetDescription().RootElement(), nullptr);
    for (const CPGameObject::LodEntry& entry : top->GetLodEntries()) {
        ASSERT_TRUE(entry.object);
        // Each entry's document is the very object top holds, and look.xml is opened once.
        EXPECT_EQ(&entry.object->GetDescription(), &top->GetDescription());
    }
    EXPECT_EQ(opens.Count("look.xml"), 1);
}

// One cycle case: the file to load and the models to write.
struct CycleCase {
    const char* name;
    const char* load;
    // Model file and the models its levels of detail name.
    std::vector<std::pair<std::string, std::vector<std::string>>> models;
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

class MeshLibraryCycleTest : public MeshLibraryTest, public ::testing::WithParamInterface<CycleCase> {};

// Whether a model comes back along a path through levels of detail.
bool ComesBack(const CPRefPtr<CPGameObject>& model, std::vector<std::string>& path) {
    if (std::find(path.begin(), path.end(), model->GetName()) != path.end()) {
        return true;
    }
    path.push_back(model->GetName());
    for (const CPGameObject::LodEntry& entry : model->GetLodEntries()) {
        if (entry.object && ComesBack(entry.object, path)) {
            return true;
        }
    }
    // Popped on the way back, so sibling branches do not count each other.
    path.pop_back();
    return false;
}

// Each model's root node is named after its file; a model never holds
// itself as a level of detail, whatever the spelling, and each file is read
// once.
TEST_P(MeshLibraryCycleTest, NoModelIsBuiltWithinItself) {
    for (const auto& [file, lods] : GetParam().models) {
        std::string keys;
        for (const std::string& lod : lods) {
            keys += "lod = " + lod + ", 10\n";
        }
        WritePlainModel(file + ".rdf", {PlainTriangle(file)}, keys);
    }
    FileOpens opens("data/meshes");
    const CPRefPtr<CPGameObject> model = library.LoadModel(GetParam().load, 0);
    ASSERT_TRUE(model);
    std::vector<std::string> path;
    EXPECT_FALSE(ComesBack(model, path)) << "along " << ::testing::PrintToString(path);
    for (const auto& [file, lods] : GetParam().models) {
        // Every file in the cycle is read at most once.
        EXPECT_LE(opens.Count(file + ".rdf"), 1) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeshLibrary, MeshLibraryCycleTest,
    ::testing::Values(CycleCase{"NamedByItself", "a.rdf", {{"a", {"a.rdf"}}}},
                      CycleCase{"NamedByItselfThroughADot", "a.rdf", {{"a", {"./a.rdf"}}}},
                      CycleCase{"LoadedInCapitals", "A.RDF", {{"a", {"a.rdf"}}}},
                      CycleCase{"ARingOfThree", "a.rdf", {{"a", {"b.rdf"}}, {"b", {"c.rdf"}}, {"c", {"a.rdf"}}}},
                      CycleCase{"FiveNamingEachOther",
                                "a.rdf",
                                {{"a", {"b.rdf", "c.rdf", "d.rdf", "e.rdf"}},
                                 {"b", {"a.rdf", "c.rdf", "d.rdf", "e.rdf"}},
                                 {"c", {"a.rdf", "b.rdf", "d.rdf", "e.rdf"}},
                                 {"d", {"a.rdf", "b.rdf", "c.rdf", "e.rdf"}},
                                 {"e", {"a.rdf", "b.rdf", "c.rdf", "d.rdf"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels of detail nested in levels of detail, each a model of its own,
// stop at a depth no real model reaches.
TEST_F(MeshLibraryTest, LevelsOfDetailNestOnlySoDeep) {
    // Ten more files than the limit, chained n0 → n1 → …, each naming the next at distance 10.
    for (int i = 0; i < kMostNestingLevels + 10; ++i) {
        const std::string name = "n" + std::to_string(i);
        WritePlainModel(name + ".rdf", {PlainTriangle(name)}, "lod = n" + std::to_string(i + 1) + ".rdf, 10\n");
    }
    LogCapture log;
    CPRefPtr<CPGameObject> model = library.LoadModel("n0.rdf", 0);
    int32_t depth = 0;
    // Follows entry 0 down the chain, stopping at a missing object or a model without entries; the
    // steps taken give the depth.
    for (; model && !model->GetLodEntries().empty(); model = model->GetLodEntries()[0].object) {
        ++depth;
    }
    EXPECT_EQ(depth, kMostNestingLevels);
    EXPECT_TRUE(log.Contains("Model Data\\Meshes\\n0.rdf nests its levels of detail deeper than 64 levels"));
}

struct LayerCase {
    const char* name;
    // Kept as text because it is written into the description as the key's value.
    std::string type;
    int32_t offset;
    // The render layer of the loaded model; none when it is not loaded.
    std::optional<int32_t> layer;
    const char* logged;
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class MeshLibraryLayerTest : public MeshLibraryTest, public ::testing::WithParamInterface<LayerCase> {};

// A node's "type" and the load's layer offset are layers: beyond the layer
// range a type reads as 0 and an offset loads nothing, both said with the
// file.
TEST_P(MeshLibraryLayerTest, TypesAndOffsetsStayInTheLayerRange) {
    const LayerCase& c = GetParam();
    WritePlainModel("box.rdf", {PlainTriangle("box")}, "[box]\ntype = " + c.type + "\n");
    LogCapture log;
    const CPRefPtr<CPGameObject> box = library.LoadModel("box.rdf", c.offset);
    ASSERT_EQ(static_cast<bool>(box), c.layer.has_value());
    if (box) {
        EXPECT_EQ(MaterialOf(box)->GetLayer(), *c.layer);
    }
    // An empty expectation means no field complaint may be logged.
    if (c.logged[0] == '\0') {
        EXPECT_FALSE(log.Contains("field \""));
    } else {
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "no log line" : log.Lines().front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeshLibrary, MeshLibraryLayerTest,
    ::testing::Values(LayerCase{"TypeAtTheTopOfTheRange", "1000000", 20, 1000020, ""},
                      LayerCase{"TypeNearTheLargestInteger", "2147483600", 20, 20,
                                "Data\\Meshes\\box.rdf, entry \"box\", field \"type\""},
                      LayerCase{"TypeNearTheSmallestInteger", "-2147483600", -20, -20, "field \"type\""},
                      LayerCase{"OffsetAtTheBottomOfTheRange", "0", -1000000, -1000000, ""},
                      LayerCase{"OffsetBeyondTheRange", "51", 2147483647, std::nullopt,
                                "box.rdf, field \"layer offset\""},
                      LayerCase{"OffsetBelowTheRange", "0", -2147483647 - 1, std::nullopt, "field \"layer offset\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshLibraryTest, RecordsAttachUnderTheirParentsOrAreDropped) {
    PlainNode root = PlainTriangle("body");
    PlainNode arm = PlainTriangle("arm");
    arm.children.push_back(PlainTriangle("hand"));
    root.children.push_back(arm);
    WritePlainModel("robot.rdf", {root},
                    "sprite = eye, 0, 0, 1, 0.5, nobody, 0, 1, 0, 0.6\n"
                    "sprite = ring, 0, 0, 1, 0.5, hand\n"
                    "light = lamp, body, x, 0, 0, 2, 1, 0.5, 0.25, 8, 0.2\n"
                    "light = lost, nobody, x, 0, 0, 2, 1, 1, 1, 8, 0.2\n"
                    "psystem = smoke, arm, 0, 0, 1, 0.2, sparks\n"
                    "psystem = deep, hand, 0, 0, 1, 0.2, sparks\n"
                    "linekeypoint = 1, 2, 3\nlinecolor = ff00ff00\n");
    const CPRefPtr<CPGameObject> robot = library.LoadModel("robot.rdf", 0);
    ASSERT_TRUE(robot);
    EXPECT_EQ(robot->GetDirectChild("eye")->GetKind(), CPGameObject::KindSprite);
    EXPECT_TRUE(robot->FindChild("hand")->GetDirectChild("ring"));
    const CPRefPtr<CPGameObject> lamp = robot->GetDirectChild("lamp");
    ASSERT_TRUE(lamp);
    // For lamp the fields after the position give diffuse 1, 0.5, 0.25, range 8 and attenuation
    // 0.2.
    const plat::gfx::D3DLIGHT9 light = dynamic_cast<CPLight*>(lamp->GetRenderable().Get())->GetLight();
    EXPECT_EQ(light.Diffuse.b, 0.25f);
    EXPECT_EQ(light.Range, 8.0f);
    EXPECT_EQ(light.Attenuation1, 0.2f);
    EXPECT_FALSE(robot->FindChild("lost"));
    EXPECT_EQ(robot->FindChild("arm")->GetDirectChild("smoke")->GetKind(), CPGameObject::KindParticles);
    // smoke under arm, a direct child of the root, is kept; deep under hand, a grandchild, is
    // dropped.
    EXPECT_FALSE(robot->FindChild("deep")) << "a particle holder goes under the root or a direct child";
    EXPECT_EQ(robot->GetLineKeyPoints().size(), 1u);
    // linecolor is read as hexadecimal: ff00ff00 becomes 0xFF00FF00.
    EXPECT_EQ(robot->GetLineColor(), 0xFF00FF00u);
}

// Each lamp's object carries its own name in its class's name: a model of
// forty thousand lamps freed, as a level's end frees it, is one short line
// naming the largest classes and summing up the rest.
TEST_F(MeshLibraryTest, AModelOfThousandsOfSiblingLightsIsFreedWithOneShortLine) {
    std::string lamps;
    for (int i = 0; i < 40000; ++i) {
        lamps += "light = lamp" + std::to_string(i) + ", box, x, 0, 0, 2, 1, 1, 1, 8, 0.2\n";
    }
    WritePlainModel("hall.rdf", {PlainTriangle("box")}, lamps);
    // The returned model is a temporary, released at the end of this statement, so the collection
    // below frees all 40000 lamps.
    ASSERT_TRUE(library.LoadModel("hall.rdf", 0));
    LogCapture log;

    CollectGarbage();

    // Freeing logs exactly one line, under 1024 characters, naming lamp0's class and summing up
    // the rest as " more classes".
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LT(log.Lines()[0].size(), 1024u) << log.Lines()[0].substr(0, 1024);
    EXPECT_NE(log.Lines()[0].find("класс - CPGameObject - lamp0, "), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(" more classes, "), std::string::npos) << log.Lines()[0];
}

// An interval the system cannot carry out keeps the system's own.
TEST_F(MeshLibraryTest, AParticleHoldersIntervalFarBelowAFrameKeepsTheDefault) {
    scene_test::ParticleFiles().Write();
    const CPRefPtr<CPParticlesManager> particles(new CPParticlesManager);
    ASSERT_TRUE(particles->Begin());
    WritePlainModel("stack.rdf", {PlainTriangle("stack")},
                    "psystem = smoke, stack, 0, 0, 1, 1e-9, sparks\npsystem = steam, stack, 0, 0, 1, 0.25, sparks\n");
    LogCapture log;
    const CPRefPtr<CPGameObject> stack = library.LoadModel("stack.rdf", 0);
    ASSERT_TRUE(stack);
    const auto interval = [&](const char* holder) {
        const CPRefPtr<CPTask>& system = stack->GetDirectChild(holder)->GetParticleSystem();
        return dynamic_cast<CPParticleSystem&>(*system).GetEmissionInterval();
    };
    // smoke keeps the system's default interval and the log names its field; steam's interval is
    // used as written.
    EXPECT_EQ(interval("smoke"), CPParticleSystem::kDefaultInterval);
    EXPECT_EQ(interval("steam"), 0.25f);
    EXPECT_TRUE(log.Contains("\"psystem\" record, entry \"smoke\", field \"emission interval\""))
        << (log.Lines().empty() ? "no log line" : log.Lines().front());
}

TEST_F(MeshLibraryTest, SnowFallsOnlyInWeather) {
    WriteModel("sky.rdf", "mesh = sky.msh\npsystem = snow2, sky, 0, 0, 9, 0.1, flakes\n");
    WriteMesh("sky.msh", MeshWriter::PlainFile({PlainTriangle("sky")}));
    for (const int weather : {0, 1}) {
        // The weather setting is read at load time, so each load sees the value set just before
        // it.
        g_Settings.weather = weather;
        const CPRefPtr<CPGameObject> sky = library.LoadModel("sky.rdf", 0);
        // The snow2 particle holder is built only when weather is 1.
        EXPECT_EQ(static_cast<bool>(sky->GetDirectChild("snow2")), weather == 1) << weather;
    }
}

TEST_F(MeshLibraryTest, TwoLoadsShareMaterialsAndBuffersButNotTransforms) {
    WritePlainModel("block.rdf", {PlainTriangle("block")}, "[block]\neffectfile = simple.fx\ntexturefile1 = b.tga\n");
    const CPRefPtr<CPGameObject> first = library.LoadModel("block.rdf", 20);
    const CPRefPtr<CPGameObject> second = library.LoadModel("block.rdf", 20);
    ASSERT_TRUE(first && second);
    // Two loads give distinct objects that share the material and mesh buffer.
    EXPECT_NE(first, second);
    EXPECT_EQ(MaterialOf(first), MaterialOf(second));
    ASSERT_NE(MeshOf(first)->GetMeshBuffer(), nullptr);
    EXPECT_EQ(MeshOf(first)->GetMeshBuffer(), MeshOf(second)->GetMeshBuffer());
    first->SetPosition(D3DXVECTOR3(4, 0, 0));
    first->UpdateTransform();
    second->UpdateTransform();
    // Moving the first object leaves the second's world matrix at the origin.
    EXPECT_EQ(first->GetWorldMatrix()._41, 4.0f);
    EXPECT_EQ(second->GetWorldMatrix()._41, 0.0f);
}

TEST_F(MeshLibraryTest, ATrailingLocatorBlockIsConsumed) {
    // A mesh file that ends with a locator named "socket" holding an identity matrix; the load
    // must read past that block and succeed.
    WriteMesh("post.msh", MeshWriter::PlainFile({PlainTriangle("post")},
                                                {{"socket", plat::gfxx::IdentityMatrix()}}));
    WriteModel("post.rdf", "mesh = post.msh\n");
    EXPECT_TRUE(library.LoadModel("post.rdf", 0));
}

TEST_F(MeshLibraryTest, ADescriptionKeyLoadsTheDocument) {
    WriteBytes("data/descriptions/block.xml", Bytes("<block><camera distance=\"5\"/></block>"));
    // The description key names a file in data/descriptions; the model itself is an empty group.
    WriteModel("block.rdf", "mesh = empty\ndescription = block.xml\n");
    const CPRefPtr<CPGameObject> block = library.LoadModel("block.rdf", 0);
    ASSERT_NE(block->GetDescription().RootElement(), nullptr);
    EXPECT_STREQ(block->GetDescription().RootElement()->Value(), "block");
}

}  // namespace
