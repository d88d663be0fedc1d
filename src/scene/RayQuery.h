#pragma once

#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// One ray pick. The caller fills origin, unit direction and length, tests
// objects with CPGameObject::IntersectRay, then reads the hit object, its
// scripted ancestor and the hit point origin + length * direction.
struct RayQuery {
    CPGameObject* ignore = nullptr;  // not counted
    CPRefPtr<CPGameObject> hitObject;
    CPRefPtr<CPGameObject> scriptedObject;
    plat::gfxx::D3DXVECTOR3 hitPoint;
    float length = 0.0f;
    plat::gfxx::D3DXPLANE hitPlane;
    plat::gfxx::D3DXVECTOR3 origin;
    plat::gfxx::D3DXVECTOR3 direction;
};
