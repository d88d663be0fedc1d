/*
 * Checks loading a level file end to end. It covers the tiles, models, light, board and scenery a
 * load builds, the settings that change what is built, and what is left after a refused load. The
 * tests built on LevelPlayFixture feed bytes from Described or the golden level into Load, then
 * inspect the level together with the models and events the services recorded. LevelModelLoad
 * loads through the script's InitLevel with the real model library; it counts file opens and log
 * lines to show that records naming one model, description or animation share a single read and
 * one budget. ShippedLevelLoad loads the shipped levels under AssetLoad and checks that each stays
 * within a quarter of every budget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "core/Settings.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/LevelPlayFixture.h"
#include "meshwriter/MeshWriter.h"
#include "platform/gfx/Recording.h"
#include "scene/BoundingBox.h"
#include "scene/ModelFixture.h"
#include "scene/PPartAnimation.h"
#include "scene/PRenderObject.h"
#include "scene/PSpline.h"
#include "support/AllocationWatch.h"
#include "support/FileOpens.h"
#include "support/KeptShadowMatrix.h"
#include "support/LoadRoom.h"
#include "support/RefusalSweep.h"
#include "support/ScriptRun.h"
#include "support/SourcePaths.h"

namespace {

using level_test::GoldenLevelBytes;
using level_test::LevelPlayFixture;
using plat::gfxx::D3DXVECTOR3;

class LevelLoad : public LevelPlayFixture {};

// Parses the text, then builds and serialises the level file; a parse error fails the test with
// its message, and bytes are still built from the description as it stands.
std::vector<uint8_t> Described(const std::string& text) {
    LevelDescription description;
    std::string error;
    EXPECT_TRUE(ParseLevelDescription(text, description, error)) << error;
    return WriteLevelFile(BuildLevelFile(description));
}

// The golden level loads and one Left key wins it once the box is open.
TEST_F(LevelLoad, TheGoldenLevelLoadsAndOneLeftRollWinsIt) {
    ASSERT_TRUE(Load(GoldenLevelBytes()));
    EXPECT_EQ(level->TileRecords.size(), 2u);
    EXPECT_EQ(level->PlatesLeft, 1);
    EXPECT_EQ(level->StartCell, level->CellAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(level->FinishCell, level->CellAt(D3DXVECTOR3(2.0f, 0.0f, 0.0f)));
    // Right after loading, the block hangs at the drop-in height and no frame time has passed yet.
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, CPLevel::kDropInHeight));
    EXPECT_TRUE(level->DroppingIn);
    EXPECT_EQ(DeltaTime, 0.0f);
    // Start runs the opening; PassUntil then drives frames until the box has opened and the block
    // has come to rest.
    level->Start();
    ASSERT_TRUE(PassUntil([&] { return level->OpeningDone; }));
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, CPLevel::kRestHeight));
    // Holding Left gives one move, which completes the level and stops the play clock.
    services->input.KeyLeftHeld = true;
    ASSERT_TRUE(PassUntil([&] { return level->Moves == 1; }));
    EXPECT_TRUE(Sent("command game_interface complete 1"));
    EXPECT_FALSE(level->PlayClockRunning);
}

// The path of the path view comes from a file as large as a level file at
// most; a larger one is refused unread and the level loads without it.
TEST_F(LevelLoad, APathFileLargerThanALevelFileIsLeftUnread) {
    // A file written as one byte and grown to one byte past the limit, so its size alone decides
    // the refusal.
    WriteBytes("data/spline.spl", Bytes("x"));
    std::filesystem::resize_file("data/spline.spl", kMostSplineFileBytes + 1);
    const AllocationWatch watch;
    ASSERT_TRUE(Load(GoldenLevelBytes()));
    // No allocation as large as the limit shows that the file was never read into memory.
    EXPECT_LT(watch.Largest(), kMostSplineFileBytes);
    EXPECT_FALSE(level->PathSpline);
    EXPECT_TRUE(log.Contains("File data\\spline.spl is damaged"));
}

TEST_F(LevelLoad, TheLoadedLevelHoldsItsModelsLightAndBoard) {
    // The map holds ten tiles (1 + 1 + 2 + 3 + 2 + 1), so PlatesLeft is 10 - 1 = 9; the file name
    // level8 gives the level number.
    ASSERT_TRUE(Load(Described("map\n...P\n.P..\n.S.F\n.PPP\n.W.P\nP...\nend\nstart 1 4\n"), "level8"));
    EXPECT_EQ(level->LevelNumber, 8);
    // The models are listed in the order the loader requests them, so a change of order also fails
    // the test.
    EXPECT_EQ(services->models,
              (std::vector<std::string>{"mansion.rdf@20", "plane.rdf@20", "finish.rdf@20", "plate_2.rdf@20",
                                        "strong.rdf@20", "teleenter.rdf@20", "teleexit.rdf@20", "weak.rdf@20",
                                        "ring.rdf@20", "ringdouble.rdf@20", "ringoff.rdf@20", "door.rdf@20",
                                        "doorshut.rdf@20", "skybox.rdf@20", "arrows.rdf@20", "cuboid_small1.rdf@20",
                                        "cuboid_small1.rdf@20", "blockshadow.rdf@20", "level1.rdf@0", "land.rdf@17"}));
    EXPECT_EQ(level->PlatesLeft, 9);
    EXPECT_EQ(level->Light.Type, plat::gfx::D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(level->Light.Diffuse.r, 0.99609375f);
    EXPECT_EQ(level->Light.Direction.z, -1.0f);
    EXPECT_EQ(level->Light.Range, 10000.0f);
    D3DXVECTOR3 thrown;
    const D3DXVECTOR3 point(3.0f, -2.0f, 7.0f);
    // Checks the loaded shadow matrix by where it sends one point.
    plat::gfxx::D3DXVec3TransformCoord(&thrown, &point, &ShadowMatrix);
    EXPECT_FLOAT_EQ(thrown.z, 0.5f);
    EXPECT_TRUE(level->PathCamera && level->BoxCamera);
    EXPECT_TRUE(level->BranchRoot);
}

// The settings "quadlevels", "static" and "plane" as a level is loaded.
struct SceneryCase {
    const char* label;
    int32_t quadlevels;
    int32_t staticMode;
    float plane;
};

void PrintTo(const SceneryCase& c, std::ostream* out) { *out << c.label; }

class LevelScenery : public LevelPlayFixture, public ::testing::WithParamInterface<SceneryCase> {
protected:
    // Each case changes the global settings, so they are restored after every test.
    ~LevelScenery() override { ResetSettings(); }
};

TEST_P(LevelScenery, TheTreeIsOfTheSetKindAndTheGroundAQuadAsLargeAsTheLevel) {
    const SceneryCase& c = GetParam();
    g_Settings.quadlevels = c.quadlevels;
    g_Settings.staticMode = c.staticMode;
    g_Settings.plane = c.plane;
    ASSERT_TRUE(Load(GoldenLevelBytes()));
    // A nonzero quadlevels builds a quad tree and no branch root; zero builds only the branch
    // root.
    EXPECT_EQ(static_cast<bool>(level->QuadTree), c.quadlevels != 0);
    EXPECT_EQ(static_cast<bool>(level->BranchRoot), c.quadlevels == 0);
    if (level->QuadTree) {
        ASSERT_NE(level->QuadTree->GetBox(), nullptr);
        // The tree's box spans ±1500 in x and y and ±100 in height, and for the golden level no
        // item is placed in it.
        EXPECT_EQ(level->QuadTree->GetBox()->minimum, D3DXVECTOR3(-1500.0f, -1500.0f, -100.0f));
        EXPECT_EQ(level->QuadTree->GetBox()->maximum, D3DXVECTOR3(1500.0f, 1500.0f, 100.0f));
        EXPECT_TRUE(level->QuadTree->GetItems().empty());
    }
    // The land model is requested exactly once when plane is nonzero, and not at all when it is
    // zero.
    const bool land = std::count(services->models.begin(), services->models.end(), "land.rdf@17") == 1;
    ASSERT_EQ(land, c.plane != 0.0f);
    ASSERT_EQ(static_cast<bool>(level->LandModel), land);
    if (!land) {
        return;
    }
    EXPECT_TRUE(level->LandModel->IsVisible());
    const auto* const ground = dynamic_cast<const CPRenderObject*>(level->LandModel->GetRenderable().Get());
    ASSERT_NE(ground, nullptr);
    const std::vector<CPVertex>& quad = ground->GetLocalVertices();
    ASSERT_EQ(quad.size(), 4u);
    // Each row is x, y and the two texture pairs: the first pair spans 0..1 across the quad and
    // the second 0..600.
    const float expected[4][6] = {{-1500, -1500, 0, 0, 0, 0},
                                  {1500, -1500, 1, 0, 600, 0},
                                  {1500, 1500, 1, 1, 600, 600},
                                  {-1500, 1500, 0, 1, 0, 600}};
    for (size_t i = 0; i < quad.size(); ++i) {
        const CPVertex& v = quad[i];
        // All four corners share the height -0.6 and a normal whose z is 1.
        EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.nz, v.u0, v.v0, v.u1, v.v1}),
                  (std::vector<float>{expected[i][0], expected[i][1], -0.6f, 1.0f, expected[i][2], expected[i][3],
                                      expected[i][4], expected[i][5]}))
            << "corner " << i;
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    }
    EXPECT_EQ(ground->GetWorldVertices().size(), 4u);
    // Two triangles, over corners 0, 1, 2 and 0, 2, 3.
    EXPECT_EQ(ground->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LevelScenery,
    ::testing::Values(SceneryCase{"Defaults", 0, 0, 0.5f}, SceneryCase{"QuadTree", 3, 0, 0.5f},
                      SceneryCase{"StaticBuffers", 0, 1, 0.5f}, SceneryCase{"QuadTreeInStaticBuffers", 2, 1, 0.5f},
                      SceneryCase{"NoGround", 0, 0, 0.0f}),
    [](const ::testing::TestParamInfo<SceneryCase>& info) { return std::string(info.param.label); });

// The setting "static" as a level is loaded while the renderer runs, on a
// recording device, with what its static buffers held before.
struct StaticCase {
    const char* label;
    int32_t staticMode;
    bool locked;
};

void PrintTo(const StaticCase& c, std::ostream* out) { *out << c.label; }

class LevelStaticBuffers : public LevelPlayFixture, public ::testing::WithParamInterface<StaticCase> {
protected:
    void SetUp() override {
        // Copies the error and simple effects and the error texture from the source data before
        // the renderer begins on a recording device with a 64 by 64 screen.
        for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        g_Settings.screenWidth = g_Settings.screenHeight = 64;
        render = new CPRender([this] { return plat::gfx::CreateRecordingDirect3D(&recording); });
        ASSERT_TRUE(render->Begin());
    }
    ~LevelStaticBuffers() override {
        // The level is destroyed first, then the renderer reference is dropped and garbage is
        // collected, before the material manager and the settings are reset.
        level.reset();
        render = nullptr;
        CollectGarbage();
        materials.reset();
        ResetSettings();
    }

    std::unique_ptr<CPMaterialManager> materials = std::make_unique<CPMaterialManager>();
    plat::gfx::Recording recording;
    CPRefPtr<CPRender> render;
};

TEST_P(LevelStaticBuffers, AreLockedWholeWhileTheSceneryTreeIsBuilt) {
    g_Settings.staticMode = GetParam().staticMode;
    ASSERT_NE(render->GetStaticBlock(), nullptr);
    CPIVertexBuffer& buffer = *render->GetStaticBlock()->GetBuffer();
    // A whole lock, a three-vertex reservation and an unlock leave a held range that the load
    // either keeps or gives up.
    ASSERT_TRUE(buffer.Lock(0, 0, true));
    CPVertexRange before;
    ASSERT_TRUE(buffer.Reserve(3, 3, before));
    buffer.Unlock();
    ASSERT_TRUE(Load(GoldenLevelBytes()));
    EXPECT_EQ(buffer.Holds(before), !GetParam().locked) << "a whole lock gives up what the buffers held";
    EXPECT_FALSE(buffer.IsLocked()) << "and is undone after the build";
}

// Wherever a level is refused, even while its quad tree is built into them,
// the buffers are left unlocked for the next.
TEST_P(LevelStaticBuffers, AreUnlockedWhereverTheLoadIsRefused) {
    g_Settings.staticMode = GetParam().staticMode;
    // Builds a quad tree into the static buffers, so refusals can also strike during that build.
    g_Settings.quadlevels = 3;
    const CPIVertexBuffer& buffer = *render->GetStaticBlock()->GetBuffer();
    const std::vector<uint8_t> bytes = GoldenLevelBytes();
    // The second identical load counts how many memory requests a load makes once the shared data
    // exists; each of those requests is refused in turn below.
    ASSERT_TRUE(Load(bytes)) << "the first load fills what later loads share";
    const uint64_t first = LiveMemory::Requests();
    ASSERT_TRUE(Load(bytes));
    const uint64_t points = LiveMemory::Requests() - first;
    for (uint64_t point = 0; point < points; ++point) {
        {
            // The refusal lasts only for its scope, so the check below runs with memory granted
            // again.
            const LiveMemory::Refusal refusal(point);
            Load(bytes);
        }
        ASSERT_FALSE(buffer.IsLocked()) << "refused at point " << point << " of " << points;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, LevelStaticBuffers,
                         ::testing::Values(StaticCase{"StaticOn", 1, true}, StaticCase{"StaticOff", 0, false}),
                         [](const ::testing::TestParamInfo<StaticCase>& info) { return std::string(info.param.label); });

TEST_F(LevelLoad, TheBoardSitsUnderTheMiddleOfTheTiles) {
    // Tiles from x -8 to 4 and y -2 to 6.
    ASSERT_TRUE(Load(Described("origin 4 6\nmap\nF......\n.......\n.......\n.......\n......P\nend\nstart 5 7\n")));
    // Midway between -8 and 4 is -2, and midway between -2 and 6 is 2; the board sits at height
    // -4, and the box focus is the same point at height 0.
    EXPECT_EQ(level->BoardModel->GetPosition(), D3DXVECTOR3(-2.0f, 2.0f, -4.0f));
    EXPECT_EQ(level->BoxFocus, D3DXVECTOR3(-2.0f, 2.0f, 0.0f));
}

// Level numbers with a negative remainder by 7 have no board.
TEST_F(LevelLoad, ANegativeLevelNumberLoadsNoBoard) {
    ASSERT_TRUE(Load(GoldenLevelBytes(), "level-2"));
    EXPECT_FALSE(level->BoardModel);
    EXPECT_EQ(level->LevelNumber, -2);
}

TEST_F(LevelLoad, CheRecordsAreTilesOfNoTypeOutsideSingleMode) {
    // Two map tiles and one chest object: outside single mode the object adds a third record, of
    // type TileEmpty.
    level_test::WriteLevel("level1", Described("map\nPF\nend\nstart 1 2\nobject 4 4 chest1\n"));
    ASSERT_TRUE(level->Load("level1", false, false));
    EXPECT_EQ(level->TileRecords.size(), 3u);
    EXPECT_EQ(level->TileRecords.back().Type, TileEmpty);
}

TEST_F(LevelLoad, SingleModeDropsCheRecords) {
    level_test::WriteLevel("level1", Described("map\nPF\nend\nstart 1 2\nobject 4 4 chest1\n"));
    ASSERT_TRUE(level->Load("level1", true, false));
    EXPECT_TRUE(level->SingleMode);
    // Only the two map tiles remain.
    EXPECT_EQ(level->TileRecords.size(), 2u);
}

struct FailureCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool written;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LevelLoadFailureTest : public LevelPlayFixture, public ::testing::WithParamInterface<FailureCase> {};

// A file that cannot be played builds nothing, says why in one line, and
// the level then refuses to start and sends the game back.
TEST_P(LevelLoadFailureTest, AFailedLoadBuildsNothingAndTheLevelDoesNotStart) {
    // The missing case writes nothing, so Load finds no file.
    if (GetParam().written) {
        level_test::WriteLevel("level1", GetParam().bytes);
    }
    EXPECT_FALSE(level->Load("level1", false, false));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(level->IsLoaded());
    EXPECT_FALSE(level->PathCamera);
    EXPECT_FALSE(level->BlockModel);
    EXPECT_TRUE(level->TileRecords.empty());
    EXPECT_TRUE(services->models.empty());
    level->Start();
    EXPECT_FALSE(level->Updater);
    // The params are empty but still follow a space, because RecordingServices joins the script,
    // the command and the params with spaces.
    EXPECT_EQ(services->events, (std::vector<std::string>{"command main game_back "}));
}

std::string FailureCaseName(const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; }

std::vector<uint8_t> Cut(size_t length) {
    // Keeps the first length bytes of the golden level.
    return {GoldenLevelBytes().begin(), GoldenLevelBytes().begin() + static_cast<std::ptrdiff_t>(length)};
}

INSTANTIATE_TEST_SUITE_P(
    Files, LevelLoadFailureTest,
    ::testing::Values(FailureCase{"missing", {}, false}, FailureCase{"cut_short", Cut(100), true},
                      FailureCase{"no_start", Described("map\nPF\nend\n"), true},
                      FailureCase{"start_off_the_board", Described("map\nPF\nend\nobject 30 0 player\n"), true}),
    FailureCaseName);

}  // namespace

namespace {

using meshwriter::MeshWriter;
using meshwriter::PartKey;
using meshwriter::PartTrack;
using scene_test::Lines;
using scene_test::LinesWith;
using scene_test::PlainTriangle;

// A level loaded as a script's InitLevel loads it, with the real model
// library over a recording renderer: the smallest level and records that
// name models.
class LevelModelLoad : public scene_test::ModelFixture {
protected:
    void TearDown() override {
        // The level is destroyed before the model fixture's own teardown runs.
        DestroyLevel();
        ModelFixture::TearDown();
    }

    static void WriteLevelNaming(const std::string& model, int records) {
        // A two-tile map and its start, followed by one object line chk<n>_<model> at (0,0) for
        // each record.
        std::string text = "map\nPF\nend\nstart 1 1\n";
        for (int i = 0; i < records; ++i) {
            text += "object 0 0 chk" + std::to_string(i + 1) + "_" + model + "\n";
        }
        level_test::WriteLevel("level1", Described(text));
    }

    // Loads through the script function, as the game does.
    static void InitLevel() { RunProbe("InitLevel('level1')"); }

    // The models the records placed, in file order.
    static std::vector<CPRefPtr<CPGameObject>> RecordModels() {
        std::vector<CPRefPtr<CPGameObject>> models;
        for (const LevelCheckPoint& checkPoint : GetLevel()->CheckPoints) {
            models.push_back(checkPoint.Object);
        }
        return models;
    }

    KeptShadowMatrix shadow;
};

// Forty records name top.rdf, whose levels of detail fan out to 256 models:
// the level reads each file once, and its budget of models, reached in the
// 33rd record, is logged once, as is each record's own limit.
TEST_F(LevelModelLoad, RecordsNamingOneModelReadItsFilesOnceAndShareOneBudget) {
    // leaf, mid and top are chained by their lod lines, so reading top pulls in mid and leaf as
    // well.
    WritePlainModel("leaf.rdf", {PlainTriangle("leaf")});
    WritePlainModel("mid.rdf", {PlainTriangle("mid")}, Lines("lod = leaf.rdf, 50\n", 20));
    WritePlainModel("top.rdf", {PlainTriangle("top")}, Lines("lod = mid.rdf, 100\n", 20));
    WriteLevelNaming("top", 40);
    FileOpens opens("data/meshes");
    LogCapture log;
    InitLevel();
    ASSERT_TRUE(GetLevel()->IsLoaded());
    // Each model and mesh file is opened once, however many records name it.
    for (const char* file : {"top.rdf", "top.rdf.msh", "mid.rdf", "mid.rdf.msh", "leaf.rdf", "leaf.rdf.msh"}) {
        EXPECT_EQ(opens.Count(file), 1) << file;
    }
    EXPECT_EQ(LinesWith(log, "Data\\Meshes\\top.rdf makes more than 256 models"), 1);
    EXPECT_EQ(LinesWith(log, "Level Data\\Levels\\level1.lvl makes more than 8192 models"), 1);
    size_t built = 0;
    for (const CPRefPtr<CPGameObject>& model : RecordModels()) {
        built += model->GetName() == "top" ? 1 : 0;
    }
    // The level's budget of 8192 models holds 32 records of 256 models each, so the 33rd record is
    // the one that crosses it.
    EXPECT_EQ(built, 32u) << "each record whole until the level's budget";
}

// Records naming a model with a description document as deep as one can
// be share one document, read once.
TEST_F(LevelModelLoad, RecordsNamingOneModelShareItsDescriptionDocument) {
    std::string deep;
    // Built inside out: each pass wraps the previous text in a new element, so the outermost
    // element carries the highest index and the depth is exactly kMostNestingLevels.
    for (int i = 0; i < kMostNestingLevels; ++i) {
        deep = "<a x='" + std::to_string(i) + "'>" + deep + "</a>";
    }
    WriteBytes("data/descriptions/deep.xml", Bytes(deep));
    WritePlainModel("deep.rdf", {PlainTriangle("deep")}, "description = deep.xml\n");
    WriteLevelNaming("deep", 20);
    FileOpens opens("data/descriptions");
    InitLevel();
    const std::vector<CPRefPtr<CPGameObject>> models = RecordModels();
    ASSERT_EQ(models.size(), 20u);
    ASSERT_NE(models[0]->GetDescription().RootElement(), nullptr);
    for (const CPRefPtr<CPGameObject>& model : models) {
        // One address for every record means one shared document, not copies.
        EXPECT_EQ(&model->GetDescription(), &models[0]->GetDescription());
    }
    EXPECT_EQ(opens.Count("deep.xml"), 1);
}

// A lid with three keys of a part animation.
void WriteLidModel(const std::string& animationEntries) {
    PartKey key;
    // Three identical keys, each an identity matrix at time 1; only the sharing is tested, not
    // playback.
    key.matrix = plat::gfxx::IdentityMatrix();
    key.time = 1.0f;
    for (const char* file : {"x.anm", "y.anm"}) {
        // x.anm and y.anm get the same content; the entries passed in decide which file is used.
        WriteBytes(std::string("data/animations/") + file, MeshWriter::PartAnimationFile({PartTrack{"Lid", {key, key, key}}}));
    }
    meshwriter::PlainNode box = PlainTriangle("box");
    box.children.push_back(PlainTriangle("lid"));
    WriteBytes("data/meshes/box.msh", MeshWriter::PlainFile({box}));
    WriteBytes("data/meshes/box.rdf", Bytes("mesh = box.msh\n[lid]\nanimation = " + animationEntries + "\n"));
}

// Entries "<letter>0,<file>;<letter>1,<file>...".
std::string AnimationEntries(char letter, const std::string& file, int count) {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        // ('a', "x.anm", 3) gives "a0,x.anm;a1,x.anm;a2,x.anm".
        entries += (i == 0 ? "" : ";") + std::string(1, letter) + std::to_string(i) + "," + file;
    }
    return entries;
}

// Every entry of every record naming one part-animation file plays the keys
// the level read once.
TEST_F(LevelModelLoad, PartAnimationEntriesShareTheKeysOfOneRead) {
    WriteLidModel(AnimationEntries('a', "x.anm", 30));
    WriteLevelNaming("box", 10);
    FileOpens opens("data/animations");
    InitLevel();
    std::set<const PartAnimationKeys*> keys;
    size_t animations = 0;
    for (const CPRefPtr<CPGameObject>& model : RecordModels()) {
        const CPRefPtr<CPGameObject> lid = model->FindChild("lid");
        ASSERT_TRUE(lid);
        for (int i = 0; i < 30; ++i) {
            const CPRefPtr<CPPartAnimation> animation = lid->FindAnimation("a" + std::to_string(i));
            ASSERT_TRUE(animation) << i;
            EXPECT_EQ(animation->GetTarget(), lid.Get());
            // Collects each animation's key object by address; a single address across all 300
            // animations shows a single read.
            keys.insert(animation->GetKeys().get());
            ++animations;
        }
    }
    EXPECT_EQ(animations, 300u);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(opens.Count("x.anm"), 1);
}

// A level whose part animation would take the live memory past its ceiling
// is refused whole, by a line naming the level and the file, as the script
// that asked for it sees: the level is not loaded, and the script goes on.
TEST_F(LevelModelLoad, AnAnimationPastTheLiveCeilingRefusesTheLevelByName) {
    WriteLidModel(AnimationEntries('x', "x.anm", 1));
    PartKey key;
    key.matrix = plat::gfxx::IdentityMatrix();
    key.time = 1.0f;
    // Rewrites x.anm with 400000 keys, so building it goes past the room given below.
    WriteBytes("data/animations/x.anm",
               MeshWriter::PartAnimationFile({PartTrack{"Lid", std::vector<PartKey>(400000, key)}}));
    WriteLevelNaming("box", 5);
    LogCapture log;
    {
        // The room is limited only inside this scope, while the script runs.
        const LiveRoom room(16 << 20);
        // The script raises an error if InitLevel reports success, so a refusal has to come back
        // as a failed return the script can carry on from.
        RunProbe("if InitLevel('level1') then error('loaded') end");
    }
    EXPECT_FALSE(GetLevel()->IsLoaded());
    EXPECT_TRUE(GetLevel()->CheckPoints.empty()) << "nothing of the refused load stays";
    // The sky loaded for the refused level is undone as well.
    EXPECT_EQ(GetRender()->GetSky(), nullptr) << "nor the sky it loaded";
    EXPECT_EQ(LinesWith(log, "is refused"), 1);
    EXPECT_TRUE(log.Contains("Level Data\\Levels\\level1.lvl is refused: building Data\\Animations\\x.anm would "
                             "take more than the 512 MB the game may hold"));
    // The refusal is reported by name, not as a general memory failure.
    EXPECT_FALSE(log.Contains("not enough memory"));
}

}  // namespace

namespace {

// The game's own levels, loaded whole from the shipped data, refuse nothing
// and make at most a quarter of each budget, and hold at most a quarter of
// the live memory ceiling.
class ShippedLevelLoad : public LevelModelLoad, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevelLoad, RefusesNothingAndMakesAQuarterOfEachBudgetAtMost) {
    // Replaces the test's data folder with a link to the shipped data, so the real files are
    // loaded.
    std::filesystem::remove_all("data");
    std::filesystem::create_directory_symlink(SourceDir() + "/data", "data");
    LogCapture log;
    // Live memory before the load, used to bound what the level still holds afterwards.
    const uint64_t before = LiveMemory::Bytes();
    AssetLoad::Build("Level test", [&](AssetLoad& test) {
        RunProbe("InitLevel('level" + std::to_string(GetParam()) + "')");
        ASSERT_TRUE(GetLevel()->IsLoaded());
        EXPECT_FALSE(log.Contains("makes more than"));
        EXPECT_FALSE(log.Contains("is refused"));
        for (size_t kind = 0; kind < AssetLoad::kKindCount; ++kind) {
            const auto which = static_cast<AssetLoad::Kind>(kind);
            // Each kind of asset may take at most a quarter of its budget.
            EXPECT_LE(test.Taken(which), AssetLoad::Budget(which) / 4) << "kind " << kind;
        }
    });
    EXPECT_LE(LiveMemory::Bytes(), before + LiveMemory::Ceiling() / 4);
}

// Range(1, 13) loads levels 1 to 12, whose tests are named Level1 to Level12.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelLoad, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
