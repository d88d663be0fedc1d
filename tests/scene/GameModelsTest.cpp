// The game's own models in data/meshes: what the mesh writer tool writes,
// and what the level expects of them when they load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "meshwriter/GameModels.h"
#include "scene/ModelFixture.h"
#include "scene/RayQuery.h"
#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;
using plat::gfxx::D3DXVECTOR3;

// The checked-in meshes under the source tree: the first test compares them byte for byte with the
// tool's output, and SetUp copies them into the fixture's folder.
const fs::path kGameMeshes = fs::path(SourceDir()) / "data" / "meshes";

TEST(GameModels, TheDataIsWhatTheToolWrites) {
    // Each ModelFile pairs a file name with the exact bytes the writer produces; any difference
    // fails and names the command that rewrites the folder.
    for (const meshwriter::ModelFile& file : meshwriter::GameModels()) {
        EXPECT_EQ(ReadBytes(kGameMeshes / file.name), file.bytes)
            << file.name << " differs: run meshwriter data/meshes";
    }
}

class GameModelsTest : public scene_test::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Copies every file found in the source folder, listed by GameModels or not, under
        // data/meshes of the fixture's folder, so LoadModel reads the same bytes the game ships.
        for (const fs::directory_entry& entry : fs::directory_iterator(kGameMeshes)) {
            WriteBytes("data/meshes/" + entry.path().filename().string(), ReadBytes(entry.path()));
        }
    }

    CPRefPtr<CPGameObject> Load(const std::string& name) {
        // The second argument is the load's layer offset. EXPECT_TRUE rather than ASSERT_TRUE lets
        // the helper still return the null pointer, so each caller decides whether to stop.
        CPRefPtr<CPGameObject> model = library.LoadModel(name, 20);
        EXPECT_TRUE(model) << name;
        return model;
    }
};

TEST_F(GameModelsTest, EveryModelLoadsWithoutTheFallback) {
    for (const meshwriter::ModelFile& file : meshwriter::GameModels()) {
        // Only .rdf descriptions are loaded; the other listed files are skipped.
        if (fs::path(file.name).extension() != ".rdf") {
            continue;
        }
        const CPRefPtr<CPGameObject> model = Load(file.name);
        ASSERT_TRUE(model);
        // Only wrong.rdf may yield an object named "wrong"; any other model of that name means its
        // load fell back to the fallback model.
        EXPECT_EQ(model->GetName() == "wrong", file.name == "wrong.rdf") << file.name;
        EXPECT_NE(model->GetRenderable()->GetMaterial(), nullptr) << file.name;
    }
}

TEST_F(GameModelsTest, TheBlockFillsOneCellAndTilesTopAtZero) {
    const CPRefPtr<CPGameObject> block = Load("cuboid_small1.rdf");
    // One part volume of half extents 1 spans 2 units on each axis, the block's one cell.
    ASSERT_EQ(block->GetPartVolumes().size(), 1u);
    EXPECT_EQ(block->GetPartVolumes()[0].GetHalfExtents(), D3DXVECTOR3(1, 1, 1));
    const CPRefPtr<CPGameObject> plate = Load("plate_3.rdf");
    const CPBoundingVolume& tile = plate->GetPartVolumes().at(0);
    // The tile's top face, centre z plus half height, must sit exactly at z = 0, and a half width
    // under 1 keeps it inside a 2-unit cell.
    EXPECT_FLOAT_EQ(tile.GetCentre().z + tile.GetHalfExtents().z, 0.0f);
    EXPECT_LT(tile.GetHalfExtents().x, 1.0f);
}

// Picked from above as the level's camera would: the cursor over an arrow
// finds the arrow itself, never its hidden highlighted form.
TEST_F(GameModelsTest, EachArrowCanBePickedFromAbove) {
    const CPRefPtr<CPGameObject> arrows = Load("arrows.rdf");
    arrows->SetPosition(D3DXVECTOR3(4, 4, 0.1f));
    arrows->UpdateTransform();
    const struct {
        const char* name;
        D3DXVECTOR3 offset;
    } arrowCells[] = {{"up", {0, 2, 0}}, {"down", {0, -2, 0}}, {"left", {-2, 0, 0}}, {"right", {2, 0, 0}}};
    for (const auto& arrow : arrowCells) {
        // Each arrow has a highlighted twin named with "_a" that starts hidden; the ray below must
        // hit the visible arrow, not the twin.
        EXPECT_FALSE(arrows->FindChild(std::string(arrow.name) + "_a")->IsVisible());
        RayQuery query;
        // The ray starts 20 units above the arrow's cell, 2 units from the model's centre, and
        // points straight down; a length of 100 covers the whole drop.
        query.origin = D3DXVECTOR3(4, 4, 20) + arrow.offset;
        query.direction = D3DXVECTOR3(0, 0, -1);
        query.length = 100.0f;
        ASSERT_TRUE(arrows->IntersectRay(query)) << arrow.name;
        EXPECT_EQ(query.hitObject->GetName(), arrow.name);
    }
}

TEST_F(GameModelsTest, TheMansionHasEveryLampOfTheLightSteps) {
    const CPRefPtr<CPGameObject> mansion = Load("mansion.rdf");
    // Lit parts start hidden and their "_off" twins start shown, so every light step begins dark.
    std::vector<std::string> parts = {"window9", "window12", "forta11", "forta12", "top13"};
    for (int n = 1; n <= 10; ++n) {
        parts.push_back("light" + std::to_string(n));
    }
    for (int n = 1; n <= 8; ++n) {
        parts.push_back("hall" + std::to_string(n));
    }
    for (int n = 1; n <= 4; ++n) {
        parts.push_back("wing" + std::to_string(n));
    }
    for (const std::string& lit : parts) {
        std::string dark = lit;
        // Inserts "_off" before the first digit, so "window9" becomes "window_off9" and "light10"
        // becomes "light_off10". Every name here has a digit; without one, find_first_of gives
        // npos and insert throws std::out_of_range.
        dark.insert(dark.find_first_of("0123456789"), "_off");
        ASSERT_TRUE(mansion->FindChild(lit) && mansion->FindChild(dark)) << lit;
        EXPECT_FALSE(mansion->FindChild(lit)->IsVisible()) << lit;
        EXPECT_TRUE(mansion->FindChild(dark)->IsVisible()) << dark;
    }
}

}  // namespace
