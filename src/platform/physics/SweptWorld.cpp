#include "platform/physics/SweptWorld.h"

#include <algorithm>
#include <cmath>

namespace plat::physics {
namespace {

// The sphere swept is this share of the least half extent of the shape's
// bounds, and a step moving the body farther than its radius sweeps it.
constexpr btScalar kSweptShare = 0.5f;

// The closest surface the swept sphere approaches, of another body that
// answers contacts.
class AheadCallback final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    AheadCallback(const btRigidBody& body, const btVector3& from, const btVector3& to, btDispatcher& dispatcher)
        : ClosestConvexResultCallback(from, to), body_(body), dispatcher_(dispatcher) {
        m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
        m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != &body_ && ClosestConvexResultCallback::needsCollision(proxy) &&
               dispatcher_.needsResponse(&body_, other);
    }

    // A surface the motion leaves is no obstacle.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        if (result.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f) {
            return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const btRigidBody& body_;
    btDispatcher& dispatcher_;
};

// The sphere a shape sweeps: this share of the least half extent of its
// bounds; none for a shape without extent.
btScalar SweptRadius(const btCollisionShape& shape) {
    btVector3 low;
    btVector3 high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    const btScalar radius = kSweptShare * half[half.minAxis()];
    return radius > 0.0f && std::isfinite(radius) ? radius : 0.0f;
}

}  // namespace

void SweptWorld::SetSweep(btRigidBody& body) {
    const btCollisionShape& shape = *body.getCollisionShape();
    btScalar sweep = SweptRadius(shape);
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        sweep = compound.getNumChildShapes() > 0 ? BT_LARGE_FLOAT : 0.0f;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            sweep = std::min(sweep, SweptRadius(*compound.getChildShape(i)));
        }
    }
    body.setCcdMotionThreshold(sweep);
    body.setCcdSweptSphereRadius(sweep);
}

// Bullet's own pass releases the last step's contacts and predicts those
// of the convex bodies.
void SweptWorld::createPredictiveContacts(btScalar step) {
    btDiscreteDynamicsWorld::createPredictiveContacts(step);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            PredictContacts(body, step);
        }
    }
}

void SweptWorld::PredictContacts(btRigidBody& body, btScalar step) {
    if (!body.isActive() || body.isStaticOrKinematicObject() || body.getCcdSquareMotionThreshold() == 0.0f) {
        return;
    }
    btTransform predicted;
    body.predictIntegratedTransform(step, predicted);
    const auto& compound = static_cast<const btCompoundShape&>(*body.getCollisionShape());
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        PredictContact(body, predicted, compound.getChildTransform(i), *compound.getChildShape(i));
    }
}

void SweptWorld::PredictContact(btRigidBody& body, const btTransform& predicted, const btTransform& place,
                                const btCollisionShape& shape) {
    const btScalar radius = SweptRadius(shape);
    const btTransform from = body.getWorldTransform() * place;
    const btVector3 to = predicted * place.getOrigin();
    const btVector3 motion = to - from.getOrigin();
    if (!(radius > 0.0f) || !(motion.length2() > radius * radius)) {
        return;
    }
    AheadCallback ahead(body, from.getOrigin(), to, *m_dispatcher1);
    const btSphereShape sphere(radius);
    convexSweepTest(&sphere, from, btTransform(from.getBasis(), to), ahead, getDispatchInfo().m_allowedCcdPenetration);
    if (!ahead.hasHit() || !(ahead.m_closestHitFraction < 1.0f)) {
        return;
    }
    const btCollisionObject* const other = ahead.m_hitCollisionObject;
    const btVector3 travel = motion * ahead.m_closestHitFraction;
    const btVector3 reached = from.getOrigin() + travel;
    btPersistentManifold* const manifold = m_dispatcher1->getNewManifold(&body, other);
    m_predictiveManifolds.push_back(manifold);
    // The contact holds the body's middle, as Bullet's own holds a convex
    // body's: at the shape it would turn the body on every sweep.
    const btManifoldPoint point(btVector3(0.0f, 0.0f, 0.0f), other->getWorldTransform().inverse() * reached,
                                ahead.m_hitNormalWorld, travel.dot(-ahead.m_hitNormalWorld));
    btManifoldPoint& contact = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
    contact.m_combinedRestitution = 0.0f;
    contact.m_combinedFriction = btManifoldResult::calculateCombinedFriction(&body, other);
    contact.m_positionWorldOnA = body.getWorldTransform().getOrigin();
    contact.m_positionWorldOnB = reached;
}

}  // namespace plat::physics
