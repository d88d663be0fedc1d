#include "platform/physics/SweptWorld.h"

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

}  // namespace

void SweptWorld::SetSweep(btRigidBody& body) {
    btVector3 low;
    btVector3 high;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    const btScalar radius = kSweptShare * half[half.minAxis()];
    const btScalar sweep = radius > 0.0f && std::isfinite(radius) ? radius : 0.0f;
    body.setCcdMotionThreshold(sweep);
    body.setCcdSweptSphereRadius(sweep);
}

// Bullet's own pass releases the last step's contacts and predicts those
// of the convex bodies.
void SweptWorld::createPredictiveContacts(btScalar step) {
    btDiscreteDynamicsWorld::createPredictiveContacts(step);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (!body.getCollisionShape()->isConvex()) {
            PredictContact(body, step);
        }
    }
}

void SweptWorld::PredictContact(btRigidBody& body, btScalar step) {
    if (!body.isActive() || body.isStaticOrKinematicObject() || body.getCcdSquareMotionThreshold() == 0.0f) {
        return;
    }
    btTransform predicted;
    body.predictIntegratedTransform(step, predicted);
    const btTransform& from = body.getWorldTransform();
    const btVector3 motion = predicted.getOrigin() - from.getOrigin();
    if (!(motion.length2() > body.getCcdSquareMotionThreshold())) {
        return;
    }
    AheadCallback ahead(body, from.getOrigin(), predicted.getOrigin(), *m_dispatcher1);
    const btSphereShape sphere(body.getCcdSweptSphereRadius());
    const btTransform to(from.getBasis(), predicted.getOrigin());
    convexSweepTest(&sphere, from, to, ahead, getDispatchInfo().m_allowedCcdPenetration);
    if (!ahead.hasHit() || !(ahead.m_closestHitFraction < 1.0f)) {
        return;
    }
    const btCollisionObject* const other = ahead.m_hitCollisionObject;
    const btVector3 travel = motion * ahead.m_closestHitFraction;
    const btVector3 reached = from.getOrigin() + travel;
    btPersistentManifold* const manifold = m_dispatcher1->getNewManifold(&body, other);
    m_predictiveManifolds.push_back(manifold);
    const btManifoldPoint point(btVector3(0.0f, 0.0f, 0.0f), other->getWorldTransform().inverse() * reached,
                                ahead.m_hitNormalWorld, travel.dot(-ahead.m_hitNormalWorld));
    btManifoldPoint& contact = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
    contact.m_combinedRestitution = 0.0f;
    contact.m_combinedFriction = btManifoldResult::calculateCombinedFriction(&body, other);
    contact.m_positionWorldOnA = from.getOrigin();
    contact.m_positionWorldOnB = reached;
}

}  // namespace plat::physics
