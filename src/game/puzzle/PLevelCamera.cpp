// CPLevel's cameras: the puzzle camera that frames the board, and the
// vehicle camera's modes that follow the own vehicle and the two views the
// scripts switch between.

#include <algorithm>
#include <array>
#include <cmath>

#include "core/FrameValues.h"
#include "core/Settings.h"
#include "game/puzzle/BoardFraming.h"
#include "game/puzzle/PLevel.h"
#include "platform/Random.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// The closed box is seen from this far; a fall is over, and the puzzle is
// built again, once the camera is back within the window of it.
constexpr float kRestingDistance = 25.0f;
constexpr float kResetWindow = 3.0f;
// Nearer than this the board would fill the screen to its edges.
constexpr float kPlayDistanceLeast = 10.0f;
constexpr float kPlayDistanceRate = 0.5f;
constexpr float kFocusPull = 0.2f;

// The share of the way to its mark that the puzzle camera covers in a
// pass of dt seconds at a rate: at most all of it, so a long pass (a
// stall) takes the camera to its mark and never past it.
float EasingShare(float dt, float rate) { return std::clamp(dt * rate, 0.0f, 1.0f); }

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

// Close enough to the board to play while the lid is open, as close as the
// whole board fits the screen; back out after a fall, and the puzzle
// rebuilt once the camera and every tile are back.
void CPLevel::EaseBoxCamera() {
    const float dt = DeltaTime;
    if (LidOpen) {
        const float target = Framing().FitDistance(kPlayDistanceLeast);
        BoxCameraDistance += (target - BoxCameraDistance) * EasingShare(dt, kPlayDistanceRate);
        return;
    }
    BoxCameraDistance += (kRestingDistance - BoxCameraDistance) * EasingShare(dt, 1.0f);
    if (std::fabs(kRestingDistance - BoxCameraDistance) < kResetWindow && Fallen && AnimatingCells.empty()) {
        ResetPuzzle();
    }
}

// The focus follows a share of the block's way across the board.
void CPLevel::PlaceBoxCamera() {
    const D3DXVECTOR3 centre(0.5f * (TileMinX + TileMaxX), 0.5f * (TileMinY + TileMaxY), 0.0f);
    D3DXVECTOR3 target = centre;
    if (!DroppingIn && !Falling && Block) {
        const D3DXVECTOR3 block = level_geometry::MatrixPosition(Block->GetWorldMatrix());
        target += D3DXVECTOR3(kFocusPull * (block.x - centre.x), kFocusPull * (block.y - centre.y), 0.0f);
    }
    BoxFocus += (target - BoxFocus) * EasingShare(DeltaTime, 1.0f);
    if (!BoxCamera) {
        return;
    }
    Framing().Place(BoxFocus, BoxCameraDistance, BoxCamera->FixedEye, BoxCamera->FixedTarget);
    BoxCamera->FixedUp = BoardFraming::kUp;
}

BoardFraming CPLevel::Framing() const {
    const float fieldOfView = BoxCamera ? BoxCamera->View->GetFieldOfView()
                                        : plat::gfxx::D3DXToRadian(CPCamera::kDefaultFieldOfView);
    return BoardFraming(D3DXVECTOR3(TileMinX, TileMinY, 0.0f), D3DXVECTOR3(TileMaxX, TileMaxY, 0.0f), kFocusPull,
                        fieldOfView, static_cast<float>(std::max(g_Settings.screenWidth, 1)),
                        static_cast<float>(std::max(g_Settings.screenHeight, 1)));
}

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
