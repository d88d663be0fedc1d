#pragma once

#include "Render/PBaseCamera.h"

// A camera built from an eye, a target, an up vector, a vertical field of
// view and near and far distances, with the six planes of its frustum.
// Setters mark what they change; Update rebuilds only what is stale.
class CPPerspectiveCamera : public CPBaseCamera {
public:
    CPPerspectiveCamera() = default;

    int32_t GetObjectSize() const override { return sizeof(CPPerspectiveCamera); }
    const char* GetTypeName() const override { return "CPPerspectiveCamera"; }

    void SetEye(const plat::gfxx::D3DXVECTOR3& eye);
    void SetTarget(const plat::gfxx::D3DXVECTOR3& target);
    void SetUp(const plat::gfxx::D3DXVECTOR3& up);
    void SetFieldOfView(float radians);
    void SetNear(float distance);
    void SetFar(float distance);

    void Update();
    // False when one frustum plane has every corner of the box on or behind it.
    bool CheckVisible(const plat::gfxx::D3DXVECTOR3& min, const plat::gfxx::D3DXVECTOR3& max) const;

    const plat::gfxx::D3DXVECTOR3& GetEye() const { return eye_; }
    const plat::gfxx::D3DXVECTOR3& GetTarget() const { return target_; }
    const plat::gfxx::D3DXVECTOR3& GetUp() const { return up_; }
    float GetFieldOfView() const { return fov_; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    bool IsViewChanged() const { return viewChanged_; }
    bool IsProjectionChanged() const { return projectionChanged_; }
    const plat::gfxx::D3DXPLANE& GetPlane(int index) const { return planes_[index]; }
    const plat::gfxx::D3DXMATRIX& GetViewProjection() const { return viewProjection_; }
    const plat::gfxx::D3DXMATRIX& GetViewInverse() const { return viewInverse_; }
    const plat::gfxx::D3DXMATRIX& GetViewProjectionInverse() const { return viewProjectionInverse_; }
    const plat::gfxx::D3DXMATRIX& GetSecondViewProjection() const { return secondViewProjection_; }

    // Width over height of the configured screen.
    static float AspectRatio();

    static constexpr int kPlaneCount = 6;

private:
    void RebuildView();
    void RebuildProjection();
    void RebuildFrustum();

    plat::gfxx::D3DXPLANE planes_[kPlaneCount] = {};
    plat::gfxx::D3DXVECTOR3 target_;
    plat::gfxx::D3DXVECTOR3 eye_;
    plat::gfxx::D3DXVECTOR3 up_;
    float fov_ = 0.0f;
    float near_ = 0.0f;
    float far_ = 0.0f;
    bool projectionChanged_ = false;
    bool viewChanged_ = false;
    plat::gfxx::D3DXMATRIX viewProjection_;
    plat::gfxx::D3DXMATRIX viewInverse_;
    plat::gfxx::D3DXMATRIX viewProjectionInverse_;
    plat::gfxx::D3DXMATRIX secondViewProjection_;
};
