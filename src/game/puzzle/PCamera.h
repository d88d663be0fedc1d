#pragma once

#include <cstdint>

#include "Render/PPerspectiveCamera.h"
#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"

// A level camera: two perspective views that always share one placement.
// The level computes eye, target and up every pass and stores them with
// SetView; Update copies them into both views. The first view draws the
// scene out to the "distance" setting, the second out to 2000 units.
class CPCamera : public CPRefObject {
public:
    static constexpr float kDefaultFieldOfView = 50.0f;
    static constexpr float kNear = 1.0f;
    static constexpr float kSecondFar = 2000.0f;
    // How fast the field of view follows its target, in degrees a second.
    static constexpr float kFovRate = 20.0f;

    // Both views built, and the first made the renderer's current camera.
    CPCamera();
    // The renderer lets go of both views.
    ~CPCamera() override;

    int32_t GetObjectSize() const override { return sizeof(CPCamera); }
    const char* GetTypeName() const override { return "CPCamera"; }

    // Stored only; the views follow at the next Update.
    void SetView(const plat::gfxx::D3DXVECTOR3& eye, const plat::gfxx::D3DXVECTOR3& target,
                 const plat::gfxx::D3DXVECTOR3& up);
    // Eases the field of view towards its target, then places both views.
    void Update();
    // Applies the field of view when forced, or when the current one is 0.
    void SetFov(float degrees, bool force);
    // The first target a camera is given applies at once; Update eases the
    // field of view towards later ones.
    void SetTargetFov(float degrees);
    CPRefPtr<CPPerspectiveCamera> GetView() const { return View; }

    void AttachToLayer(int32_t layer) const;
    void AttachSecondViewToLayer(int32_t layer) const;
    // Drops one user of the layer, whichever camera attached it.
    void ReleaseRenderLayer(int32_t layer) const;
    // The renderer forgets both views, as its current camera and as the
    // camera of any layer.
    void Withdraw() const;

    float FieldOfView = kDefaultFieldOfView;
    // A point scripts set and read back while the view is not fixed.
    plat::gfxx::D3DXVECTOR3 Centre;
    CPRefPtr<CPPerspectiveCamera> View;
    CPRefPtr<CPPerspectiveCamera> SecondView;
    // Set once the level places the camera.
    bool FixedView = false;
    // A heading kept for scripts and vehicles; the placement ignores it.
    float ZAngle = -1.5707964f;
    // Kept for scripts like ZAngle; the placement ignores it.
    float Pitch = 0.0f;
    // 0 until a script asks for a field of view.
    float TargetFieldOfView = 0.0f;
    plat::gfxx::D3DXVECTOR3 FixedTarget;
    plat::gfxx::D3DXVECTOR3 FixedEye;
    plat::gfxx::D3DXVECTOR3 FixedUp;
};
