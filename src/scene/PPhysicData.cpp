/*
 * Describes a game object's physics shapes and drives the bodies built for them. The body box and
 * extra box or cylinder geometries are recorded first, with every mass divided by the weight_div
 * setting. Activate registers the owner with the physics system and then CreateBody sets damping,
 * inertia, mass and pose on rigidBody_. When controllerFlag_ is set it also adds a per-step
 * controller whose callback pushes the stored momentum and velocity. Position and rotation go to
 * the animated body when there is one, else to the rigid body. Release is queued with the physics
 * system, and ForgetBodies drops every handle.
 */
#include "scene/PPhysicData.h"

#include "core/Settings.h"
#include "platform/physics/AnimatedBody.h"
#include "platform/physics/Inertia.h"
#include "platform/physics/RigidBody.h"
#include "scene/PGameObject.h"
#include "scene/PPhysics.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Cylinders are stored as 5 by height by 5 boxes, their diameter kept in a separate field.
constexpr float kCylinderSide = 5.0f;
constexpr int32_t kEveryStep = 1;

// A setting of 0 or less would divide by zero: masses then stay as read.
float WeighedMass(float mass) {
    // With weight_div 4 a mass of 100 becomes 25.
    const int32_t divisor = g_Settings.weight_div;
    return divisor > 0 ? mass / static_cast<float>(divisor) : mass;
}

CollisionGeometry Shape(int32_t kind, const D3DXVECTOR3& position, const D3DXQUATERNION& rotation,
                        const D3DXVECTOR3& size, float mass) {
    CollisionGeometry shape;
    shape.kind = kind;
    shape.position = position;
    shape.rotation = rotation;
    shape.size[0] = size.x;
    shape.size[1] = size.y;
    shape.size[2] = size.z;
    shape.mass = WeighedMass(mass);
    return shape;
}

D3DXQUATERNION Conjugate(const D3DXQUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

}  // namespace

CPPhysicData::CPPhysicData(CPGameObject* owner) : owner_(owner) {}

CPPhysicData::~CPPhysicData() { ReleaseBody(); }

void CPPhysicData::SetBoxMass(float a, float b, float c, float mass) {
    bodyShape_.kind = CollisionGeometry::KindBox;
    // The first two sizes are stored crosswise: SetBoxMass(2, 3, 4, m) stores sizes 3, 2, 4, and
    // SetBodyRecord passes record.size in order into this.
    bodyShape_.size[0] = b;
    bodyShape_.size[1] = a;
    bodyShape_.size[2] = c;
    bodyShape_.mass = WeighedMass(mass);
    // The shape describes a body not yet built, so any geometry handle is dropped.
    bodyShape_.geometry = nullptr;
}

void CPPhysicData::AddBoxGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation, float size0,
                                  float size1, float size2, float mass) {
    geometries_.push_back(Shape(CollisionGeometry::KindBox, position, rotation, {size0, size1, size2}, mass));
}

void CPPhysicData::AddCylinderGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation, float diameter,
                                       float height, float mass) {
    geometries_.push_back(
        Shape(CollisionGeometry::KindCylinder, position, rotation, {kCylinderSide, height, kCylinderSide}, mass));
    geometries_.back().diameter = diameter;
}

void CPPhysicData::SetBodyRecord(const MeshCollisionRecord& record) {
    SetBoxMass(record.size[0], record.size[1], record.size[2], record.mass);
}

void CPPhysicData::AddShapeRecord(const MeshCollisionRecord& record) {
    const D3DXVECTOR3& p = record.position;
    switch (record.kind) {
        case MeshCollisionRecord::KindBox:
            // Boxes are raised by half their second size along z: a size[1] of 2 at z 0 is placed
            // at z 1.
            AddBoxGeometry(D3DXVECTOR3(p.x, p.y, p.z + record.size[1] / 2.0f), record.rotation, record.size[0],
                           record.size[1], record.size[2], record.mass);
            break;
        case MeshCollisionRecord::KindCylinder:
            // Cylinders take the conjugate of the record's rotation, the inverse for a unit
            // quaternion; boxes take it as read.
            AddCylinderGeometry(p, Conjugate(record.rotation), record.diameter, record.size[1], record.mass);
            break;
        // Records of other kinds add no geometry.
        default:
            break;
    }
}

