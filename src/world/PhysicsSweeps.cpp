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
//
// Right after a blast hundreds of chunks fly out of one spot, and every sweep's
// bounds meet dozens of them; the library tests each by an iterative sweep of
// the sphere against it, which was a third of the blast's step. A box the
// sphere's path passes well clear of cannot be hit, so the step's sweeps and
// the library's swept contacts (rebuilt here call for call) leave such boxes
// out before that test: the same hits, the same step, bit for bit.
#include "world/PhysicsSweeps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "world/PhysicsInternal.h"

bool sweepPassesBoxClear(const btCollisionObject& object, const btVector3& from, const btVector3& to, btScalar radius) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const auto* box = static_cast<const btBoxShape*>(shape);
    // The box grown by the sphere and a clearance: the sweep's sphere stays out
    // of reach of the box wherever the centre's path misses it.
    const btScalar grow = radius + kSweepClearance;
    const btVector3 half = box->getHalfExtentsWithMargin() + btVector3(grow, grow, grow);
    const btTransform& place = object.getWorldTransform();
    const btVector3 a = place.invXform(from);
    const btVector3 b = place.invXform(to);
    // The segment's slabs: the part of [0, 1] inside each pair of faces.
    btScalar enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar start = a[axis], run = b[axis] - a[axis];
        if (std::fabs(run) < btScalar(1e-12)) {
            if (std::fabs(start) > half[axis]) return true;
            continue;
        }
        btScalar t0 = (-half[axis] - start) / run, t1 = (half[axis] - start) / run;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return true;
    }
    return false;
}

namespace {

// The library's sweep callbacks (it keeps its own out of its headers): the body
// itself, bodies the filters keep apart and bodies without a contact response
// are passed over, and so is a hit the body moves away from. For the step's
// sweep (`closing`), so is a hit on a moving body it does not close on. Boxes
// the sweep passes clear of are left out untested when `radius` is set.
class BodySweep : public btCollisionWorld::ClosestConvexResultCallback {
public:
    BodySweep(btCollisionObject* me, const btVector3& from, const btVector3& to, btOverlappingPairCache* pairs,
              btDispatcher* dispatcher)
        : ClosestConvexResultCallback(from, to), me_(me), pairs_(pairs), dispatcher_(dispatcher) {}

    btScalar allowedPenetration = 0.0f;
    bool closing = false;
    btScalar timeStep = 0.0f;  // for `closing`: how far a moving body goes in the step
    // The swept sphere's radius (0: every body the filters let through is
    // tested, as in the library).
    btScalar radius = 0.0f;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        if (result.m_hitCollisionObject == me_) return btScalar(1.0);
        if (!result.m_hitCollisionObject->hasContactResponse()) return btScalar(1.0);
        // The library's test on the body's own motion, then the same test on its
        // motion relative to a moving body it met: a hit counts only when both do.
        const btVector3 motion = m_convexToWorld - m_convexFromWorld;
        if (result.m_hitNormalLocal.dot(motion) >= -allowedPenetration) return btScalar(1.0);
        const btRigidBody* other = closing ? btRigidBody::upcast(result.m_hitCollisionObject) : nullptr;
        if (other != nullptr && !other->isStaticOrKinematicObject() &&
            result.m_hitNormalLocal.dot(motion - other->getLinearVelocity() * timeStep) >= -allowedPenetration)
            return btScalar(1.0);
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == me_) return false;
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        if (pairs_->getOverlapFilterCallback() && !pairs_->needsBroadphaseCollision(proxy, me_->getBroadphaseHandle()))
            return false;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!dispatcher_->needsCollision(me_, other) || !dispatcher_->needsResponse(me_, other)) return false;
        return radius <= 0.0f || !sweepPassesBoxClear(*other, m_convexFromWorld, m_convexToWorld, radius);
    }

private:
    btCollisionObject* me_;
    btOverlappingPairCache* pairs_;
    btDispatcher* dispatcher_;
};

