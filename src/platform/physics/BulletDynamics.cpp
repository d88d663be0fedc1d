#include "platform/physics/BulletDynamics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepHooks.h"
#include "platform/physics/SweptWorld.h"

namespace plat::physics {
namespace {

// Bullet keeps a margin inside each convex shape; small shapes get a smaller one.
constexpr float kMargin = 0.04f;
constexpr float kMarginShare = 0.2f;
// The physics service's step, until a step of another length is taken.
constexpr float kNominalStep = 1.0f / 150.0f;

btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }

Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The kit's rows are the body axes; Bullet's basis holds them as columns.
btTransform ToBullet(const Transform& t) {
    const auto& m = t.rot.m;
    const btMatrix3x3 basis(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    return btTransform(basis, ToBullet(t.pos));
}

Transform FromBullet(const btTransform& t) {
    Transform result;
    const btMatrix3x3& basis = t.getBasis();
    for (int row = 0; row < 3; ++row) {
        result.rot.SetRow(row, FromBullet(basis.getColumn(row)));
    }
    result.pos = FromBullet(t.getOrigin());
    return result;
}

// Full extents for a box; diameter and height along local y for a cylinder.
std::unique_ptr<btConvexInternalShape> MakeShape(const Geometry& geometry) {
    std::unique_ptr<btConvexInternalShape> shape;
    btVector3 half;
    if (geometry.GetKind() == Geometry::Kind::Box) {
        const Vec3& size = geometry.GetBoxSize();
        half = btVector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)) * 0.5f;
        shape = std::make_unique<btBoxShape>(half);
    } else {
        const float radius = std::fabs(geometry.GetCylinderDiameter()) * 0.5f;
        half = btVector3(radius, std::fabs(geometry.GetCylinderHeight()) * 0.5f, radius);
        shape = std::make_unique<btCylinderShape>(half);
    }
    shape->setMargin(std::min(kMargin, kMarginShare * half[half.minAxis()]));
    return shape;
}

struct BulletBody final : BodyLink {
    BulletBody(Body& owner, float mass)
        : rigid(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &compound, btVector3(0, 0, 0))) {
        rigid.setUserPointer(&owner);
    }

    btCompoundShape compound;
    std::vector<std::unique_ptr<btConvexInternalShape>> children;
    btRigidBody rigid;
    bool inWorld = false;
    // Not stepped since it entered the world: a move places it without speed.
    bool fresh = true;
};

BulletBody& LinkOf(const Body& body) { return static_cast<BulletBody&>(*body.GetLink()); }

// Where a line from `from` to `to` (the box's frame) enters a box of the
// half extents, as a share of the line, and the face it enters through;
// nothing when it misses the box or starts inside it.
bool EnterBox(const btVector3& half, const btVector3& from, const btVector3& to, btScalar& share,
              btVector3& face) {
    const btVector3 line = to - from;
    btScalar enter = 0.0f;
    btScalar leave = 1.0f;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (line[axis] == 0.0f) {
            if (std::fabs(from[axis]) > half[axis]) {
                return false;
            }
            continue;
        }
        const btScalar a = (-half[axis] - from[axis]) / line[axis];
        const btScalar b = (half[axis] - from[axis]) / line[axis];
        if (std::min(a, b) > enter) {
            enter = std::min(a, b);
            enterAxis = axis;
        }
        leave = std::min(leave, std::max(a, b));
    }
    if (enterAxis < 0 || enter > leave) {
        return false;
    }
    share = enter;
    face = btVector3(0.0f, 0.0f, 0.0f);
    face[enterAxis] = line[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

struct IgnoreOwnBodyRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    IgnoreOwnBodyRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), own_(own) {
        // The default convex cast misses by a good part of a unit on large boxes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != own_ && ClosestRayResultCallback::needsCollision(proxy);
    }

    // A box is flat to its edges: a line meets it where it enters the box,
    // not on the rounding Bullet keeps along the edges within its margin,
    // which tilts the normal by tens of degrees and lowers the surface
    // where two ground slabs meet.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject& object = *result.m_collisionObject;
        const btCollisionShape& shape = *object.getCollisionShape();
        btScalar share = 0.0f;
        btVector3 face;
        if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE && normalInWorldSpace) {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btTransform toBox = object.getWorldTransform().inverse();
            if (EnterBox(box.getHalfExtentsWithMargin(), toBox * m_rayFromWorld, toBox * m_rayToWorld, share,
                         face)) {
                result.m_hitFraction = share;
                result.m_hitNormalLocal = object.getWorldTransform().getBasis() * face;
            }
        }
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const btCollisionObject* own_;
};

