// Every kind of load the scene and the game build from files, refused at
// each allocation of a small fixture (or at points spread over a large one),
// gives back everything it took and then loads whole. A model's own sweep is
// MeshLibraryTest's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DynamicSky/PCloudLayer.h"
#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyFixture.h"
#include "Render/PRender.h"
#include "core/PFileWriter.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/PLevel.h"
#include "game/weapons/PWeaponsSystem.h"
#include "platform/Random.h"
#include "scene/ModelFixture.h"
#include "scene/PParticlesManager.h"
#include "scene/PSpline.h"
#include "scene/ParticleData.h"
#include "scene/SplineFile.h"
#include "support/KeptShadowMatrix.h"
#include "support/RefusalSweepExpect.h"

namespace {

using scene_test::PlainTriangle;

struct LoadCase {
    const char* name;
    // Runs the load whole and lets go of what it made; whether it was made.
    std::function<bool()> load;
    uint64_t mostPoints = UINT64_MAX;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// A load into an object the game keeps when the load is refused.
struct KeptCase {
    const char* name;
    // Makes the load to sweep (refusal::KeepingRefused), its object anew
    // for each test.
    std::function<std::function<bool()>()> load;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

// Two tiles and a finish, a record naming a model, two cars and their paths:
// its points are too many to try each.
constexpr const char* kLevelWithCars =
    "map\nPSF\nend\nstart 1 1\nobject 4 4 chk1_box\nobject 10 10 enemy1\nobject 30 10 enemy2\n"
    "path c_path 0 0 40 0 40 40\npath left 0 0 40 0 40 40\npath right 0 0 40 0 40 40\n";

// Every tile kind on one row: plate, strong, weak, a ring of each kind, a
// door, a teleport's entry and exit, the finish.
constexpr const char* kEveryTile =
    "tile R ring,1,2\ntile o ringdouble,2\ntile d doorxplus,1,0\ntile T teleenter,1\ntile E teleexit,1\n"
    "map\nPSWRodTEF\nend\nstart 1 1\n";

// The models a level loads but "level1.rdf", left out so that the fallback
// is loaded in its place.
constexpr const char* kLevelModels[] = {
    "mansion.rdf",  "plane.rdf",  "finish.rdf",      "plate_2.rdf",  "strong.rdf",        "teleenter.rdf",
    "teleexit.rdf", "weak.rdf",   "ring.rdf",        "ringdouble.rdf", "ringoff.rdf",     "door.rdf",
    "doorshut.rdf", "skybox.rdf", "arrows.rdf",      "cuboid_small1.rdf", "blockshadow.rdf", "land.rdf"};

// A game folder over a recording device, into which a test writes what it
// loads.
class LoadFixture : public scene_test::ModelFixture {
protected:
    // A level seeds the random sequence from the clock.
    void TearDown() override {
        plat::SeedRand(1);
        ModelFixture::TearDown();
    }

    // A frame, as the game's next pass would draw after the load, and what
    // the recording device noted of the drawing forgotten.
    void FrameForgotten() {
        Frame();
        recording_.calls = {};
        recording_.draws = {};
        recording_.copies = {};
    }

    // The engine's own files of the names under "data/".
    static void CopyGameFiles(const std::vector<const char*>& files) {
        for (const char* file : files) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
    }

    // The path of the path view every level shares.
    static void WriteSharedPath() {
        CPFileWriter path(CPSpline::kFileName);
        scene_test::WritePathRecord(path, scene_test::Polygon({{0, 0, 0}, {800, 0, 0}, {800, 800, 0}}));
        ASSERT_EQ(path.Save(), plat::S_OK);
    }

    static std::vector<uint8_t> LevelBytes(const std::string& text) {
        LevelDescription description;
        std::string error;
        EXPECT_TRUE(ParseLevelDescription(text, description, error)) << error;
        return WriteLevelFile(BuildLevelFile(description));
    }

