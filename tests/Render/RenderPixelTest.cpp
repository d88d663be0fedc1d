// Two lit, textured boxes on two layers, each seen by its own camera,
// drawn by the renderer on OpenGL and compared with a picture made once.
#include <gtest/gtest.h>

#include "PixelReference.h"
#include "RendererFixture.h"
#include "platform/gfxx/PictureFiles.h"
#include "scene/PLight.h"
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
};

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

}  // namespace
}  // namespace rendertest
