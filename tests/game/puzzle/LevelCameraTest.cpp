/*
 * Checks how a CPCamera builds its two perspective views, how SetFov and SetView reach those
 * views, and how a level's path and box cameras go on and off the renderer's layers. The fixture
 * adds a lookup of a render-queue layer by number. It also puts the settings back after each test,
 * since tests write g_Settings. A placement given to SetView reaches the views only on Update. A
 * level's cameras are made by CreateCameras before AttachCameras, UpdateCameras or ReleaseCameras
 * is called.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "game/puzzle/StagingFixture.h"

namespace {

using level_test::StagingFixture;
using plat::gfxx::D3DXVECTOR3;

class LevelCameraTest : public StagingFixture {
protected:
    // g_Settings is global, so without this reset the distance and screen size written by one test
    // would carry into the next.
    ~LevelCameraTest() override { ResetSettings(); }

    // Gives null for a layer number the queue has never made, so callers assert on it before
    // reading through the pointer.
    const CPRenderLayer* Layer(int32_t number) const {
        const auto found = render->GetQueue().find(number);
        return found == render->GetQueue().end() ? nullptr : found->second.get();
    }
};

TEST_F(LevelCameraTest, ANewCameraHasTwoViewsThatDifferOnlyInTheirFarPlane) {
    // The first view's far plane follows this setting, while the second view's far plane stays at
    // 2000.
    g_Settings.distance = 350;
    const CPRefPtr<CPCamera> camera(new CPCamera());
    EXPECT_STREQ(camera->GetTypeName(), "CPCamera");
    EXPECT_EQ(camera->FieldOfView, 50.0f);
    EXPECT_FALSE(camera->FixedView);
    EXPECT_EQ(camera->ZAngle, -1.5707964f);
    // Constructing a camera is enough to make its first view the renderer's current camera.
    EXPECT_EQ(render->GetCurrentCamera(), camera->View.Get());
    EXPECT_EQ(camera->GetView(), camera->View);
    for (const auto& [view, far] : {std::pair{camera->View, 350.0f}, std::pair{camera->SecondView, 2000.0f}}) {
        // 50 degrees times pi/180 gives 0.8726646, so the views hold radians while FieldOfView
        // holds degrees.
        EXPECT_FLOAT_EQ(view->GetFieldOfView(), 0.8726646f);
        EXPECT_EQ(view->GetNear(), 1.0f);
        EXPECT_EQ(view->GetFar(), far);
        EXPECT_EQ(view->GetUp(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        // Fresh views are marked changed, so the first update builds both the view and the
        // projection matrices.
        EXPECT_TRUE(view->IsViewChanged());
        EXPECT_TRUE(view->IsProjectionChanged());
    }
}

// One case: the SetFov calls made in order on a new camera, and the degrees FieldOfView must hold
// after the last call.
struct FovCase {
    const char* name;
    // Each call's degrees and force flag.
    std::vector<std::pair<float, bool>> calls;
    float degrees;
};

void PrintTo(const FovCase& c, std::ostream* out) { *out << c.name; }

class CameraFovTest : public StagingFixture, public ::testing::WithParamInterface<FovCase> {};

TEST_P(CameraFovTest, AppliesWhenForcedOrWhenNoneIsSet) {
    const CPRefPtr<CPCamera> camera(new CPCamera());
    for (const auto& [degrees, force] : GetParam().calls) {
        camera->SetFov(degrees, force);
    }
    EXPECT_EQ(camera->FieldOfView, GetParam().degrees);
    // 0.017453292 is pi/180: both views get the camera's degrees in radians, so 70 gives about
    // 1.2217.
    EXPECT_FLOAT_EQ(camera->View->GetFieldOfView(), GetParam().degrees * 0.017453292f);
    EXPECT_FLOAT_EQ(camera->SecondView->GetFieldOfView(), GetParam().degrees * 0.017453292f);
}

// A new camera already holds 50, so an unforced 35 is dropped. A forced 0 leaves none set, so a
// following unforced 40 applies.
INSTANTIATE_TEST_SUITE_P(
    Fov, CameraFovTest,
    ::testing::Values(FovCase{"unforced_keeps_the_first", {{35.0f, false}}, 50.0f},
                      FovCase{"forced_applies", {{70.0f, true}}, 70.0f},
                      FovCase{"zero_lets_the_next_apply", {{0.0f, true}, {40.0f, false}}, 40.0f}),
    [](const ::testing::TestParamInfo<FovCase>& info) { return std::string(info.param.name); });

TEST_F(LevelCameraTest, UpdateGivesBothViewsThePlacementAndTheScreensAspect) {
    g_Settings.screenWidth = 800;
    g_Settings.screenHeight = 400;
    const CPRefPtr<CPCamera> camera(new CPCamera());
    const D3DXVECTOR3 eye(1.0f, -20.0f, 12.0f);
    const D3DXVECTOR3 target(2.0f, 3.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    camera->SetView(eye, target, up);
    // SetView only stores the placement, so the view still holds the default zero eye until Update
    // runs.
    EXPECT_EQ(camera->View->GetEye(), D3DXVECTOR3()) << "stored until the next update";
    camera->Update();
    for (const CPRefPtr<CPPerspectiveCamera>& view : {camera->View, camera->SecondView}) {
        EXPECT_EQ(view->GetEye(), eye);
        EXPECT_EQ(view->GetTarget(), target);
        EXPECT_EQ(view->GetUp(), up);
        EXPECT_FALSE(view->IsViewChanged());
        // An 800 by 400 screen gives an aspect of 2, and in a perspective projection _22 divided
        // by _11 is that aspect.
        EXPECT_FLOAT_EQ(view->GetProjection()._22 / view->GetProjection()._11, 2.0f);
    }
    EXPECT_EQ(camera->View->GetView(), camera->SecondView->GetView());
}

TEST_F(LevelCameraTest, TheLevelsViewsGoOnTheirLayersAndOffAgain) {
    // The path camera is made before the box camera, so the box camera's view ends as current,
    // while GetCamera still gives the path camera.
    level->CreateCameras();
    EXPECT_EQ(render->GetCurrentCamera(), level->BoxCamera->View.Get()) << "the puzzle camera is made last";
    EXPECT_EQ(level->GetCamera(), level->PathCamera);
    level->AttachCameras();
    level->AttachCameras();
    // Layer 16 takes the path camera's first view, layer 70 the box camera's view, and layer 120
    // the path camera's second view.
    const std::vector<std::pair<int32_t, CPPerspectiveCamera*>> layers = {
        {16, level->PathCamera->View.Get()},
        {70, level->BoxCamera->View.Get()},
        {120, level->PathCamera->SecondView.Get()},
    };
    for (const auto& [number, view] : layers) {
        ASSERT_NE(Layer(number), nullptr) << number;
        EXPECT_EQ(Layer(number)->camera.Get(), view) << number;
        EXPECT_EQ(Layer(number)->users, 1) << "a second start attaches nothing more";
    }
    level->ReleaseCameras();
    for (const auto& [number, view] : layers) {
        EXPECT_EQ(Layer(number)->users, 0) << number;
    }
}

TEST_F(LevelCameraTest, EitherCameraReleasesALayer) {
    level->CreateCameras();
    level->BoxCamera->AttachToLayer(70);
    // The box camera attached layer 70 but the path camera releases it, so release goes by layer
    // number, not by the camera that attached.
    level->PathCamera->ReleaseRenderLayer(70);
    EXPECT_EQ(Layer(70)->users, 0);
}

TEST_F(LevelCameraTest, EachPassThePuzzleCameraIsCurrentAndBothArePlaced) {
    level->CreateCameras();
    render->SetCurrentCamera(level->PathCamera->View);
    level->BoxCamera->SetView(D3DXVECTOR3(0, -25, 25), D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1));
    level->PathCamera->SetView(D3DXVECTOR3(5, 5, 5), D3DXVECTOR3(6, 5, 5), D3DXVECTOR3(0, 0, 1));
    // The path camera was made current just above; UpdateCameras must make the box camera current
    // again, fix both cameras' views and apply the stored placements.
    level->UpdateCameras();
    EXPECT_EQ(render->GetCurrentCamera(), level->BoxCamera->View.Get());
    EXPECT_TRUE(level->BoxCamera->FixedView);
    EXPECT_TRUE(level->PathCamera->FixedView);
    EXPECT_EQ(level->BoxCamera->View->GetEye(), D3DXVECTOR3(0, -25, 25));
    EXPECT_EQ(level->PathCamera->SecondView->GetTarget(), D3DXVECTOR3(6, 5, 5));
}

// Deleting a level that was never stopped leaves the renderer holding none
// of its views: not as the current camera, not on a layer.
TEST_F(LevelCameraTest, NothingHoldsALevelCameraOnceTheLevelIsDeleted) {
    level->CreateCameras();
    level->AttachCameras();
    // The level is deleted without StopLevel or ReleaseCameras having run.
    level.reset();
    EXPECT_EQ(render->GetCurrentCamera(), nullptr);
    for (const int32_t number : {16, 70, 120}) {
        EXPECT_EQ(Layer(number)->camera, nullptr) << number;
        EXPECT_EQ(Layer(number)->users, 0) << number;
    }
}

TEST_F(LevelCameraTest, AnotherCurrentCameraOutlivesADeletedLevel) {
    level->CreateCameras();
    const CPRefPtr<CPCamera> menu(new CPCamera());
    level.reset();
    // A camera made after the level's cameras is current, and deleting the level must not clear
    // it.
    EXPECT_EQ(render->GetCurrentCamera(), menu->View.Get());
}

}  // namespace
