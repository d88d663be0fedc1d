/*
 * Checks that the number fields of a vertexeffect line are range-checked when the mesh library
 * loads a model. Each case writes a one-triangle mesh and a description that gives node "wall" the
 * effect, then loads it. It fills the vertices three times with DeltaTime at 0.1 and compares them
 * with the mesh's world vertices. An accepted effect must change a colour or the second texture v.
 * A refused one must leave them alone and log the file, entry and field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "scene/ModelFixture.h"
#include "support/LogCapture.h"

namespace {

using meshwriter::MeshWriter;
using scene_test::PlainTriangle;

struct EffectCase {
    const char* name;
    const char* effect;
    const char* refusedField;  // none: the effect is made
};

void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

// A node "wall" of a model whose description gives it one vertex effect,
// loaded by the mesh library and filled for drawing over a few frames.
class VertexEffectNumbers : public scene_test::ModelFixture, public testing::WithParamInterface<EffectCase> {
protected:
    void TearDown() override {
        // DeltaTime is global and Drawn sets it to 0.1; putting it back to 0 keeps that frame time
        // out of later tests.
        DeltaTime = 0.0f;
        ModelFixture::TearDown();
    }

    CPRefPtr<CPGameObject> Wall(const std::string& effect) {
        WriteMesh("wall.msh", MeshWriter::PlainFile({PlainTriangle("wall")}));
        // The description names the mesh file, then a section [wall] whose vertexeffect is the
        // case's text.
        WriteModel("wall.rdf", "mesh = wall.msh\n[wall]\nvertexeffect = " + effect + "\n");
        return library.LoadModel("wall.rdf", 0);
    }

    // The vertices as drawn over three frames of a tenth of a second.
    static std::vector<CPVertex> Drawn(CPRenderObject& mesh) {
        DeltaTime = 0.1f;
        // Buffers sized from the mesh's own lists are refilled each frame; only the third frame's
        // vertices are returned.
        std::vector<CPVertex> vertices(mesh.GetWorldVertices().size());
        std::vector<uint16_t> indices(mesh.GetIndices().size());
        for (int frame = 0; frame < 3; ++frame) {
            mesh.FillVertices(vertices.data(), indices.data(), 0, 0);
        }
        return vertices;
    }

    LogCapture log_;
};

TEST_P(VertexEffectNumbers, ANumberOutOfRangeIsLoggedAndMakesNoEffect) {
    const EffectCase& c = GetParam();
    const CPRefPtr<CPGameObject> wall = Wall(c.effect);
    ASSERT_TRUE(wall);
    CPRenderObject& mesh = *MeshOf(wall);
    const std::vector<CPVertex> drawn = Drawn(mesh);
    const std::vector<CPVertex>& own = mesh.GetWorldVertices();
    ASSERT_EQ(drawn.size(), own.size());
    bool changed = false;
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Whether a value is accepted or refused, no drawn texture coordinate may be infinite or
        // NaN.
        EXPECT_TRUE(std::isfinite(drawn[i].u1) && std::isfinite(drawn[i].v1)) << i;
        // Only diffuse and v1 are compared, the outputs these cases expect an effect to change.
        changed = changed || drawn[i].diffuse != own[i].diffuse || drawn[i].v1 != own[i].v1;
    }
    EXPECT_EQ(changed, c.refusedField == nullptr) << "the effect runs";
    const std::string place = "Data\\Meshes\\wall.rdf, entry \"wall\", field \"";
    // A log line naming this place appears exactly when a field is refused.
    EXPECT_EQ(log_.Contains(place), c.refusedField != nullptr);
    if (c.refusedField != nullptr) {
        EXPECT_TRUE(log_.Contains(place + c.refusedField + "\"")) << c.refusedField;
    }
}

// Forty ones make about 1.1e39, beyond the largest float, near 3.4e38. 99999999999 is beyond any
// 32-bit integer. Environment scales 0 and 0.0001 are refused while -2 is accepted, and anim with
// 0 columns is refused.
INSTANTIATE_TEST_SUITE_P(
    Effects, VertexEffectNumbers,
    testing::Values(
        EffectCase{"FlickOfFortyDigits", "flick 1111111111111111111111111111111111111111,0,255", "flick frequency"},
        EffectCase{"FlickByteBeyondAWholeNumber", "flick 3,0,99999999999", "flick high"},
        EffectCase{"EnvironmentZero", "environment 0", "environment scale"},
        EffectCase{"EnvironmentFinerThanAThousandth", "environment 0.0001", "environment scale"},
        EffectCase{"FadeOfFortyDigits", "fade -1111111111111111111111111111111111111111", "fade rate"},
        EffectCase{"MovingTexOfFortyDigits", "movingtex 0,1111111111111111111111111111111111111111",
                   "movingtex v speed"},
        EffectCase{"AnimWithoutColumns", "anim 0,2,8", "anim columns"},
        EffectCase{"AnimOfFortyDigits", "anim 4,2,1111111111111111111111111111111111111111",
                   "anim frames per second"},
        EffectCase{"FlickInRange", "flick 3,0,255", nullptr},
        EffectCase{"EnvironmentMirrored", "environment -2", nullptr}),
    [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

}  // namespace
