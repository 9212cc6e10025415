// Box-box contacts with cheap exits in front of the library's test.
// See world/PhysicsBoxPairs.h.
#include "world/PhysicsBoxPairs.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

bool boxesClearlyApart(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b) {
    const btVector3 d = b.getOrigin() - a.getOrigin();
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    // The library's test sums a few products of these sizes; its rounding is a
    // few parts in ten million of them. Only a gap far beyond that counts.
    const btScalar slack = btScalar(1e-4) * (btFabs(d.x()) + btFabs(d.y()) + btFabs(d.z()) + halfA.x() + halfA.y() +
                                             halfA.z() + halfB.x() + halfB.y() + halfB.z());
    // r[i][j]: axis i of box A against axis j of box B, a row at a time, so that
    // a gap along an early axis of A spares the rest.
    btScalar r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = btFabs(ra[0][i] * rb[0][j] + ra[1][i] * rb[1][j] + ra[2][i] * rb[2][j]);
        const btScalar along = ra[0][i] * d.x() + ra[1][i] * d.y() + ra[2][i] * d.z();
        const btScalar reachB = halfB.x() * r[i][0] + halfB.y() * r[i][1] + halfB.z() * r[i][2];
        if (btFabs(along) - halfA[i] - reachB > slack) return true;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar along = rb[0][j] * d.x() + rb[1][j] * d.y() + rb[2][j] * d.z();
        const btScalar reachA = halfA.x() * r[0][j] + halfA.y() * r[1][j] + halfA.z() * r[2][j];
        if (btFabs(along) - halfB[j] - reachA > slack) return true;
    }
    return false;
}

namespace {

class QuickBoxBoxAlgorithm : public btBoxBoxCollisionAlgorithm {
public:
    // The library's construction: a manifold of its own when the pair needs one.
    QuickBoxBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1)
        : btBoxBoxCollisionAlgorithm(nullptr, ci, body0, body1) {
        // The library keeps its manifold private; it hands it out through a
        // list, here one kept across pairs so that a new pair allocates nothing.
        [[gnu::tls_model("initial-exec")]] thread_local btManifoldArray own;
        own.resize(0);
        getAllContactManifolds(own);
        manifold_ = own.size() > 0 ? own[0] : nullptr;
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        if (!manifold_) return;
        resultOut->setPersistentManifold(manifold_);
        if (body0->getCollisionObject()->isStaticOrKinematicObject() &&
            body1->getCollisionObject()->isStaticOrKinematicObject())
            return;
        const auto* box0 = static_cast<const btBoxShape*>(body0->getCollisionShape());
        const auto* box1 = static_cast<const btBoxShape*>(body1->getCollisionShape());
        if (boxesClearlyApart(box0->getHalfExtentsWithMargin(), body0->getWorldTransform(),
                              box1->getHalfExtentsWithMargin(), body1->getWorldTransform())) {
            resultOut->refreshContactPoints();
            return;
        }
        btBoxBoxCollisionAlgorithm::processCollision(body0, body1, dispatchInfo, resultOut);
    }

    // The library's box test on the pair (the last way of `processCollision`);
    // answers whether the manifold holds a point afterwards.
    bool testBoxes(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
        if (!manifold_) return false;
        resultOut->setPersistentManifold(manifold_);
        btBoxBoxCollisionAlgorithm::processCollision(body0, body1, dispatchInfo, resultOut);
        return manifold_->getNumContacts() > 0;
    }

    // The refresh of `processCollision` for boxes clearly apart; answers whether
    // the manifold still holds a point.
    bool refreshPoints(btManifoldResult* resultOut) {
        if (!manifold_) return false;
        resultOut->setPersistentManifold(manifold_);
        resultOut->refreshContactPoints();
        return manifold_->getNumContacts() > 0;
    }

private:
    btPersistentManifold* manifold_ = nullptr;
};

