/*
 * Keeps a left-handed look-at view and a perspective projection, plus a second projection with
 * twice the field of view reaching kWideFar. The matrices are rebuilt lazily: setters only raise
 * viewChanged_ or projectionChanged_, and Update rebuilds the stale matrices, then the products,
 * the inverse and the six frustum planes. CheckVisible tests an axis-aligned box against the
 * planes from the last Update, so Update must run after setters before culling.
 */
#include "Render/PPerspectiveCamera.h"

#include "core/Settings.h"

using namespace plat::gfxx;

namespace {

constexpr float kWideFar = 1000.0f;

// Corner i of the clip box: x from bit 0, y from bit 1, z (0 or 1) from bit 2.
D3DXVECTOR3 ClipCorner(int i) {
    // Example: i = 5 (binary 101) gives (1, -1, 1), the far bottom-right corner. Here z runs from
    // 0 at the near plane to 1 at the far plane.
    return D3DXVECTOR3((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : 0.0f);
}

// The plane through a, b and c with normal (b - a) x (c - a), turned to face
// the inside point.
D3DXPLANE FacePlane(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const D3DXVECTOR3& inside) {
    const D3DXVECTOR3 ab = b - a;
    const D3DXVECTOR3 ac = c - a;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &ab, &ac);
    D3DXPLANE plane(normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, &a));
    // Flipping makes the inside point's distance positive whatever the winding of a, b and c.
    // CheckVisible relies on positive meaning inside.
    if (D3DXPlaneDotCoord(&plane, &inside) < 0.0f) {
        plane = D3DXPLANE(-plane.a, -plane.b, -plane.c, -plane.d);
    }
    return plane;
}

}  // namespace

float CPPerspectiveCamera::AspectRatio() {
    // A screen without height would divide by zero; keep the usual 4:3.
    if (g_Settings.screenWidth <= 0 || g_Settings.screenHeight <= 0) {
        return 4.0f / 3.0f;
    }
    return static_cast<float>(g_Settings.screenWidth) / static_cast<float>(g_Settings.screenHeight);
}

void CPPerspectiveCamera::SetEye(const D3DXVECTOR3& eye) {
    eye_ = eye;
    viewChanged_ = true;
}

void CPPerspectiveCamera::SetTarget(const D3DXVECTOR3& target) {
    target_ = target;
    viewChanged_ = true;
}

void CPPerspectiveCamera::SetUp(const D3DXVECTOR3& up) {
    up_ = up;
    viewChanged_ = true;
}

void CPPerspectiveCamera::SetFieldOfView(float radians) {
    fov_ = radians;
    projectionChanged_ = true;
}

void CPPerspectiveCamera::SetNear(float distance) {
    near_ = distance;
    projectionChanged_ = true;
}

void CPPerspectiveCamera::SetFar(float distance) {
    far_ = distance;
    projectionChanged_ = true;
}

void CPPerspectiveCamera::Update() {
    // Read before the rebuilds, because they clear the flags.
    const bool stale = viewChanged_ || projectionChanged_;
    if (viewChanged_) {
        RebuildView();
    }
    if (projectionChanged_) {
        RebuildProjection();
    }
    if (!stale) {
        return;
    }
    D3DXMatrixMultiply(&viewProjection_, &view_, &projection_);
    // secondView_ is a copy of view_, so this pairs the same view with the wide projection.
    D3DXMatrixMultiply(&secondViewProjection_, &secondView_, &wideProjection_);
    // Only the normal projection feeds the inverse, so the frustum ignores the wide projection.
    D3DXMatrixInverse(&viewProjectionInverse_, nullptr, &viewProjection_);
    RebuildFrustum();
}

void CPPerspectiveCamera::RebuildView() {
    D3DXMatrixLookAtLH(&view_, &eye_, &target_, &up_);
    D3DXMatrixInverse(&viewInverse_, nullptr, &view_);
    secondView_ = view_;
    secondViewInverse_ = viewInverse_;
    viewChanged_ = false;
}

void CPPerspectiveCamera::RebuildProjection() {
    // The screen size is read only here, so a change of screen takes effect at the next projection
    // setter call.
    const float aspect = AspectRatio();
    D3DXMatrixPerspectiveFovLH(&projection_, fov_, aspect, near_, far_);
    // Uses the fixed far distance kWideFar, whatever far_ is set to.
    D3DXMatrixPerspectiveFovLH(&wideProjection_, 2.0f * fov_, aspect, near_, kWideFar);
    projectionChanged_ = false;
}

void CPPerspectiveCamera::RebuildFrustum() {
    D3DXVECTOR3 c[8];
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i) {
        const D3DXVECTOR3 clip = ClipCorner(i);
        D3DXVec3TransformCoord(&c[i], &clip, &viewProjectionInverse_);
        // The mean of the eight corners lies inside the frustum, which gives FacePlane its
        // reference point.
        centre += c[i] * 0.125f;
    }
    // Near uses corners 0, 1, 2 (z bit clear) and far uses 6, 7, 5 (z bit set). Left and right use
    // x bit clear or set, and bottom and top use y bit clear or set.
    planes_[0] = FacePlane(c[0], c[1], c[2], centre);  // near
    planes_[1] = FacePlane(c[6], c[7], c[5], centre);  // far
    planes_[2] = FacePlane(c[0], c[2], c[4], centre);  // left
    planes_[3] = FacePlane(c[1], c[5], c[3], centre);  // right
    planes_[4] = FacePlane(c[0], c[4], c[1], centre);  // bottom
    planes_[5] = FacePlane(c[2], c[3], c[6], centre);  // top
}

bool CPPerspectiveCamera::CheckVisible(const D3DXVECTOR3& min, const D3DXVECTOR3& max) const {
    for (const D3DXPLANE& plane : planes_) {
        bool anyInside = false;
        // Conservative: a box is culled only when all eight corners lie on or behind one plane. A
        // corner at distance exactly 0 counts as outside.
        for (int i = 0; i < 8 && !anyInside; ++i) {
            // Same bit scheme as ClipCorner: bit 0 picks x, bit 1 picks y and bit 2 picks z from
            // min or max.
            const D3DXVECTOR3 corner((i & 1) != 0 ? max.x : min.x, (i & 2) != 0 ? max.y : min.y,
                                     (i & 4) != 0 ? max.z : min.z);
            anyInside = D3DXPlaneDotCoord(&plane, &corner) > 0.0f;
        }
        if (!anyInside) {
            return false;
        }
    }
    return true;
}