struct WakeCallback final : btBroadphaseAabbCallback {
    explicit WakeCallback(const btCollisionObject* skip) : skip_(skip) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object != skip_) {
            object->activate();
        }
        return true;
    }

private:
    const btCollisionObject* skip_;
};

// A pose read back and set again (through a quaternion) differs by rounding only.
bool SamePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar kBasisTolerance = 1e-5f;
    for (int i = 0; i < 3; ++i) {
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > kBasisTolerance * kBasisTolerance) {
            return false;
        }
    }
    return a.getOrigin() == b.getOrigin();
}

}  // namespace

struct BulletDynamics::World {
    World() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setInternalTickCallback(&World::PreTick, this, true);
    }

    static void PreTick(btDynamicsWorld* world, btScalar step) {
        World& self = *static_cast<World*>(world->getWorldUserInfo());
        self.hooks->BeforeIntegration(step);
    }

    void Add(BulletBody& body) {
        if (!body.inWorld) {
            world.addRigidBody(&body.rigid);
            body.inWorld = true;
            body.fresh = true;
        }
    }

    // What rested on the body wakes up.
    void Remove(BulletBody& body) {
        if (body.inWorld) {
            WakeNeighbours(body.rigid);
            world.removeRigidBody(&body.rigid);
            body.inWorld = false;
        }
    }

    void WakeNeighbours(const btCollisionObject& body) {
        const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
        if (proxy != nullptr) {
            WakeCallback wake(&body);
            broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, wake);
        }
    }

    // Sensors see the poses of the step's start; the broadphase lags a step.
    void RefreshBoundsOnce() {
        if (!boundsFresh) {
            world.updateAabbs();
            boundsFresh = true;
        }
    }

    void ReadBack() {
        const btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            Body& body = *static_cast<Body*>(objects[i]->getUserPointer());
            BulletBody& link = LinkOf(body);
            link.fresh = false;
            if (body.GetKind() != BodyKind::Animated) {
                static_cast<RigidBody&>(body).StoreMotion(FromBullet(link.rigid.getWorldTransform()),
                                                          FromBullet(link.rigid.getLinearVelocity()),
                                                          FromBullet(link.rigid.getAngularVelocity()));
            }
        }
    }

    // The kit's damping is a share of the velocity taken away each step;
    // Bullet's is the share a second takes away.
    void ApplyDamping(const RigidBody& body, BulletBody& link) const {
        const auto perSecond = [this](float perStep) {
            const float kept = 1.0f - std::clamp(perStep, 0.0f, 1.0f);
            return 1.0f - std::pow(kept, 1.0f / step);
        };
        link.rigid.setDamping(perSecond(body.GetLinearDamping()), perSecond(body.GetAngularDamping()));
    }

    // A step of another length keeps the share each step takes away.
    void TakeStep(float length) {
        if (length == step || !(length > 0.0f)) {
            return;
        }
        step = length;
        const btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const Body& body = *static_cast<Body*>(objects[i]->getUserPointer());
            if (body.GetKind() != BodyKind::Animated) {
                ApplyDamping(static_cast<const RigidBody&>(body), LinkOf(body));
            }
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SweptWorld world;
    StepHooks* hooks = nullptr;
    bool boundsFresh = false;
    float step = kNominalStep;
};