struct QuickCreate : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(QuickBoxBoxAlgorithm));
        return new (memory) QuickBoxBoxAlgorithm(ci, body0, body1);
    }
};

QuickCreate gQuickCreate;

// The pass of `QuickBoxBoxAlgorithm::processCollision` for a pair of the world,
// from the bodies and the mark the pair keeps: the same exits, with no read of
// the algorithm or its manifold when the manifold is known to be empty.
void collideBoxPair(btBroadphasePair& pair, btCollisionObject* object0, btCollisionObject* object1,
                    const btDispatcherInfo& info) {
    const bool holds = (pair.m_internalTmpValue & kPairHolds) != 0;
    if (object0->isStaticOrKinematicObject() && object1->isStaticOrKinematicObject()) return;
    const auto* box0 = static_cast<const btBoxShape*>(object0->getCollisionShape());
    const auto* box1 = static_cast<const btBoxShape*>(object1->getCollisionShape());
    const bool apart = boxesClearlyApart(box0->getHalfExtentsWithMargin(), object0->getWorldTransform(),
                                         box1->getHalfExtentsWithMargin(), object1->getWorldTransform());
    // Apart with an empty manifold: the refresh would find no point to look at.
    if (apart && !holds) return;
    btCollisionObjectWrapper wrap0(nullptr, box0, object0, object0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrap1(nullptr, box1, object1, object1->getWorldTransform(), -1, -1);
    btManifoldResult result(&wrap0, &wrap1);
    auto* algorithm = static_cast<QuickBoxBoxAlgorithm*>(pair.m_algorithm);
    const bool held = apart ? algorithm->refreshPoints(&result) : algorithm->testBoxes(&wrap0, &wrap1, info, &result);
    pair.m_internalTmpValue = kQuickBoxPair | kPairMarked | (held ? kPairHolds : 0);
}

// Whether any of the algorithm's manifolds holds a point.
bool holdsPoint(btCollisionAlgorithm* algorithm) {
    [[gnu::tls_model("initial-exec")]] thread_local btManifoldArray manifolds;
    manifolds.resize(0);
    algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m)
        if (manifolds[m]->getNumContacts() > 0) return true;
    return false;
}

}  // namespace

void gameNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(object0, object1)) return;
    const bool discrete = info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;
    if (pair.m_algorithm != nullptr && (pair.m_internalTmpValue & kQuickBoxPair) != 0 && discrete) {
        collideBoxPair(pair, object0, object1, info);
        return;
    }
    btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(), -1, -1);
    // The dispatcher keeps the algorithm in the pair from step to step.
    if (pair.m_algorithm == nullptr) {
        pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        // A new box-box algorithm starts with an empty manifold.
        const bool quickBoxes = dynamic_cast<QuickBoxBoxAlgorithm*>(pair.m_algorithm) != nullptr;
        pair.m_internalTmpValue = quickBoxes ? kQuickBoxPair | kPairMarked : 0;
        if (quickBoxes && discrete) {
            collideBoxPair(pair, object0, object1, info);
            return;
        }
    }
    if (pair.m_algorithm == nullptr) return;
    btManifoldResult result(&wrap0, &wrap1);
    if (discrete) {
        pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
        // Only a pair of bodies that join islands has its points looked at there.
        const bool joins = object0->mergesSimulationIslands() && object1->mergesSimulationIslands();
        pair.m_internalTmpValue = joins ? kPairMarked | (holdsPoint(pair.m_algorithm) ? kPairHolds : 0) : 0;
    } else {
        const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(object0, object1, info, &result);
        if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
        // The box-box algorithm answers no impact and leaves its manifold; others are asked again.
        if ((pair.m_internalTmpValue & kQuickBoxPair) == 0) pair.m_internalTmpValue = 0;
    }
}

void useQuickBoxPairs(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gQuickCreate);
}

void useLibraryBoxPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE,
                                                                                         BOX_SHAPE_PROXYTYPE));
}
