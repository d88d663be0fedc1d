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

// Two tiles and a finish, a record naming a model, two cars and their paths.
std::vector<uint8_t> LevelBytes() {
    const std::string text =
        "map\nPSF\nend\nstart 1 1\nobject 4 4 chk1_box\nobject 10 10 enemy1\nobject 30 10 enemy2\n"
        "path c_path 0 0 40 0 40 40\npath left 0 0 40 0 40 40\npath right 0 0 40 0 40 40\n";
    LevelDescription description;
    std::string error;
    EXPECT_TRUE(ParseLevelDescription(text, description, error)) << error;
    return WriteLevelFile(BuildLevelFile(description));
}

// A game folder holding a little of every kind: a model with a material,
// a child, a sprite and a level of detail (every model the level names
// falls back to it), a sky with a body, a cloud layer and weather, the
// shared path, a level with cars, the particle files and a weapon table
// whose shot carries the model.
class LoadRefusalTest : public scene_test::ModelFixture, public ::testing::WithParamInterface<LoadCase> {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        for (const char* file : {"effects/sky_dome.fx", "effects/sun_add.fx", "effects/sun_blend.fx",
                                 "effects/skyscape_light.fx", "textures/sky.tga", "textures/sun.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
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
        CPFileWriter path(CPSpline::kFileName);
        scene_test::WritePathRecord(path, scene_test::Polygon({{0, 0, 0}, {800, 0, 0}, {800, 800, 0}}));
        ASSERT_EQ(path.Save(), plat::S_OK);
        WriteBytes("data/levels/level1.lvl", LevelBytes());
        scene_test::ParticleFiles().Write();
        WriteBytes("data/weapons.dat", Bytes("sparks sparks spark;0;0.1;10;0;1;0.5;none\n"
                                             "gun simple box.rdf;player;1;2;x;none\n"));
    }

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

    KeptShadowMatrix shadow;
};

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
        LoadCase{"ALevel",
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
                 }},
        LoadCase{"TheParticleDefinitions",
                 [] {
                     const CPRefPtr<CPParticlesManager> particles(new CPParticlesManager);
                     return particles->Begin();
                 }},
        LoadCase{"TheWeaponTable",
                 [] {
                     const CPRefPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
                     const bool loaded = weapons->Begin();
                     const std::vector<CPRefPtr<CPShot>>* const gun = weapons->FindWeapon("gun");
                     return loaded && gun != nullptr && !gun->empty();
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
