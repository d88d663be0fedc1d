/*
 * Copies the stored record and, when there is an owner, moves it to the owner's world translation.
 */
#include "scene/PLight.h"

#include "scene/PGameObject.h"

plat::gfx::D3DLIGHT9 CPLight::GetLight() const {
    plat::gfx::D3DLIGHT9 light = light_;
    if (owner_ != nullptr) {
        const plat::gfxx::D3DXMATRIX& world = owner_->GetWorldMatrix();
        light.Position = {world._41, world._42, world._43};
    }
    return light;
}
