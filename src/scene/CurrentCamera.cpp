/*
 * Finds the render's current camera and builds a matrix that faces it from a given point.
 */
#include "scene/CurrentCamera.h"

#include "Render/PRender.h"

const CPPerspectiveCamera* CurrentCamera() {
    const CPRender* const render = GetRender();
    return render == nullptr ? nullptr : render->GetCurrentCamera();
}

plat::gfxx::D3DXMATRIX FacingMatrix(const plat::gfxx::D3DXVECTOR3& position) {
    const CPPerspectiveCamera* const camera = CurrentCamera();
    plat::gfxx::D3DXMATRIX facing = camera == nullptr ? plat::gfxx::IdentityMatrix() : camera->GetViewInverse();
    // Row four holds the translation, so the camera's own position is replaced by the point.
    facing._41 = position.x;
    facing._42 = position.y;
    facing._43 = position.z;
    return facing;
}
