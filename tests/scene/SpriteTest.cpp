/*
 * Checks CPSprite's visibility cone, its brightness and its camera-facing quad against a camera
 * placed through CameraScene, and that CPLight copies its owner's position. The fixture links the
 * sprite and the object "glow" both ways and puts them at (3, 4, 0). CameraAt then places the
 * camera on a circle of radius 10 round that point. Each case calls SetFacing before
 * UpdateVisibility, which sets the vertex and index counts and the colour.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

#include "CameraScene.h"
#include "SceneObjects.h"
#include "scene/PGameObject.h"
#include "scene/PLight.h"
#include "scene/PSprite.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

struct VisibilityCase {
    std::string name;
    float threshold;
    float cameraAngle;  // radians around the owner, from the facing direction
    bool visible;
    uint32_t colour;
};

void PrintTo(const VisibilityCase& c, std::ostream* out) { *out << c.name; }

class SpriteTest : public scene_test::CameraScene {
protected:
    // The link goes both ways, owner to sprite and sprite to owner, and the transform is updated
    // before any camera is placed.
    SpriteTest() {
        owner->SetRenderable(sprite);
        sprite->SetLinkedObject(owner.Get());
        owner->SetPosition(D3DXVECTOR3(3, 4, 0));
        owner->UpdateTransform();
    }

    // The camera 10 units from the sprite in the xy plane, at the height.
    void CameraAt(float angle, float height = 2.0f) {
        const D3DXVECTOR3 centre(3, 4, 0);
        LookFrom(centre + D3DXVECTOR3(10 * std::cos(angle), 10 * std::sin(angle), height), centre);
    }

    CPRefPtr<CPGameObject> owner{new CPGameObject(CPGameObject::KindSprite, "glow")};
    // The quad test shows 0.5 as half the side: the vertices lie 0.5 from the centre and 1 apart.
    CPRefPtr<CPSprite> sprite{new CPSprite(0.5f)};
};

class SpriteVisibilityTest : public SpriteTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(SpriteVisibilityTest, FromTheCamera) {
    const VisibilityCase& c = GetParam();
    // With facing +x, a positive threshold acts as a cone half-angle in radians, zero turns the
    // cone off, and a negative threshold fixes the brightness at its magnitude.
    sprite->SetFacing(D3DXVECTOR3(1, 0, 0), c.threshold);
    CameraAt(c.cameraAngle);
    EXPECT_EQ(sprite->UpdateVisibility(), c.visible);
    // A visible sprite draws one quad of four vertices and six indices; a hidden one draws
    // nothing.
    EXPECT_EQ(sprite->GetVertexCount(), c.visible ? 4 : 0);
    EXPECT_EQ(sprite->GetIndexCount(), c.visible ? 6 : 0);
    EXPECT_EQ(sprite->GetColour(), c.colour);
}

// At the cone's edge, 1 - 0.499 / 0.5 * 0.7 = 0.3014, and times 255 that is 76.9, stored as 0x4C =
// 76 in all four bytes. A fixed -0.5 gives 127.5, stored as 0x7F. A fixed -0.05 would be about
// 12.75, and that sprite is hidden. Hidden sprites keep 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Sprite, SpriteVisibilityTest,
    ::testing::Values(VisibilityCase{"NoConeAnyCamera", 0.0f, 2.5f, true, 0xFFFFFFFF},
                      VisibilityCase{"FixedFullBrightness", -1.0f, 2.5f, true, 0xFFFFFFFF},
                      VisibilityCase{"FixedHalfBrightness", -0.5f, 2.5f, true, 0x7F7F7F7F},
                      VisibilityCase{"TooDimToShow", -0.05f, 0.0f, false, 0xFFFFFFFF},
                      VisibilityCase{"InFrontOfTheCone", 0.5f, 0.0f, true, 0xFFFFFFFF},
                      VisibilityCase{"AtTheEdgeOfTheCone", 0.5f, 0.499f, true, 0x4C4C4C4C},
                      VisibilityCase{"JustOutsideTheCone", 0.5f, -0.6f, false, 0xFFFFFFFF},
                      VisibilityCase{"Behind", 0.5f, 3.1f, false, 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<VisibilityCase>& info) { return info.param.name; });

// Raising the camera from 1 to 40 at the same bearing leaves the colour unchanged, so only the
// angle in the xy plane counts.
TEST_F(SpriteTest, OnlyTheGroundPlaneCountsForTheCone) {
    sprite->SetFacing(D3DXVECTOR3(1, 0, 0), 0.5f);
    CameraAt(0.3f, 1.0f);
    ASSERT_TRUE(sprite->UpdateVisibility());
    const uint32_t low = sprite->GetColour();
    CameraAt(0.3f, 40.0f);
    ASSERT_TRUE(sprite->UpdateVisibility());
    EXPECT_EQ(sprite->GetColour(), low);
    EXPECT_EQ(low, 0x93939393u) << "(1 - 0.3 / 0.5 * 0.7) * 255 = 147";
}

TEST_F(SpriteTest, TheConeTurnsWithTheRoot) {
    const CPRefPtr<CPGameObject> root(new CPGameObject("lamp"));
    root->AddChild(owner);
    root->SetRotation(scene_test::RotationZ(plat::gfxx::D3DX_PI / 2));
    root->UpdateTransform();
    // The child now sits at (-4, 3); its facing (1, 0, 0) turned points along +y.
    const D3DXVECTOR3 position(-4, 3, 0);
    sprite->SetFacing(D3DXVECTOR3(1, 0, 0), 0.5f);
    // The camera on the +y side looks straight along the turned facing, which gives full
    // brightness.
    LookFrom(position + D3DXVECTOR3(0, 10, 2), position);
    EXPECT_TRUE(sprite->UpdateVisibility());
    EXPECT_EQ(sprite->GetColour(), 0xFFFFFFFFu);
    // From +x the camera is a quarter turn off the facing, well outside the 0.5 cone.
    LookFrom(position + D3DXVECTOR3(10, 0, 2), position);
    EXPECT_FALSE(sprite->UpdateVisibility());
}

TEST_F(SpriteTest, TheSquareFacesTheCameraAroundItsOwner) {
    CameraAt(0.0f, 0.0f);  // looking along -x: the camera's right is -y
    sprite->SetTextureRect(0.5f, 0.0f, 1.0f, 0.25f);
    CPVertex vertices[4];
    uint16_t indices[6];
    // Base index 100 offsets every index, giving triangles 100, 102, 101 and 100, 103, 102 over
    // the four vertices.
    sprite->FillVertices(vertices, indices, 100, 0);
    const D3DXVECTOR3 centre(3, 4, 0);
    const D3DXVECTOR3 first = D3DXVECTOR3(vertices[1].x, vertices[1].y, vertices[1].z) - centre;
    const D3DXVECTOR3 across = D3DXVECTOR3(vertices[1].x, vertices[1].y, vertices[1].z) -
                               D3DXVECTOR3(vertices[0].x, vertices[0].y, vertices[0].z);
    EXPECT_NEAR(across.y, -1.0f, 1e-5f) << "vertex 1 lies along the camera's right from vertex 0";
    EXPECT_NEAR(across.x, 0.0f, 1e-5f);
    EXPECT_NEAR(first.x, 0.0f, 1e-5f) << "the square lies across the view";
    EXPECT_NEAR(std::fabs(first.z), 0.5f, 1e-5f);
    // The rect from (0.5, 0) to (1, 0.25) puts vertex 2 at the far corner and vertex 3 at u = 0.5.
    EXPECT_EQ(vertices[2].u0, 1.0f);
    EXPECT_EQ(vertices[2].v0, 0.25f);
    EXPECT_EQ(vertices[3].u0, 0.5f);
    EXPECT_EQ(vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{100, 102, 101, 100, 103, 102}));

    // A quarter turn about the view axis puts vertex 1 below vertex 0.
    sprite->SetAngle(plat::gfxx::D3DX_PI / 2);
    // After the quarter turn, the step from vertex 0 to vertex 1 is one unit along +z instead of
    // along -y.
    sprite->FillVertices(vertices, indices, 0, 0);
    EXPECT_NEAR(vertices[1].z - vertices[0].z, 1.0f, 1e-5f);
}

TEST(LightTest, TheLightFollowsItsOwner) {
    // The record is handed to CPLight; each UpdateTransform of the owner rewrites its position
    // while the range stays 8.
    plat::gfx::D3DLIGHT9 record{};
    record.Type = plat::gfx::D3DLIGHT_POINT;
    record.Range = 8.0f;
    const CPRefPtr<CPGameObject> lamp(new CPGameObject(CPGameObject::KindLight, "lamp"));
    const CPRefPtr<CPLight> light(new CPLight(record));
    light->SetOwner(lamp.Get());
    lamp->SetRenderable(light);
    lamp->SetPosition(D3DXVECTOR3(1, 2, 3));
    lamp->UpdateTransform();
    EXPECT_EQ(light->GetLight().Position.y, 2.0f);
    lamp->SetPosition(D3DXVECTOR3(5, 6, 7));
    lamp->UpdateTransform();
    const plat::gfx::D3DLIGHT9 moved = light->GetLight();
    EXPECT_EQ(moved.Position.x, 5.0f);
    EXPECT_EQ(moved.Position.z, 7.0f);
    EXPECT_EQ(moved.Range, 8.0f);
    EXPECT_EQ(CPLight().GetLight().Range, 0.0f) << "a new light is all zero";
}

}  // namespace
