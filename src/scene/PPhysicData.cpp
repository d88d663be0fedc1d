#include "scene/PPhysicData.h"

#include "core/Settings.h"

float CPPhysicData::ScaledMass(float mass) {
    // A divisor of 0 (the setting's default) leaves masses as read rather
    // than making every one of them infinite.
    const int32_t divisor = g_Settings.weight_div;
    return divisor == 0 ? mass : mass / static_cast<float>(divisor);
}

void CPPhysicData::SetBoxMass(float a, float b, float c, float mass) {
    body_ = CollisionGeometry{};
    body_.size[0] = b;
    body_.size[1] = a;
    body_.size[2] = c;
    body_.mass = ScaledMass(mass);
}

void CPPhysicData::AddBoxGeometry(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXQUATERNION& rotation,
                                  float size0, float size1, float size2, float mass) {
    CollisionGeometry box;
    box.position = position;
    box.rotation = rotation;
    box.size[0] = size0;
    box.size[1] = size1;
    box.size[2] = size2;
    box.mass = ScaledMass(mass);
    geometries_.push_back(box);
}

void CPPhysicData::AddCylinderGeometry(const plat::gfxx::D3DXVECTOR3& position,
                                       const plat::gfxx::D3DXQUATERNION& rotation, float diameter, float height,
                                       float mass) {
    CollisionGeometry cylinder;
    cylinder.kind = CollisionGeometry::KindCylinder;
    cylinder.position = position;
    cylinder.rotation = rotation;
    cylinder.size[0] = 5.0f;
    cylinder.size[1] = height;
    cylinder.size[2] = 5.0f;
    cylinder.diameter = diameter;
    cylinder.mass = ScaledMass(mass);
    geometries_.push_back(cylinder);
}

void CPPhysicData::CopyShapesFrom(const CPPhysicData& source) {
    body_ = source.body_;
    geometries_ = source.geometries_;
}
