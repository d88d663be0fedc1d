#pragma once

#include <btBulletDynamicsCommon.h>

namespace plat::physics {

// Bullet's world, in which a body given a motion threshold meets what lies
// ahead within a step however fast it moves: when a step would carry it
// farther than the threshold, the sphere it sweeps along that motion finds
// the first surface it approaches, and a contact there lets the solver
// stop it at that surface. Bullet does this for bodies of one convex shape;
// here a body of several shapes (a car over its offset box) gets it too.
class SweptWorld final : public btDiscreteDynamicsWorld {
public:
    SweptWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

    // The threshold and the sphere, from the largest sphere the body's shape
    // holds about its middle; none for a body without a shape.
    static void SetSweep(btRigidBody& body);

protected:
    void createPredictiveContacts(btScalar step) override;

private:
    void PredictContact(btRigidBody& body, btScalar step);
};

}  // namespace plat::physics
