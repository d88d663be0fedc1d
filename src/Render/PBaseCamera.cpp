/*
 * Every camera starts with identity matrices, so a camera that is never set draws with identity
 * view and projection. The screen camera changes only its projection, an orthographic one whose
 * bottom edge is height and top edge 0.
 */
#include "Render/PBaseCamera.h"

using namespace plat::gfxx;

CPBaseCamera::CPBaseCamera() {
    D3DXMatrixIdentity(&view_);
    D3DXMatrixIdentity(&projection_);
    D3DXMatrixIdentity(&wideProjection_);
    D3DXMatrixIdentity(&secondView_);
    D3DXMatrixIdentity(&secondViewInverse_);
}

CPRefPtr<CPBaseCamera> CreateScreenCamera(int32_t width, int32_t height) {
    CPRefPtr<CPBaseCamera> camera(new CPBaseCamera);
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f,
                               1.0f);
    camera->SetProjection(projection);
    return camera;
}
