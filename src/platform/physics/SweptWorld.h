#pragma once

#include <btBulletDynamicsCommon.h>

namespace plat::physics {

// Bullet's world, in which a body given a motion threshold meets what lies
// ahead within a step however fast it moves: when a step would carry it
// farther than the threshold, a sphere inside its shape swept along that
// motion finds the first surface it approaches, and a contact there lets
// the solver stop it at that surface. Bullet does this for bodies of one
// convex shape, sweeping from the body's origin; here a body of several
// shapes, or of one placed off its origin (a car over its offset box),
// sweeps a sphere in each of its shapes, from where that shape lies.
class SweptWorld final : public btDiscreteDynamicsWorld {
public:
    SweptWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

    // The threshold and the sphere, from the largest sphere the body's
    // shape holds about its middle (for several shapes, the least of the
    // spheres each holds); none for a body without a shape.
    static void SetSweep(btRigidBody& body);

protected:
    void createPredictiveContacts(btScalar step) override;

private:
    void PredictContacts(btRigidBody& body, btScalar step);
    // The contact ahead of one shape of the body, placed by the shape's
    // transform in the body's frame, when a step moves it farther than its
    // sphere's radius.
    void PredictContact(btRigidBody& body, const btTransform& predicted, const btTransform& place,
                        const btCollisionShape& shape);
};

}  // namespace plat::physics
