// CPLevel's vehicle camera: the camera modes that follow the own vehicle and
// the two views the scripts switch between.

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Settings.h"
#include "game/puzzle/PLevel.h"
#include "platform/Random.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// The engine's share of the sound volume in each camera mode.
constexpr std::array<float, CPLevel::kCameraModes> kEngineVolumeShare = {0.3f, 0.35f, 0.4f};
// Looking ahead, slightly down, or straight down.
constexpr float kLowPitch = -0.2617994f;
constexpr float kTopPitch = -1.5707964f;

// The heading of the vehicle's forward axis (-y) about z.
float ForwardHeading(const CPPlayer& vehicle) {
    const D3DXVECTOR3 forward = vehicle.GetForwardDirection();
    const float heading = std::acos(std::clamp(forward.x, -1.0f, 1.0f));
    return forward.y < 0.0f ? -heading : heading;
}

}  // namespace

void CPLevel::TakePlayerVehicle() { PlayerVehicle = dynamic_cast<CPPlayer*>(Player.Get()); }

void CPLevel::ApplyCameraMode() {
    TakePlayerVehicle();
    const int32_t mode = std::clamp(CameraMode, 0, kCameraModes - 1);
    CameraParameters = CameraSets[mode == 1 ? 1 : 0];
    const CPRefPtr<CPCamera> camera = GetCamera();
    if (camera) {
        camera->FixedView = true;
    }
    if (camera && PlayerVehicle && mode != 2) {
        camera->ZAngle = ForwardHeading(*PlayerVehicle);
    }
    if (PlayerVehicle) {
        PlayerVehicle->SetEngineVolume(g_Settings.soundVolume * kEngineVolumeShare[mode]);
    }
}

void CPLevel::SetCameraView(int32_t view) {
    if (view == CameraView) {
        return;
    }
    CameraView = view;
    ViewTime = 0.0f;
    CameraSide = plat::Rand() % 2 == 1 ? 1.0f : -1.0f;
    const CPRefPtr<CPCamera> camera = GetCamera();
    if (!camera) {
        return;
    }
    if (view == 0) {
        camera->ZAngle = StoredHeading;
    }
    camera->Pitch = plat::Rand() % 4 == 0 ? kLowPitch : kTopPitch;
}
