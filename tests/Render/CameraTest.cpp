/*
 * Checks the perspective camera's frustum culling, which way its planes face, how it rebuilds only
 * what changed, and how its projection follows the screen aspect. It also checks how the screen
 * camera maps pixels into clip space. Every matrix or plane is read only after the setters are
 * followed by Update. Tests that write g_Settings rely on TearDown to restore it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Render/PPerspectiveCamera.h"
#include "core/Settings.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

class CameraTest : public ::testing::Test {
protected:
    // Restores the global settings after each test, because ProjectionUsesTheScreenAspect writes
    // the screen size into g_Settings and later cameras would otherwise build their projection
    // with that aspect.
    void TearDown() override { ResetSettings(); }

    // The camera scripts get by default: at the origin looking along +x.
    static CPRefPtr<CPPerspectiveCamera> DefaultCamera() {
        CPRefPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
        camera->SetFieldOfView(1.2217305f);
        camera->SetNear(1.0f);
        camera->SetFar(1000.0f);
        camera->SetEye(D3DXVECTOR3(0, 0, 0));
        camera->SetTarget(D3DXVECTOR3(1, 0, 0));
        camera->SetUp(D3DXVECTOR3(0, 0, 1));
        // Update turns the setter calls into view, projection and frustum planes; without it the
        // camera would keep the untouched matrices seen in UpdateWithoutChangesDoesNothing.
        camera->Update();
        return camera;
    }
};

TEST_F(CameraTest, CheckVisibleAcceptsBoxesInsideAndRejectsThoseOutside) {
    CPRefPtr<CPPerspectiveCamera> camera = DefaultCamera();
    struct Case {
        const char* name;
        D3DXVECTOR3 min;
        D3DXVECTOR3 max;
        bool visible;
    };
    // The eye is at the origin with near 1 and far 1000 along +x. The box from -1 to 1 only
    // touches the near plane at x = 1 and is rejected, while the box from -2 to 2 crosses it to x
    // = 2 and is kept. The box from 0.5 to 1.5 straddles the near plane and still counts as
    // visible.
    const Case cases[] = {
        {"around the target", {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}, true},
        {"ahead", {50, -1, -1}, {52, 1, 1}, true},
        {"behind the eye", {-5.5f, -0.5f, -0.5f}, {-4.5f, 0.5f, 0.5f}, false},
        {"beyond the far plane", {1100, -1, -1}, {1200, 1, 1}, false},
        {"far to the left", {10, 100, -1}, {12, 102, 1}, false},
        {"far above", {10, -1, 100}, {12, 1, 102}, false},
        {"surrounding the eye, through the near plane", {-2, -2, -2}, {2, 2, 2}, true},
        {"ending on the near plane", {-1, -1, -1}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // The case name is streamed so that a failure shows which box went wrong.
        EXPECT_EQ(camera->CheckVisible(c.min, c.max), c.visible) << c.name;
    }
}

TEST_F(CameraTest, PlanesFaceInwards) {
    CPRefPtr<CPPerspectiveCamera> camera = DefaultCamera();
    // A point well inside the frustum, 100 along the view axis and a little off to each side; a
    // positive signed distance from every plane means each plane's normal points into the frustum.
    const D3DXVECTOR3 inside(100, 3, -2);
    for (int i = 0; i < CPPerspectiveCamera::kPlaneCount; ++i) {
        EXPECT_GT(D3DXPlaneDotCoord(&camera->GetPlane(i), &inside), 0.0f) << i;
    }
}

// A fresh camera with no setter called has nothing flagged, so Update rebuilds nothing: view and
// projection stay identity, the combined matrix stays a default matrix and the first plane stays
// zero.
TEST_F(CameraTest, UpdateWithoutChangesDoesNothing) {
    CPPerspectiveCamera camera;
    camera.Update();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(camera.GetView(), identity);
    EXPECT_EQ(camera.GetProjection(), identity);
    EXPECT_EQ(camera.GetViewProjection(), D3DXMATRIX());
    EXPECT_EQ(camera.GetPlane(0).a, 0.0f);
}

TEST_F(CameraTest, FieldOfViewChangeRebuildsProjectionButKeepsView) {
    CPRefPtr<CPPerspectiveCamera> camera = DefaultCamera();
    const D3DXMATRIX view = camera->GetView();
    const D3DXMATRIX viewInverse = camera->GetViewInverse();
    const D3DXMATRIX projection = camera->GetProjection();
    const D3DXMATRIX wide = camera->GetWideProjection();
    const float planeD = camera->GetPlane(2).d;
    const D3DXMATRIX viewProjection = camera->GetViewProjection();

    // Changing only the field of view flags the projection and not the view. Update must then
    // rebuild the projection, the wide projection, the combined matrix and the angle-dependent
    // planes, while leaving the view and its inverse exactly equal.
    camera->SetFieldOfView(0.8f);
    EXPECT_TRUE(camera->IsProjectionChanged());
    EXPECT_FALSE(camera->IsViewChanged());
    camera->Update();
    EXPECT_FALSE(camera->IsProjectionChanged());
    EXPECT_EQ(camera->GetView(), view);
    EXPECT_EQ(camera->GetViewInverse(), viewInverse);
    EXPECT_NE(camera->GetProjection(), projection);
    EXPECT_NE(camera->GetWideProjection(), wide);
    EXPECT_NE(camera->GetViewProjection(), viewProjection);
    EXPECT_NE(camera->GetPlane(2).d, planeD);
}

TEST_F(CameraTest, ProjectionUsesTheScreenAspect) {
    // 1024 / 768 rounds to the float 1.3333334f, so an exact comparison is possible.
    g_Settings.screenWidth = 1024;
    g_Settings.screenHeight = 768;
    EXPECT_EQ(CPPerspectiveCamera::AspectRatio(), 1.3333334f);
    CPRefPtr<CPPerspectiveCamera> camera = DefaultCamera();
    // In a perspective matrix _11 is the vertical scale divided by the aspect, so _22 / _11 gives
    // back the aspect.
    EXPECT_FLOAT_EQ(camera->GetProjection()._22 / camera->GetProjection()._11, 1.3333334f);
    // The wide projection sees twice the angle and ends at 1000.
    EXPECT_FLOAT_EQ(camera->GetWideProjection()._22, 1.0f / std::tan(1.2217305f));
    // A zero height must still give a positive ratio; EXPECT_GT also fails if the ratio is NaN.
    g_Settings.screenHeight = 0;
    EXPECT_GT(CPPerspectiveCamera::AspectRatio(), 0.0f);
}

TEST_F(CameraTest, ScreenCameraMapsPixelsToClipSpace) {
    CPRefPtr<CPBaseCamera> camera = CreateScreenCamera(800, 600);
    struct Case {
        D3DXVECTOR3 pixel;
        D3DXVECTOR3 clip;
    };
    // For 800 by 600 pixels, y is flipped. The top-left corner goes to (-1, 1), the bottom-right
    // corner to (1, -1) and the centre (400, 300) to the origin. Depth passes through unchanged.
    const Case cases[] = {
        {{0, 0, 0}, {-1, 1, 0}},
        {{800, 600, 1}, {1, -1, 1}},
        {{400, 300, 0.5f}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &c.pixel, &camera->GetProjection());
        EXPECT_NEAR(clip.x, c.clip.x, 1e-6f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-6f);
        EXPECT_NEAR(clip.z, c.clip.z, 1e-6f);
    }
    // The screen camera is a plain base camera, not a perspective one.
    EXPECT_STREQ(camera->GetTypeName(), "CPBaseCamera");
}

}  // namespace
