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

}  // namespace
}  // namespace rendertest