void CPPhysicData::CopyShapeFrom(const CPPhysicData& source) {
    bodyShape_ = source.bodyShape_;
    // The copy takes the shapes but none of the source's built geometry handles.
    bodyShape_.geometry = nullptr;
    geometries_ = source.geometries_;
    for (CollisionGeometry& geometry : geometries_) {
        geometry.geometry = nullptr;
    }
}

void CPPhysicData::Activate(uint32_t geometryValue) {
    CPPhysics* const physics = GetPhysics();
    // Does nothing once a body exists or without physics or an owner, so a repeated call adds
    // nothing.
    if (HasBody() || physics == nullptr || owner_ == nullptr) {
        return;
    }
    physics->AddObject(CPRefPtr<CPGameObject>(owner_), true, geometryValue);
    CreateBody();
}

void CPPhysicData::CreateBody() {
    // rigidBody_ must already be set when this runs; otherwise nothing is configured.
    if (rigidBody_ == nullptr) {
        return;
    }
    rigidBody_->SetLinearDamping(kLinearDamping);
    rigidBody_->SetAngularDamping(kAngularDamping);
    // Inertia is set only for a positive mass; the mass itself is always set.
    if (bodyShape_.mass > 0.0f) {
        rigidBody_->SetInertiaTensor(plat::physics::BoxInertiaTensor(bodyShape_.size[0], bodyShape_.size[1],
                                                                     bodyShape_.size[2], bodyShape_.mass));
    }
    rigidBody_->SetMass(bodyShape_.mass);
    if (owner_ != nullptr) {
        rigidBody_->SetPos(ToKit(owner_->GetPosition()));
        rigidBody_->SetRotation(plat::physics::Normalize(ToKit(owner_->GetRotation())));
    }
    // The controller is added at most once and calls back every step.
    if (controllerFlag_ != 0 && controller_ == nullptr) {
        controller_ = rigidBody_->AddController(*this, kEveryStep);
    }
    rigidBody_->UpdateBoundingInfo();
}

void CPPhysicData::ReleaseBody() {
    CPPhysics* const physics = GetPhysics();
    // The release is queued with the physics system rather than done here.
    if (HasBody() && physics != nullptr) {
        physics->QueueBodyRelease(*this);
    }
}

void CPPhysicData::SetPosition(const D3DXVECTOR3& position) {
    // An animated body takes precedence over the rigid body.
    if (animatedBody_ != nullptr) {
        animatedBody_->SetPos(ToKit(position));
    } else if (rigidBody_ != nullptr) {
        rigidBody_->SetPos(ToKit(position));
    }
}

void CPPhysicData::SetRotation(const D3DXQUATERNION& rotation) {
    if (animatedBody_ != nullptr) {
        animatedBody_->SetRotation(ToKit(rotation));
    } else if (rigidBody_ != nullptr) {
        rigidBody_->SetRotation(ToKit(rotation));
    }
}

void CPPhysicData::ApplyMotion() {
    // Stored motion reaches the body only while motionFlag_ is set.
    if (motionFlag_ == 0 || rigidBody_ == nullptr) {
        return;
    }
    rigidBody_->SetAngularMomentum(ToKit(angularMomentum_));
    rigidBody_->SetVelocity(ToKit(velocity_));
}

// Called by the controller added in CreateBody; its arguments are not used.
void CPPhysicData::ControllerCallback(plat::physics::RigidBodyController&, float) { ApplyMotion(); }

void CPPhysicData::ForgetBodies() {
    // Only forgets the handles; nothing is released here.
    rigidBody_ = nullptr;
    animatedBody_ = nullptr;
    controller_ = nullptr;
    bodyShape_.geometry = nullptr;
    for (CollisionGeometry& geometry : geometries_) {
        geometry.geometry = nullptr;
    }
}

// Takes effect at the next ApplyMotion, from the controller or a direct call.
void CPPhysicData::SetStoredMotion(const D3DXVECTOR3& angularMomentum, const D3DXVECTOR3& velocity) {
    angularMomentum_ = angularMomentum;
    velocity_ = velocity;
}