    KeptShadowMatrix shadow;
};

// A game folder holding a little of every kind: a model with a material,
// a child, a sprite and a level of detail (every model the level names
// falls back to it), a sky with a body, a cloud layer and weather, the
// shared path, a level with cars, the particle files and a weapon table
// whose shot carries the model.
class LoadFolder : public LoadFixture {
protected:
    void SetUp() override {
        LoadFixture::SetUp();
        CopyGameFiles({"effects/sky_dome.fx", "effects/sun_add.fx", "effects/sun_blend.fx", "effects/skyscape_light.fx",
                       "textures/sky.tga", "textures/sun.tga"});
        meshwriter::PlainNode root = PlainTriangle("box");
        root.children.push_back(PlainTriangle("lid"));
        WritePlainModel("box.rdf", {root},
                        "[box]\neffectfile = simple.fx\ntexturefile1 = error.tga\nsprite = s0,0,0,0,1\n"
                        "lod = lid.rdf, 10\n");
        WritePlainModel("lid.rdf", {PlainTriangle("lid")});
        WriteModel("wrong.rdf", "mesh = box.rdf.msh\n");
        skytest::SkyText sky;
        sky.layers = {"layer.txt"};
        WriteBytes("data/clouds/skyscape1.txt", Bytes(sky.Text()));
        WriteBytes("data/clouds/layer.txt", Bytes(skytest::kLayer));
        WriteBytes("data/clouds/puff.txt", Bytes(skytest::kPuff));
        WriteBytes("data/clouds/weather.txt", Bytes("states 1\n" + skytest::WeatherState("layer.txt", 1.0f)));
        WriteSharedPath();
        WriteBytes("data/levels/level1.lvl", LevelBytes(kLevelWithCars));
        scene_test::ParticleFiles().Write();
        WriteBytes("data/weapons.dat", Bytes("sparks sparks spark;0;0.1;10;0;1;0.5;none\n"
                                             "gun simple box.rdf;player;1;2;x;none\n"));
    }
};

class LoadRefusalTest : public LoadFolder, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRefusalTest, RefusedAtEveryAllocationLeavesNothingBehind) {
    const auto load = [this] {
        const bool made = GetParam().load();
        FrameForgotten();
        return made;
    };
    ExpectRefusedAtEveryPointLeavingNothing(load, 0, GetParam().mostPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadRefusalTest,
    ::testing::Values(
        LoadCase{"ALevelWithCars",
                 [] {
                     const bool loaded = CreateLevel("level1", false, false)->IsLoaded();
                     DestroyLevel();
                     GetRender()->DropSky();
                     return loaded;
                 },
                 500},
        LoadCase{"TheSky",
                 [] {
                     CPDynamicSky sky;
                     return sky.Load("skyscape1.txt") && sky.FindLayer("layer.txt") != nullptr;
                 }},
        LoadCase{"ACloudLayer",
                 [] {
                     CPCloudLayer layer;
                     layer.Load("layer.txt");
                     return !layer.GetClouds().empty();
                 }},
        LoadCase{"AWeatherFile",
                 [] {
                     CPSkyWeather weather;
                     weather.Load("weather.txt");
                     return !weather.GetStates().empty();
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

class KeptLoadRefusalTest : public LoadFolder, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptLoadRefusalTest, RefusedAtEveryAllocationKeepsNothingOfIt) {
    ExpectRefusedAtEveryPointLeavingNothing(GetParam().load(), 0);
}

// The particles and the weapons, which the game holds from its start
// whether their files load or not.
INSTANTIATE_TEST_SUITE_P(
    Loads, KeptLoadRefusalTest,
    ::testing::Values(KeptCase{"TheParticleDefinitions",
                               [] {
                                   return refusal::KeepingRefused(
                                       [] { return CPRefPtr<CPParticlesManager>(new CPParticlesManager); },
                                       [](const CPRefPtr<CPParticlesManager>& particles) {
                                           return particles->Begin();
                                       });
                               }},
                      KeptCase{"TheWeaponTable",
                               [] {
                                   return refusal::KeepingRefused(
                                       [] { return CPRefPtr<CPWeaponsSystem>(new CPWeaponsSystem); },
                                       [](const CPRefPtr<CPWeaponsSystem>& weapons) {
                                           const std::vector<CPRefPtr<CPShot>>* const gun =
                                               weapons->Begin() ? weapons->FindWeapon("gun") : nullptr;
                                           return gun != nullptr && !gun->empty();
                                       });
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest level that goes through every stage of a level's load: a
// tile of every kind, the models every level loads, each one triangle with
// a material, the fallback model, the sky's dome, the shared path, the
// ground and the tree. What makes a level's points many is the models every
// level loads whatever its file holds (a hundred or more points each) and
// the sky; a tile costs a few.
class LevelRefusalTest : public LoadFixture {
protected:
    void SetUp() override {
        LoadFixture::SetUp();
        CopyGameFiles({"effects/sky_dome.fx", "effects/terrain2.fx", "effects/test.fx", "textures/sky.tga",
                       "textures/level1/color.dds", "textures/level1/detail1.dds"});
        const std::string material = "[wrong]\neffectfile = simple.fx\ntexturefile1 = error.tga\n";
        WritePlainModel("wrong.rdf", {PlainTriangle("wrong")}, material);
        for (const char* model : kLevelModels) {
            WriteModel(model, "mesh = wrong.rdf.msh\n" + material);
        }
        // The dome alone: the sky's bodies and clouds have a sweep of their
        // own, and each vertex object of the sky costs every run a
        // megabyte.
        skytest::SkyText sky;
        sky.bodies = 0;
        sky.textures = {};
        sky.layers = {};
        WriteBytes("data/clouds/skyscape1.txt", Bytes(sky.Text()));
        WriteBytes("data/clouds/weather.txt", Bytes("states 0\n"));
        WriteSharedPath();
        WriteBytes("data/levels/level1.lvl", LevelBytes(kEveryTile));
    }
};

TEST_F(LevelRefusalTest, RefusedAtEveryAllocationLeavesNothingBehind) {
    const auto load = [this] {
        const CPLevel* const level = CreateLevel("level1", false, false);
        const bool made = level->IsLoaded() && level->TileRecords.size() == 9 && GetRender()->GetSky() != nullptr;
        DestroyLevel();
        GetRender()->DropSky();
        FrameForgotten();
        return made;
    };
    ExpectRefusedAtEveryPointLeavingNothing(load, 1000);
}

}  // namespace
