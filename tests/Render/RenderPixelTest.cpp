// Two lit, textured boxes on two layers, each seen by its own camera,
// drawn by the renderer on OpenGL and compared with a picture made once.
#include <gtest/gtest.h>

#include "PixelReference.h"
#include "RendererFixture.h"
#include "meshwriter/MeshWriter.h"
#include "platform/gfxx/PictureFiles.h"
#include "scene/PLight.h"
#include "scene/PMeshLibrary.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXVECTOR3;

const std::string kReference = SourceDir() + "/tests/data/render_two_layers.png";

CPRefPtr<CPBaseCamera> LookingAlongY(float x) {
    return boxes::LookAt(D3DXVECTOR3(x, -4.0f, 1.5f), D3DXVECTOR3(x, 0.0f, 0.0f));
}

class RenderPixelTest : public RendererFixture {
protected:
    void SetUp() override { Start(false); }

    // A camera on layer 20 that sees four cells in a row along x, lit by a
    // white ambient light alone.
    CPRefPtr<CPPerspectiveCamera> LookAtCells() {
        CPRefPtr<CPPerspectiveCamera> camera =
            boxes::LookAt(D3DXVECTOR3(0.0f, -14.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        render_->SetLayerCamera(20, camera);
        render_->SetAmbient(0xFFFFFFFF, 0, 0, 0);
        return camera;
    }
    static D3DXVECTOR3 Cell(int cell) { return D3DXVECTOR3(static_cast<float>(cell) * 3.0f - 4.5f, 0.0f, 0.0f); }

    CPRefPtr<CPMaterial> TexturedMaterial(const std::string& texture) {
        WriteBytes("data/textures/" + texture, picturefiles::Tga(32, false, false));
        return Material(20, {texture});
    }

    // Each of the first cells shows what was put there, the space between
    // them stays clear, and nothing was dropped for want of room.
    void ExpectCellsDrawn(const CPPerspectiveCamera& camera, int cells, const LogCapture& log) {
        const std::vector<uint32_t> pixels = Pixels();
        for (int cell = 0; cell < cells; ++cell) {
            EXPECT_NE(PixelAt(pixels, camera, Cell(cell)), 0u) << "cell " << cell;
            EXPECT_EQ(PixelAt(pixels, camera, Cell(cell) + D3DXVECTOR3(1.5f, 0.0f, 0.0f)), 0u) << "after cell " << cell;
        }
        EXPECT_FALSE(log.Contains("does not fit a buffer slot"));
    }
};

// The vertices and indices of boxes stacked in one place, as one mesh node.
meshwriter::Geometry StackedBoxes(const D3DXVECTOR3& centre, int count) {
    meshwriter::Geometry geometry;
    for (int box = 0; box < count; ++box) {
        const auto base = static_cast<uint16_t>(geometry.vertices.size());
        for (const CPVertex& vertex : boxes::BoxVertices(centre, 0.7f, 0xFFFFFFFF)) {
            geometry.vertices.push_back(vertex);
        }
        for (const uint16_t corner : boxes::BoxIndices()) {
            geometry.indices.push_back(static_cast<uint16_t>(base + corner));
        }
    }
    return geometry;
}

TEST_F(RenderPixelTest, TwoLitTexturedBoxesLandWhereTheirLayersCamerasPutThem) {
    WriteBytes("data/textures/a.tga", picturefiles::Tga(32, false, false));
    WriteBytes("data/textures/b.png", picturefiles::Png());
    render_->SetLayerCamera(20, LookingAlongY(1.2f));
    render_->SetLayerCamera(30, LookingAlongY(8.8f));
    render_->SetAmbient(0xFF303030, 0, 0, 0);
    const CPRefPtr<CPGameObject> left = Box(Material(20, {"a.tga"}), D3DXVECTOR3(0, 0, 0));
    const CPRefPtr<CPGameObject> right = Box(Material(30, {"b.png"}), D3DXVECTOR3(10, 0, 0));
    D3DLIGHT9 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    sun.Direction = {-0.4f, 0.8f, -0.45f};
    CPRefPtr<CPGameObject> light(new CPGameObject(CPGameObject::KindLight));
    light->SetRenderable(new CPLight(sun));
    for (int frame = 0; frame < 2; ++frame) {
        Submit(light);
        Submit(left);
        Submit(right);
        Frame();
    }
    const std::vector<uint32_t> pixels = Pixels();
    const auto at = [&](int x, int y) { return pixels[y * kScreen + x] & 0xFFFFFF; };
    // Each box sits in its own half, the middle and the corners stay clear.
    EXPECT_NE(at(14, 32), 0u);
    EXPECT_NE(at(50, 32), 0u);
    EXPECT_EQ(at(32, 32), 0u);
    EXPECT_EQ(at(1, 1), 0u);
    EXPECT_EQ(at(62, 62), 0u);

    ExpectLikeReference(pixels, kReference, kScreen);
}

// More geometry in one frame than the ring's slots hold: twelve materials of
// a thousand boxes each (24,000 vertices a material, about 290,000 in all),
// every material's boxes stacked in a cell of its own. Each cell shows its
// box, the first materials' as well as the last.
TEST_F(RenderPixelTest, AFrameLargerThanTheWholeRingDrawsEveryMaterial) {
    constexpr int kMaterials = 12;
    constexpr int kBoxesEach = 1000;
    constexpr int kColumns = 4;
    const CPRefPtr<CPPerspectiveCamera> camera =
        boxes::LookAt(D3DXVECTOR3(0.0f, -14.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    render_->SetLayerCamera(20, camera);
    render_->SetAmbient(0xFFFFFFFF, 0, 0, 0);
    std::vector<CPRefPtr<CPGameObject>> objects;
    std::vector<D3DXVECTOR3> cells;
    for (int m = 0; m < kMaterials; ++m) {
        const std::string texture = "m" + std::to_string(m) + ".tga";
        WriteBytes("data/textures/" + texture, picturefiles::Tga(32, false, false));
        const CPRefPtr<CPMaterial> material = Material(20, {texture});
        cells.emplace_back(static_cast<float>(m % kColumns) * 3.0f - 4.5f, 0.0f,
                           static_cast<float>(m / kColumns) * 3.0f - 3.0f);
        for (int b = 0; b < kBoxesEach; ++b) {
            objects.push_back(Box(material, cells.back(), 0.7f));
        }
    }
    const int ringVertices = CPIVertexBuffer::kDefaultVertexCapacity *
                             render_->GetRenderBlock()->GetBuffer()->GetRingSize();
    ASSERT_GT(kMaterials * kBoxesEach * 24, ringVertices);
    for (const CPRefPtr<CPGameObject>& object : objects) {
        Submit(object);
    }
    Frame();
    const std::vector<uint32_t> pixels = Pixels();
    for (int m = 0; m < kMaterials; ++m) {
        EXPECT_NE(PixelAt(pixels, *camera, cells[m]), 0u) << "material " << m;
    }
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
}

// One material of 3,000 boxes, 72,000 vertices, more than a slot of the
// ring holds or 16-bit indices reach: its first box, the boxes between and
// its last box each in a cell of their own, and a box of another material
// in the last cell. Every cell shows its boxes, in the frame that writes
// them and in the next, which draws what the ring kept.
TEST_F(RenderPixelTest, AMaterialOfMoreVerticesThanASlotHoldsDrawsEveryBox) {
    constexpr int kBoxes = 3000;
    ASSERT_GT(kBoxes * 24, CPIVertexBuffer::kDefaultVertexCapacity);
    const CPRefPtr<CPPerspectiveCamera> camera = LookAtCells();
    const CPRefPtr<CPMaterial> many = TexturedMaterial("many.tga");
    std::vector<CPRefPtr<CPGameObject>> objects;
    for (int b = 0; b < kBoxes; ++b) {
        objects.push_back(Box(many, Cell(b == 0 ? 0 : b + 1 < kBoxes ? 1 : 2), 0.7f));
    }
    objects.push_back(Box(TexturedMaterial("other.tga"), Cell(3), 0.7f));
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        for (const CPRefPtr<CPGameObject>& object : objects) {
            Submit(object);
        }
        Frame();
        ExpectCellsDrawn(*camera, 4, log);
    }
}

// A model loaded from its description and mesh file whose nodes together
// have more vertices than a slot holds: two nodes of 1,400 boxes and one of
// a single box, all in one material and drawn from their own vertices
// (roads never share their geometry). Each node shows in its cell.
TEST_F(RenderPixelTest, AModelOfMoreVerticesThanASlotHoldsDrawsEveryNode) {
    constexpr int kBoxesANode = 1400;
    ASSERT_GT(2 * kBoxesANode * 24, CPIVertexBuffer::kDefaultVertexCapacity);
    const CPRefPtr<CPPerspectiveCamera> camera = LookAtCells();
    WriteBytes("data/textures/ground.tga", picturefiles::Tga(32, false, false));
    meshwriter::PlainNode root{"road", StackedBoxes(Cell(0), kBoxesANode), {}, {}};
    root.children.push_back(meshwriter::PlainNode{"road", StackedBoxes(Cell(1), kBoxesANode), {}, {}});
    root.children.push_back(meshwriter::PlainNode{"road", StackedBoxes(Cell(2), 1), {}, {}});
    WriteBytes("data/meshes/ground.msh", meshwriter::MeshWriter::PlainFile({root}));
    WriteBytes("data/meshes/ground.rdf",
               Bytes("mesh = ground.msh\n[road]\neffectfile = simple.fx\ntexturefile1 = ground.tga\ntype = 0\n"));
    CPMeshLibrary library;
    const CPRefPtr<CPGameObject> model = library.LoadModel("ground.rdf", 20);
    ASSERT_TRUE(model);
    model->UpdateTransform();
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Submit(model);
        Frame();
        ExpectCellsDrawn(*camera, 3, log);
    }
}

}  // namespace
}  // namespace rendertest
