/*
 * Keeps the two perspective views of one level camera in step. The constructor builds both and
 * hands the first to the renderer as its current camera. SetView only stores a placement; each
 * Update eases the field of view and then copies that placement into both views before updating
 * them. Layer calls attach or release a view, and Withdraw, which the destructor also runs, makes
 * the renderer forget both.
 */
#include "game/puzzle/PCamera.h"

#include <cmath>

#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/Settings.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// π / 180, so 50 degrees becomes about 0.873 radians.
constexpr float kRadiansPerDegree = 0.017453292f;

CPRefPtr<CPPerspectiveCamera> MakeView(float fieldOfView, float farPlane) {
    CPRefPtr<CPPerspectiveCamera> view(new CPPerspectiveCamera());
    view->SetFieldOfView(fieldOfView * kRadiansPerDegree);
    view->SetNear(CPCamera::kNear);
    view->SetFar(farPlane);
    // Z is up; from the first Update on, Place replaces this with the stored up vector.
    view->SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    return view;
}

void Place(CPPerspectiveCamera& view, const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
    view.SetEye(eye);
    view.SetUp(up);
    view.SetTarget(target);
}

}  // namespace

CPCamera::CPCamera()
    : View(MakeView(kDefaultFieldOfView, static_cast<float>(g_Settings.distance))),
      SecondView(MakeView(kDefaultFieldOfView, kSecondFar)) {
    // When there is no renderer, the camera is built but never made current.
    if (CPRender* const render = GetRender()) {
        render->SetCurrentCamera(View);
    }
}

CPCamera::~CPCamera() { Withdraw(); }

void CPCamera::SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
    FixedEye = eye;
    FixedTarget = target;
    FixedUp = up;
}

void CPCamera::Update() {
    // Easing runs only once a target is set. At 20 degrees a second and 0.1-second passes, going
    // from 50 towards 45 takes steps of 2 (48, then 46), and the last gap of 1 is within a step,
    // so it lands exactly on 45.
    if (TargetFieldOfView > 0.0f && FieldOfView != TargetFieldOfView) {
        const float gap = TargetFieldOfView - FieldOfView;
        const float step = kFovRate * DeltaTime;
        SetFov(std::fabs(gap) <= step ? TargetFieldOfView : FieldOfView + std::copysign(step, gap), true);
    }
    // Both views get the same placement on every pass, so they differ only in their far planes.
    Place(*View, FixedEye, FixedTarget, FixedUp);
    Place(*SecondView, FixedEye, FixedTarget, FixedUp);
    View->Update();
    SecondView->Update();
}

void CPCamera::SetFov(float degrees, bool force) {
    // Without force the call only takes effect while FieldOfView is 0, and it starts at 50.
    if (!force && FieldOfView != 0.0f) {
        return;
    }
    FieldOfView = degrees;
    View->SetFieldOfView(degrees * kRadiansPerDegree);
    SecondView->SetFieldOfView(degrees * kRadiansPerDegree);
}

void CPCamera::SetTargetFov(float degrees) {
    if (TargetFieldOfView == 0.0f) {
        SetFov(degrees, true);
    }
    TargetFieldOfView = degrees;
}

void CPCamera::AttachToLayer(int32_t layer) const {
    if (CPRender* const render = GetRender()) {
        render->SetLayerCamera(layer, View);
    }
}

void CPCamera::AttachSecondViewToLayer(int32_t layer) const {
    if (CPRender* const render = GetRender()) {
        render->SetLayerCamera(layer, SecondView);
    }
}

void CPCamera::ReleaseRenderLayer(int32_t layer) const {
    if (CPRender* const render = GetRender()) {
        render->ReleaseLayer(layer);
    }
}

void CPCamera::Withdraw() const {
    if (CPRender* const render = GetRender()) {
        render->ForgetCamera(View.Get());
        render->ForgetCamera(SecondView.Get());
    }
}
