// How a body moves through a step: the library's prediction, which passes
// over an asleep body at a standstill, and its integration with one change to
// its sweep.
//
// A body with a motion threshold that would move further than it in one step is
// swept (as a sphere) from where it is to where it would be, and stops at the
// first thing the sweep meets. The library decides whether a hit counts from the
// swept body's own motion alone, as if whatever it meets stood still. A chunk
// lying on another as both fall fast is then held back a step by a neighbour
// falling just as fast, and a handful of debris chunks tangled together can hold
// each other up for good: every one is held where it is, and the solver, which
// sees no two of them closing, never takes away the speed gravity keeps adding.
// Such a cluster hangs in the air, ever faster on paper, and keeps its island
// awake. Here a hit on another moving body counts
// only when the swept body also closes on it over the step (its motion less that
// body's); hits on static and kinematic bodies count as the library counts them.
#include "world/PhysicsInternal.h"

namespace {

// The library's sweep callback (it keeps its own out of its headers): the body
// itself, bodies the filters keep apart and bodies without a contact response
// are passed over, and so is a hit the body moves away from or, when what it
// met moves too, does not close on.
class ClosingSweep : public btCollisionWorld::ClosestConvexResultCallback {
public:
    ClosingSweep(btCollisionObject* me, const btVector3& from, const btVector3& to, btOverlappingPairCache* pairs,
                 btDispatcher* dispatcher, btScalar timeStep)
        : ClosestConvexResultCallback(from, to), me_(me), pairs_(pairs), dispatcher_(dispatcher), timeStep_(timeStep) {}

    btScalar allowedPenetration = 0.0f;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        if (result.m_hitCollisionObject == me_) return btScalar(1.0);
        if (!result.m_hitCollisionObject->hasContactResponse()) return btScalar(1.0);
        // The library's test on the body's own motion, then the same test on its
        // motion relative to a moving body it met: a hit counts only when both do.
        const btVector3 motion = m_convexToWorld - m_convexFromWorld;
        if (result.m_hitNormalLocal.dot(motion) >= -allowedPenetration) return btScalar(1.0);
        const btRigidBody* other = btRigidBody::upcast(result.m_hitCollisionObject);
        if (other != nullptr && !other->isStaticOrKinematicObject() &&
            result.m_hitNormalLocal.dot(motion - other->getLinearVelocity() * timeStep_) >= -allowedPenetration)
            return btScalar(1.0);
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == me_) return false;
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        if (pairs_->getOverlapFilterCallback() && !pairs_->needsBroadphaseCollision(proxy, me_->getBroadphaseHandle()))
            return false;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return dispatcher_->needsCollision(me_, other) && dispatcher_->needsResponse(me_, other);
    }

private:
    btCollisionObject* me_;
    btOverlappingPairCache* pairs_;
    btDispatcher* dispatcher_;
    btScalar timeStep_;
};

}  // namespace

void GameDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    BT_PROFILE("predictUnconstraintMotion");
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        // Damping a standstill leaves it one, and the prediction of an asleep
        // body is not read: its bounds are not updated while it sleeps, and
        // whatever moves or wakes it sets or predicts its place anew.
        if (!body->isActive() && body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void GameDynamicsWorld::integrateTransforms(btScalar timeStep) {
    BT_PROFILE("integrateTransforms");
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1.0f);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        body->predictIntegratedTransform(timeStep, predicted);
        const btScalar squareMotion = (predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2();
        if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != btScalar(0.0) &&
            body->getCcdSquareMotionThreshold() < squareMotion && body->getCollisionShape()->isConvex()) {
            ClosingSweep sweep(body, body->getWorldTransform().getOrigin(), predicted.getOrigin(),
                               getBroadphase()->getOverlappingPairCache(), getDispatcher(), timeStep);
            btSphereShape sphere(body->getCcdSweptSphereRadius());
            sweep.allowedPenetration = getDispatchInfo().m_allowedCcdPenetration;
            sweep.m_collisionFilterGroup = body->getBroadphaseProxy()->m_collisionFilterGroup;
            sweep.m_collisionFilterMask = body->getBroadphaseProxy()->m_collisionFilterMask;
            btTransform sweptTo = predicted;
            sweptTo.setBasis(body->getWorldTransform().getBasis());
            convexSweepTest(&sphere, body->getWorldTransform(), sweptTo, sweep);
            if (sweep.hasHit() && sweep.m_closestHitFraction < btScalar(1.0)) {
                // Stopped where the sweep met something; the contact answers next step.
                body->setHitFraction(sweep.m_closestHitFraction);
                body->predictIntegratedTransform(timeStep * body->getHitFraction(), predicted);
                body->setHitFraction(0.0f);
                body->proceedToTransform(predicted);
                continue;
            }
        }
        body->proceedToTransform(predicted);
    }
}
