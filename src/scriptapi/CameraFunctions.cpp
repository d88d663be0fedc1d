// Script functions on the cameras: the default camera, the level camera's
// place, heading, field of view and views, and the vehicle camera's modes.
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "game/puzzle/PLevel.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr int32_t kDefaultCameraLayer = 19;
constexpr float kDefaultFieldOfView = 1.2217305f;
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 1000.0f;
// A field of view outside this range has no projection.
constexpr float kWidestFieldOfView = 180.0f;

// Runs the action on the level camera when there is a level and it has one;
// returns 0, the count of results.
template <typename Action>
int WithLevelCamera(Action action) {
    CPLevel* const level = GetLevel();
    const CPRefPtr<CPCamera> camera = level != nullptr ? level->GetCamera() : nullptr;
    if (camera) {
        action(*camera);
    }
    return 0;
}

// With the blur on, the blur streams away from a centre that sits lower on
// the screen the further the camera's view is.
void AimBlurGrid(int32_t mode) {
    CPRender* const render = GetRender();
    CPBlurGrid* const grid = render != nullptr ? render->GetBlurGrid() : nullptr;
    if (grid == nullptr || g_Settings.blur == 0) {
        return;
    }
    const auto width = static_cast<float>(g_Settings.screenWidth);
    const auto height = static_cast<float>(g_Settings.screenHeight);
    grid->Aim(width * 0.5f, static_cast<float>(mode + 1) * height * 0.5f);
}

// The mode becomes the level's camera mode and the level follows its own
// vehicle in it.
void ChangeCameraMode(CPLevel& level, int32_t mode) {
    level.CameraMode = mode;
    level.ApplyCameraMode();
    AimBlurGrid(mode);
}

}  // namespace

namespace scriptfn {

// The renderer keeps the camera; each call makes a new one.
int SetDefaultCamera(lua_State*) {
    CPRender* const render = GetRender();
    if (render == nullptr) {
        return 0;
    }
    CPRefPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
    camera->SetEye(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    camera->SetTarget(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    camera->SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    camera->SetFieldOfView(kDefaultFieldOfView);
    camera->SetNear(kDefaultNear);
    camera->SetFar(kDefaultFar);
    camera->Update();
    render->SetLayerCamera(kDefaultCameraLayer, camera);
    return 0;
}

int SetCameraPos(lua_State* state) {
    const std::optional<D3DXVECTOR3> anchor = ReadCheckedVectorArgs(state, 1, kAnyDistance, "SetCameraPos");
    return anchor ? WithLevelCamera([&](CPCamera& camera) { camera.Centre = *anchor; }) : 0;
}

int SetCameraZAngle(lua_State* state) {
    const std::optional<float> heading = ReadCheckedFloatArg(state, 1, kAnyAmount, "SetCameraZAngle");
    return heading ? WithLevelCamera([&](CPCamera& camera) { camera.ZAngle = *heading; }) : 0;
}

// The eye, then the point followed or, while the camera does not follow,
// the point it turns about.
int GetCameraPositions(lua_State* state) {
    int results = 0;
    WithLevelCamera([&](const CPCamera& camera) {
        results = PushVector(state, camera.View->GetEye()) +
                  PushVector(state, camera.FixedView ? camera.FixedTarget : camera.Centre);
    });
    return results;
}

int GetCameraZAngle(lua_State* state) {
    int results = 0;
    WithLevelCamera([&](const CPCamera& camera) { results = PushNumber(state, camera.ZAngle); });
    return results;
}

int SetCamera(lua_State* state) {
    const int32_t view = ReadFlagArg(state, 1) ? 1 : 0;
    return WithService(GetLevel(), [&](CPLevel& level) { level.SetCameraView(view); });
}

int SetFOV(lua_State* state) {
    const float degrees = ReadFloatArg(state, 1);
    if (!(degrees > 0.0f && degrees < kWidestFieldOfView)) {
        LogMessage(GetLogStream(), 0, "SetFOV: %g degrees is no field of view", static_cast<double>(degrees));
        return 0;
    }
    return WithLevelCamera([&](CPCamera& camera) { camera.SetTargetFov(degrees); });
}

int GetFov1(lua_State* state) {
    return PushFromService(state, GetLevel(), [](const CPLevel& level) { return level.FieldOfView1; });
}

int GetFov2(lua_State* state) {
    return PushFromService(state, GetLevel(), [](const CPLevel& level) { return level.FieldOfView2; });
}

int ChangeGameCamera(lua_State* state) {
    CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return PushNumber(state, -1);
    }
    ChangeCameraMode(*level, (level->CameraMode + 1) % CPLevel::kCameraModes);
    return PushNumber(state, level->CameraMode);
}

int SetCameraPlayer(lua_State* state) {
    const int32_t mode = ReadFlagArg(state, 1) ? 1 : 0;
    return WithService(GetLevel(), [&](CPLevel& level) { ChangeCameraMode(level, mode); });
}

int GetCameraPlayer(lua_State* state) {
    return PushFromService(state, GetLevel(), [](const CPLevel& level) { return level.CameraMode; });
}

}  // namespace scriptfn