// Whether the body is swept this step (moving, and further than its motion
// threshold), with where it would be at the step's end; clears its hit fraction.
bool sweepsThisStep(const btDiscreteDynamicsWorld& world, btRigidBody& body, btScalar timeStep, btTransform& predicted) {
    body.setHitFraction(1.0f);
    if (!body.isActive() || body.isStaticOrKinematicObject()) return false;
    body.predictIntegratedTransform(timeStep, predicted);
    const btScalar squareMotion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
    return world.getDispatchInfo().m_useContinuous && body.getCcdSquareMotionThreshold() != btScalar(0.0) &&
           body.getCcdSquareMotionThreshold() < squareMotion && body.getCollisionShape()->isConvex();
}

// Sweeps the body's sphere from where it is to `predicted` through `sweep`
// (`shortcut`: leaving out the boxes it passes clear of).
void sweepBody(btDiscreteDynamicsWorld& world, btRigidBody& body, const btTransform& predicted, bool shortcut,
               BodySweep& sweep) {
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    sweep.allowedPenetration = world.getDispatchInfo().m_allowedCcdPenetration;
    if (shortcut) sweep.radius = sphere.getRadius();
    sweep.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
    sweep.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    btTransform sweptTo = predicted;
    sweptTo.setBasis(body.getWorldTransform().getBasis());
    world.convexSweepTest(&sphere, body.getWorldTransform(), sweptTo, sweep);
}

}  // namespace

void GameDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    if (!sweepShortcuts_) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    // The library's step, call for call, with the sweep above.
    releasePredictiveContacts();
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!sweepsThisStep(*this, *body, timeStep, predicted)) continue;
        BodySweep sweep(body, body->getWorldTransform().getOrigin(), predicted.getOrigin(),
                        getBroadphase()->getOverlappingPairCache(), getDispatcher());
        sweepBody(*this, *body, predicted, true, sweep);
        if (!sweep.hasHit() || !(sweep.m_closestHitFraction < btScalar(1.0))) continue;
        // A point of contact ahead, where the sweep met the other body.
        const btVector3 distVec = (predicted.getOrigin() - body->getWorldTransform().getOrigin()) * sweep.m_closestHitFraction;
        const btScalar distance = distVec.dot(-sweep.m_hitNormalWorld);
        btPersistentManifold* manifold = m_dispatcher1->getNewManifold(body, sweep.m_hitCollisionObject);
        m_predictiveManifolds.push_back(manifold);
        const btVector3 worldPointB = body->getWorldTransform().getOrigin() + distVec;
        const btVector3 localPointB = sweep.m_hitCollisionObject->getWorldTransform().inverse() * worldPointB;
        btManifoldPoint point(btVector3(0, 0, 0), localPointB, sweep.m_hitNormalWorld, distance);
        const int index = manifold->addManifoldPoint(point, true);
        btManifoldPoint& added = manifold->getContactPoint(index);
        added.m_combinedRestitution = 0;
        added.m_combinedFriction = gCalculateCombinedFrictionCallback(body, sweep.m_hitCollisionObject);
        added.m_positionWorldOnA = body->getWorldTransform().getOrigin();
        added.m_positionWorldOnB = worldPointB;
    }
}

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
        if (!sweepsThisStep(*this, *body, timeStep, predicted)) {
            if (body->isActive() && !body->isStaticOrKinematicObject()) body->proceedToTransform(predicted);
            continue;
        }
        BodySweep sweep(body, body->getWorldTransform().getOrigin(), predicted.getOrigin(),
                        getBroadphase()->getOverlappingPairCache(), getDispatcher());
        sweep.closing = true;
        sweep.timeStep = timeStep;
        sweepBody(*this, *body, predicted, sweepShortcuts_, sweep);
        if (sweep.hasHit() && sweep.m_closestHitFraction < btScalar(1.0)) {
            // Stopped where the sweep met something; the contact answers next step.
            body->setHitFraction(sweep.m_closestHitFraction);
            body->predictIntegratedTransform(timeStep * body->getHitFraction(), predicted);
            body->setHitFraction(0.0f);
        }
        body->proceedToTransform(predicted);
    }
}