namespace {

void ApplyMass(const RigidBody& body, BulletBody& link) {
    const float mass = std::max(body.GetMass(), 0.0f);
    const Vec3& inertia = body.GetInertiaTensor();
    const btVector3 diagonal = body.IsParticle() || mass == 0.0f
                                   ? btVector3(0, 0, 0)
                                   : btVector3(std::fabs(inertia.x), std::fabs(inertia.y), std::fabs(inertia.z));
    link.rigid.setMassProps(mass, diagonal);
    link.rigid.updateInertiaTensor();
}

}  // namespace

BulletDynamics::BulletDynamics() : world_(std::make_unique<World>()) {}

BulletDynamics::~BulletDynamics() = default;

void BulletDynamics::SetGravity(const Vec3& gravity) { world_->world.setGravity(ToBullet(gravity)); }

void BulletDynamics::BodyCreated(Body& body) {
    auto link = std::make_unique<BulletBody>(body, 0.0f);
    if (body.GetKind() == BodyKind::Animated) {
        link->rigid.setCollisionFlags(link->rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        link->rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
        const auto& rigid = static_cast<const RigidBody&>(body);
        if (rigid.IsParticle()) {
            link->rigid.setAngularFactor(0.0f);
        }
        ApplyMass(rigid, *link);
        world_->ApplyDamping(rigid, *link);
    }
    const btTransform transform = ToBullet(body.GetTransform());
    link->rigid.setWorldTransform(transform);
    link->rigid.setInterpolationWorldTransform(transform);
    BulletBody& added = *link;
    body.SetLink(std::move(link));
    if (body.IsActive()) {
        world_->Add(added);
    }
}

void BulletDynamics::BodyFreed(Body& body) { world_->Remove(LinkOf(body)); }

namespace {

bool IsIdentity(const Transform& transform) {
    const Transform identity;
    return std::equal(&transform.rot.m[0][0], &transform.rot.m[0][0] + 9, &identity.rot.m[0][0]) &&
           transform.pos.x == 0.0f && transform.pos.y == 0.0f && transform.pos.z == 0.0f;
}

// A body of one shape placed at its origin collides as that shape: a
// compound of one would cost every contact a detour through its tree.
btCollisionShape* OwnShape(BulletBody& link, const Body& body) {
    const auto& geometries = body.GetGeometries();
    if (geometries.size() == 1 && IsIdentity(geometries.front()->GetTransform())) {
        return link.children.front().get();
    }
    return &link.compound;
}

}  // namespace

// A body changes shape outside the world, so no contact keeps the old one.
void BulletDynamics::ShapeChanged(Body& body) {
    BulletBody& link = LinkOf(body);
    const bool inWorld = link.inWorld;
    world_->Remove(link);
    while (link.compound.getNumChildShapes() > 0) {
        link.compound.removeChildShapeByIndex(link.compound.getNumChildShapes() - 1);
    }
    link.children.clear();
    for (const auto& geometry : body.GetGeometries()) {
        link.children.push_back(MakeShape(*geometry));
        link.compound.addChildShape(ToBullet(geometry->GetTransform()), link.children.back().get());
    }
    link.rigid.setCollisionShape(OwnShape(link, body));
    if (body.GetKind() != BodyKind::Animated) {
        SweptWorld::SetSweep(link.rigid);
    }
    MaterialChanged(body);
    if (inWorld) {
        world_->Add(link);
    }
}

// A rigid body is teleported, and what rested on it wakes. An animated body keeps its last stepped pose
// as the start of its motion, so the next step moves it (and pushes what is
// in the way) at the speed that covers the distance.
void BulletDynamics::PoseChanged(Body& body) {
    BulletBody& link = LinkOf(body);
    const btTransform transform = ToBullet(body.GetTransform());
    if (SamePose(transform, link.rigid.getWorldTransform())) {
        return;
    }
    if (link.inWorld) {
        world_->WakeNeighbours(link.rigid);
    }
    link.rigid.setWorldTransform(transform);
    if (body.GetKind() != BodyKind::Animated || link.fresh) {
        link.rigid.setInterpolationWorldTransform(transform);
    }
    link.rigid.activate(true);
    if (link.inWorld) {
        world_->world.updateSingleAabb(&link.rigid);
    }
}

void BulletDynamics::MaterialChanged(Body& body) {
    const Material material = body.GetMaterial();
    LinkOf(body).rigid.setFriction(material.friction);
    LinkOf(body).rigid.setRestitution(material.restitution);
}

void BulletDynamics::ActiveChanged(Body& body) {
    BulletBody& link = LinkOf(body);
    if (body.IsActive()) {
        world_->Add(link);
        if (body.GetKind() != BodyKind::Animated) {
            world_->ApplyDamping(static_cast<const RigidBody&>(body), link);
        }
        link.rigid.setInterpolationWorldTransform(link.rigid.getWorldTransform());
        link.rigid.activate(true);
    } else {
        world_->Remove(link);
    }
}

void BulletDynamics::MotionChanged(RigidBody& body) {
    BulletBody& link = LinkOf(body);
    link.rigid.setLinearVelocity(ToBullet(body.GetVelocity()));
    link.rigid.setAngularVelocity(ToBullet(body.GetAngularVelocity()));
    link.rigid.activate(true);
}

// Re-entering the world puts the body in the right list (static or moving)
// and gives it the world's gravity.
void BulletDynamics::MassChanged(RigidBody& body) {
    BulletBody& link = LinkOf(body);
    const bool inWorld = link.inWorld;
    world_->Remove(link);
    ApplyMass(body, link);
    if (inWorld) {
        world_->Add(link);
        link.rigid.activate(true);
    }
}

void BulletDynamics::DampingChanged(RigidBody& body) { world_->ApplyDamping(body, LinkOf(body)); }

// A body whose controllers are called every step must never fall asleep.
void BulletDynamics::ControllerAdded(RigidBody& body) { LinkOf(body).rigid.setActivationState(DISABLE_DEACTIVATION); }

void BulletDynamics::ImpulseApplied(RigidBody& body, const Vec3&, const Vec3&) { MotionChanged(body); }

void BulletDynamics::Sense(const RigidBody& body, Sensor& sensor) {
    const Transform& transform = body.GetTransform();
    const Vec3 from = TransformPoint(transform, sensor.GetLineStart());
    const Vec3 line = sensor.GetLineVector() * transform.rot;
    const float length = Length(line);
    SensorDetection detection;
    if (length > 0.0f) {
        world_->RefreshBoundsOnce();
        const btVector3 start = ToBullet(from);
        const btVector3 end = ToBullet(from + line);
        IgnoreOwnBodyRayCallback hit(start, end, &LinkOf(body).rigid);
        world_->world.rayTest(start, end, hit);
        if (hit.hasHit()) {
            detection.depth = length * (1.0f - hit.m_closestHitFraction);
            detection.normal = Normalize(FromBullet(hit.m_hitNormalWorld));
            detection.contactPoint = FromBullet(hit.m_hitPointWorld);
        }
    }
    sensor.SetDetection(detection);
}

void BulletDynamics::ApplyForces(RigidBody& body, const Vec3& force, const Vec3& torque) {
    if (force == Vec3{} && torque == Vec3{}) {
        return;
    }
    btRigidBody& rigid = LinkOf(body).rigid;
    rigid.activate(true);
    rigid.applyCentralForce(ToBullet(force));
    rigid.applyTorque(ToBullet(torque));
}

// One Bullet step of exactly this length; the pre-tick runs the hooks.
void BulletDynamics::Step(float step, StepHooks& hooks) {
    world_->TakeStep(step);
    world_->hooks = &hooks;
    world_->boundsFresh = false;
    world_->world.stepSimulation(step, 0, step);
    world_->hooks = nullptr;
    world_->ReadBack();
}

}  // namespace plat::physics
