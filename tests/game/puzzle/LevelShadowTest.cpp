// The block's shadow, drawn on OpenGL with the game's own models and
// effects: it darkens the tile it falls on along the level light, and
// there is none of a hidden or falling block or when the light skims the
// board.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "game/puzzle/LevelFixture.h"
#include "game/puzzle/PLevel.h"
#include "scene/PMeshLibrary.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// light is the directional light's direction, falling and hidden set the block's state, and shaded
// says whether the tile beside must come out darker.
struct ShadowCase {
    const char* name;
    D3DXVECTOR3 light;
    bool falling;
    bool hidden;
    bool shaded;
};

void PrintTo(const ShadowCase& c, std::ostream* out) { *out << c.name; }

class LevelShadowTest : public rendertest::RendererFixture, public ::testing::WithParamInterface<ShadowCase> {
protected:
    // Copies the models, meshes, textures and shadow effect from the source tree into data/. It
    // then starts the renderer with the camera in front of and above the board, plus full white
    // ambient so plain brightness is predictable.
    void SetUp() override {
        for (const char* file : {"meshes/cuboid_small1.rdf", "meshes/cuboid_small1.msh", "meshes/blockshadow.rdf",
                                 "meshes/plate_1.rdf", "meshes/tile.msh", "textures/block.tga", "textures/plate.tga",
                                 "effects/shad2.fx"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        Start(false);
        camera_ = boxes::LookAt(D3DXVECTOR3(1, -12, 14), D3DXVECTOR3(1, 0, 0));
        render_->SetLayerCamera(CPLevel::kBoxLayer, camera_);
        render_->SetCurrentCamera(camera_);
        render_->SetAmbient(0xFFFFFFFF, 1, 1, 1);
    }

    // Two pixel colours, packed with red in bits 16 to 23, as Brightness reads them.
    struct Seen {
        uint32_t tile;
        uint32_t blockFace;
    };

    // The middle of the tile beside the block and of the block's face
    // towards the camera, drawn with the block resting next to the tile
    // and, when asked, the level's shadow of the block.
    Seen TileBesideTheBlock(bool withShadow) {
        CPMeshLibrary library;
        // A fresh level with recording services on every call, so the plain and shadowed draws
        // share no level state.
        CPLevel level(std::make_unique<level_test::RecordingServices>());
        level.Block = library.LoadModel("cuboid_small1.rdf", 20);
        level.BlockShadowModel = library.LoadModel("blockshadow.rdf", 20);
        level.Falling = GetParam().falling;
        level.Block->SetVisible(!GetParam().hidden);
        level.Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
        level.Light.Direction = {GetParam().light.x, GetParam().light.y, GetParam().light.z};
        const CPRefPtr<CPGameObject> tile = library.LoadModel("plate_1.rdf", 20);
        // The block rests on cell (0, 0) and the plate sits at (2, 0, 0), the next cell along +x.
        // A light along (1, 0, -1) throws the shadow there.
        level.Block->SetPosition(D3DXVECTOR3(0, 0, CPLevel::kRestHeight));
        level.Block->UpdateTransform();
        tile->SetPosition(kBeside);
        tile->UpdateTransform();
        // Two frames are drawn, and the pixels read are those of the second.
        for (int frame = 0; frame < 2; ++frame) {
            Submit(tile);
            Submit(level.Block);
            if (withShadow) {
                level.DrawBlockShadow();
            }
            Frame();
        }
        const std::vector<uint32_t> pixels = Pixels();
        // The block point sampled is (0, -1, 1), the middle of its -y side at rest height, which
        // faces the camera at y = -12.
        return {PixelAt(pixels, *camera_, kBeside), PixelAt(pixels, *camera_, D3DXVECTOR3(0, -1, 1))};
    }

    // The sum of the three 8-bit channels, from 0 to 765.
    static int Brightness(uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF); }

    const D3DXVECTOR3 kBeside{2.0f, 0.0f, 0.0f};
    CPRefPtr<CPPerspectiveCamera> camera_;
};

TEST_P(LevelShadowTest, DarkensTheTileItFallsOnOnlyWhenItShould) {
    const Seen plain = TileBesideTheBlock(false);
    const Seen shadowed = TileBesideTheBlock(true);
    // The unshadowed tile must be lit, with a sum over 150, for the darkening check to mean
    // anything.
    ASSERT_GT(Brightness(plain.tile), 150) << std::hex << plain.tile;
    if (GetParam().shaded) {
        // Shaded means under three quarters of the plain brightness; unshaded means identical to
        // the pixel.
        EXPECT_LT(Brightness(shadowed.tile), Brightness(plain.tile) * 3 / 4)
            << std::hex << shadowed.tile << " " << plain.tile;
    } else {
        EXPECT_EQ(shadowed.tile, plain.tile);
    }
    EXPECT_EQ(shadowed.blockFace, plain.blockFace) << "the block stands in front of its shadow";
}

INSTANTIATE_TEST_SUITE_P(
    Lights, LevelShadowTest,
    ::testing::Values(ShadowCase{"a_light_from_the_side_throws_it_on_the_next_tile", {1, 0, -1}, false, false, true},
                      ShadowCase{"a_light_from_above_keeps_it_under_the_block", {0, 0, -1}, false, false, false},
                      ShadowCase{"a_falling_block_throws_none", {1, 0, -1}, true, false, false},
                      ShadowCase{"a_hidden_block_throws_none", {1, 0, -1}, false, true, false},
                      ShadowCase{"a_light_skimming_the_board_throws_none", {1, 0, -0.1f}, false, false, false}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

}  // namespace
