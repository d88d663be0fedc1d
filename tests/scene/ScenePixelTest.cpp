// A lit mesh, a sprite facing the camera and a row of particles, drawn by
// the renderer on OpenGL: each lands where the camera puts it.
#include <gtest/gtest.h>

#include <vector>

#include "Render/RendererFixture.h"
#include "scene/PGameObject.h"
#include "scene/PLight.h"
#include "scene/PMeshLibrary.h"
#include "scene/PQuadList.h"
#include "scene/PRenderObject.h"
#include "scene/PSprite.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace {

using plat::gfx::D3DLIGHT9;
using plat::gfxx::D3DXVECTOR3;

// Vertex colour only: no lighting, no texture.
const char* const kUnlitEffect = R"(
technique Unlit
{
    pass P0
    {
        Lighting = false;
        Stage[0].ColorOp = SelectArg1;
        Stage[0].ColorArg1 = Diffuse;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = Diffuse;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}
)";

class ScenePixelTest : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        Start(false);
        WriteBytes("data/effects/unlit.fx", Bytes(kUnlitEffect));
        camera_ = boxes::LookAt(D3DXVECTOR3(0, -10, 0), D3DXVECTOR3(0, 0, 0));
        render_->SetLayerCamera(20, camera_);
        render_->SetCurrentCamera(camera_);
        render_->SetAmbient(0xFF101010, 0, 0, 0);
    }

    uint32_t At(const D3DXVECTOR3& point) const { return PixelAt(pixels_, *camera_, point); }

    // A white point light of range 30.
    static CPRefPtr<CPGameObject> WhiteLamp(const D3DXVECTOR3& position) {
        D3DLIGHT9 bulb{};
        bulb.Type = plat::gfx::D3DLIGHT_POINT;
        bulb.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        bulb.Range = 30.0f;
        bulb.Attenuation0 = 1.0f;
        const CPRefPtr<CPGameObject> lamp(new CPGameObject(CPGameObject::KindLight, "lamp"));
        const CPRefPtr<CPLight> light(new CPLight(bulb));
        light->SetOwner(lamp.Get());
        lamp->SetRenderable(light);
        lamp->SetPosition(position);
        return lamp;
    }

    // The game's block model, its mesh and its texture.
    static void CopyGameBlock() {
        for (const char* file : {"meshes/cuboid_small1.rdf", "meshes/cuboid_small1.msh", "textures/block.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
    }

    // Two frames of the block at (-2, 0, 0), lit by the lamp when there is
    // one, read back.
    void DrawBlock(const CPRefPtr<CPGameObject>& block, const CPRefPtr<CPGameObject>& lamp) {
        const CPRefPtr<CPGameObject> scene(new CPGameObject("scene"));
        scene->AddChild(block);
        if (lamp) {
            scene->AddChild(lamp);
        }
        block->SetPosition(D3DXVECTOR3(-2, 0, 0));
        scene->UpdateTransform();
        for (int frame = 0; frame < 2; ++frame) {
            Submit(scene);
            Frame();
        }
        pixels_ = Pixels();
    }

    CPRefPtr<CPPerspectiveCamera> camera_;
    std::vector<uint32_t> pixels_;
};

TEST_F(ScenePixelTest, MeshSpriteAndParticlesLandWhereTheCameraPutsThem) {
    const CPRefPtr<CPMaterial> unlit = materials_->GetMaterial(20, "unlit.fx", {});

    const CPRefPtr<CPGameObject> mesh(new CPGameObject(CPGameObject::KindMesh, "block"));
    const CPRefPtr<CPRenderObject> part(new CPRenderObject(mesh.Get()));
    part->SetGeometry(boxes::BoxVertices(D3DXVECTOR3(), 1.0f, 0xFFFFFFFF), boxes::BoxIndices());
    part->SetMaterial(Material(20));
    mesh->SetRenderable(part);
    mesh->SetPosition(D3DXVECTOR3(-3, 0, 2));

    const CPRefPtr<CPGameObject> lamp = WhiteLamp(D3DXVECTOR3(-3, -6, 2));

    const CPRefPtr<CPGameObject> glow(new CPGameObject(CPGameObject::KindSprite, "glow"));
    const CPRefPtr<CPSprite> sprite(new CPSprite(1.0f));
    sprite->SetLinkedObject(glow.Get());
    sprite->SetLinkedRef(unlit);
    glow->SetRenderable(sprite);
    glow->SetPosition(D3DXVECTOR3(3, 0, 2));

    const CPRefPtr<CPQuadList> sparks(new CPQuadList);
    sparks->SetMaterial(unlit);
    for (int i = -2; i <= 2; ++i) {
        QuadParticle particle;
        particle.position = D3DXVECTOR3(2.0f * i, 0, -3);
        particle.size = 0.4f;
        particle.life = 10.0f;
        sparks->AddQuad(particle);
    }

    const CPRefPtr<CPGameObject> scene(new CPGameObject("scene"));
    for (const auto& object : {mesh, lamp, glow}) {
        scene->AddChild(object);
    }
    scene->UpdateTransform();
    for (int frame = 0; frame < 2; ++frame) {
        Submit(scene);
        render_->GetRenderBlock()->Build(sparks);
        Frame();
    }
    pixels_ = Pixels();

    const uint32_t lit = At(D3DXVECTOR3(-3, -1, 2));
    EXPECT_GT(lit & 0xFF, 0x60u) << "the face turned to the lamp is lit";
    EXPECT_EQ(At(D3DXVECTOR3(3, 0, 2)), 0xFFFFFFu) << "the sprite faces the camera";
    EXPECT_EQ(At(D3DXVECTOR3(3.8f, 0, 2.8f)), 0xFFFFFFu) << "near its corner";
    for (int i = -2; i <= 2; ++i) {
        EXPECT_EQ(At(D3DXVECTOR3(2.0f * i, 0, -3)), 0xFFFFFFu) << "particle " << i;
        EXPECT_EQ(At(D3DXVECTOR3(2.0f * i + 1.0f, 0, -3)), 0u) << "gap after particle " << i;
    }
    EXPECT_EQ(At(D3DXVECTOR3(0, 0, 2)), 0u) << "between mesh and sprite";
    EXPECT_EQ(At(D3DXVECTOR3(0, 0, 4.5f)), 0u);
}

// The game's block as the mesh writer made it: loaded from its model
// description, shared into the renderer's buffers and drawn lit.
TEST_F(ScenePixelTest, TheGameBlockModelDraws) {
    CopyGameBlock();
    CPMeshLibrary library;
    const CPRefPtr<CPGameObject> block = library.LoadModel("cuboid_small1.rdf", 20);
    ASSERT_TRUE(block);
    ASSERT_NE(block->GetRenderable()->GetMeshBuffer(), nullptr);

    const CPRefPtr<CPGameObject> lamp = WhiteLamp(D3DXVECTOR3(0, -6, 0));

    DrawBlock(block, lamp);
    EXPECT_NE(At(D3DXVECTOR3(-2, -1, 0)), 0u) << "the face towards the camera";
    EXPECT_EQ(At(D3DXVECTOR3(1.5f, -1, 0)), 0u) << "beside the block";
}

// A block whose effect's one pass sums 20,000 terms: a driver compiling it
// would recurse that deep and end the process. The effect is refused by
// name before the driver sees it and the block draws as with any damaged
// effect, in error.fx's magenta.
TEST_F(ScenePixelTest, ABlockWhoseEffectIsPastTheDriversBoundsDrawsAsDamaged) {
    CopyGameBlock();
    std::string sum = "a";
    for (int i = 1; i < 20000; ++i) {
        sum += "+a";
    }
    WriteBytes("data/effects/sum.fx",
               Bytes("float a;\ntechnique T { pass P {\n"
                     "vertex { void main() { gl_Position = fx_Projection * (fx_View * (fx_World * aPosition)); } }\n"
                     "fragment { void main() { fragColor = vec4(" + sum + "); } } } }\n"));
    WriteBytes("data/meshes/summed.rdf", Bytes("mesh = cuboid_small1.msh\n[block]\neffectfile = sum.fx\ntype = 51\n"));
    LogCapture log;
    CPMeshLibrary library;
    const CPRefPtr<CPGameObject> block = library.LoadModel("summed.rdf", 20);
    ASSERT_TRUE(block);
    EXPECT_TRUE(log.Contains("sum.fx(4): the fragment program is refused before the driver sees it: a statement holds "
                             "more than 1024 tokens"));

    DrawBlock(block, nullptr);
    EXPECT_EQ(At(D3DXVECTOR3(-2, -1, 0)), 0xFF00FFu) << "the block, in error.fx's colour";
    EXPECT_EQ(At(D3DXVECTOR3(1.5f, -1, 0)), 0u) << "beside the block";
}

}  // namespace
