#pragma once

#include <cstdint>
#include <vector>

#include "core/PRefObject.h"
#include "platform/gfxx/Math.h"
#include "platform/physics/RigidBodyControllerCallback.h"
#include "scene/CollisionGeometry.h"
#include "scene/MeshCollisionRecord.h"

class CPGameObject;

namespace plat::physics {
class AnimatedBody;
class RigidBody;
class RigidBodyController;
}  // namespace plat::physics

// The physics attachment of one game object: its body shape and collision
// geometries as the mesh file gives them and, once the physics service has
// made them, its kit body: a rigid body (or rigid particle) for a movable
// object, an animated body for an immovable one (a body shape of negative
// mass). Masses entering it are divided by the setting "weight_div" when
// that is above 0.
class CPPhysicData : public CPRefObject, public plat::physics::RigidBodyControllerCallback {
public:
    // The damping every configured rigid body takes: the share of its
    // velocity and of its turning each step takes away.
    static constexpr float kLinearDamping = 0.005f;
    static constexpr float kAngularDamping = 0.0125f;
    // The masses a movable body may have. A car rides any movable body, and
    // below the lightest its suspension, stepped in fixed steps, throws it
    // about; far above the heaviest the steps no longer hold it on the
    // ground.
    static constexpr float kLightestBody = 5.0f;
    static constexpr float kHeaviestBody = 100000.0f;
    // The edges of a movable body's box, which give its inertia. Far
    // shorter, a body spins at a touch and a car shares out its springs by
    // so little inertia that it sinks; far longer, a push could no longer
    // reach every point of it.
    static constexpr float kShortestBodyEdgeUnits = 0.5f;
    static constexpr float kLongestBodyEdgeUnits = 100.0f;

    // The owner holds the attachment; it is not counted here.
    explicit CPPhysicData(CPGameObject* owner);
    // A body still held is handed back to the service.
    ~CPPhysicData() override;

    int32_t GetObjectSize() const override { return sizeof(CPPhysicData); }
    const char* GetTypeName() const override { return "CPPhysicData"; }

    // Shape. The body shape is a box of sizes (b, a, c).
    void SetBoxMass(float a, float b, float c, float mass);
    void AddBoxGeometry(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXQUATERNION& rotation,
                        float size0, float size1, float size2, float mass);
    // Its size is (5, height, 5).
    void AddCylinderGeometry(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXQUATERNION& rotation,
                             float diameter, float height, float mass);
    // A mesh node's body record: SetBoxMass (sx, sy, sz, mass).
    void SetBodyRecord(const MeshCollisionRecord& record);
    // A mesh node's shape record: a box stands on its position (raised by
    // half its height) turned as stored; a cylinder is turned by the stored
    // rotation conjugated; other kinds add nothing.
    void AddShapeRecord(const MeshCollisionRecord& record);
    // The shape of another attachment, without its bodies.
    void CopyShapeFrom(const CPPhysicData& source);

    // Makes the body through the physics service and configures it, unless
    // a body exists; geometryValue is stored in every kit geometry.
    void Activate(uint32_t geometryValue);
    // Configures the rigid body the service made: damping, inertia, mass,
    // the owner's pose, the controller when flagged, bounds.
    void CreateBody();
    // Hands the body to the service, which parks and later frees it.
    void ReleaseBody();
    // Move or turn the animated body when there is one, else the rigid body.
    void SetPosition(const plat::gfxx::D3DXVECTOR3& position);
    void SetRotation(const plat::gfxx::D3DXQUATERNION& rotation);

    // Each step, while the motion flag is set, the rigid body takes the
    // stored angular momentum and velocity.
    void ApplyMotion();
    void ControllerCallback(plat::physics::RigidBodyController& controller, float step) override;

    CPGameObject* GetOwner() const { return owner_; }
    const CollisionGeometry& GetBodyShape() const { return bodyShape_; }
    const std::vector<CollisionGeometry>& GetGeometries() const { return geometries_; }
    std::vector<CollisionGeometry>& GetGeometries() { return geometries_; }

    plat::physics::RigidBody* GetRigidBody() const { return rigidBody_; }
    plat::physics::AnimatedBody* GetAnimatedBody() const { return animatedBody_; }
    void SetRigidBody(plat::physics::RigidBody* body) { rigidBody_ = body; }
    void SetAnimatedBody(plat::physics::AnimatedBody* body) { animatedBody_ = body; }
    bool HasBody() const { return rigidBody_ != nullptr || animatedBody_ != nullptr; }
    plat::physics::RigidBodyController* GetController() const { return controller_; }
    // The bodies are gone (released or torn down): forget every kit handle.
    void ForgetBodies();

    bool IsActive() const { return active_ != 0; }
    void SetActive(bool active) { active_ = active ? 1 : 0; }
    bool IsParticle() const { return particle_ != 0; }
    void SetParticle(bool particle) { particle_ = particle ? 1 : 0; }
    bool HasControllerFlag() const { return controllerFlag_ != 0; }
    void SetControllerFlag(bool flag) { controllerFlag_ = flag ? 1 : 0; }
    bool HasMotionFlag() const { return motionFlag_ != 0; }
    void SetMotionFlag(bool flag) { motionFlag_ = flag ? 1 : 0; }
    void SetStoredMotion(const plat::gfxx::D3DXVECTOR3& angularMomentum, const plat::gfxx::D3DXVECTOR3& velocity);

private:
    plat::physics::RigidBodyController* controller_ = nullptr;
    plat::physics::AnimatedBody* animatedBody_ = nullptr;
    std::vector<CollisionGeometry> geometries_;
    CPGameObject* owner_;
    uint8_t controllerFlag_ = 0;
    plat::gfxx::D3DXVECTOR3 angularMomentum_;
    plat::gfxx::D3DXVECTOR3 velocity_;
    uint8_t motionFlag_ = 0;
    uint8_t active_ = 0;
    plat::physics::RigidBody* rigidBody_ = nullptr;
    CollisionGeometry bodyShape_;
    uint8_t particle_ = 0;
};
