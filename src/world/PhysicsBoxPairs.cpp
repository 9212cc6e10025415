// Box-box contacts with cheap exits in front of the library's test.
// See world/PhysicsBoxPairs.h.
#include "world/PhysicsBoxPairs.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <xmmintrin.h>

namespace {

// Lanes of a library vector (the fourth is never looked at).
inline __m128 lanes(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }
template <int Lane>
inline __m128 spread(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}
inline __m128 magnitude(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
inline btScalar lane0(__m128 v) { return _mm_cvtss_f32(v); }
// a * x + b * y + c * z lane by lane, summed in that order.
inline __m128 combine(__m128 a, __m128 x, __m128 b, __m128 y, __m128 c, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y)), _mm_mul_ps(c, z));
}

}  // namespace

bool boxesClearlyApart(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b) {
    // Four lanes at a time; each lane does the scalar sums in the scalar order
    // (a product, then the next added, then the last), so every value is the one
    // a term-by-term evaluation gives, bit for bit.
    const __m128 a0 = lanes(a.getBasis()[0]), a1 = lanes(a.getBasis()[1]), a2 = lanes(a.getBasis()[2]);
    const __m128 b0 = lanes(b.getBasis()[0]), b1 = lanes(b.getBasis()[1]), b2 = lanes(b.getBasis()[2]);
    const __m128 d = _mm_sub_ps(lanes(b.getOrigin()), lanes(a.getOrigin()));
    const __m128 hA = lanes(halfA), hB = lanes(halfB);
    // The library's test sums a few products of these sizes; its rounding is a
    // few parts in ten million of them. Only a gap far beyond that counts.
    const __m128 dAbs = magnitude(d);
    const btScalar sum = lane0(dAbs) + lane0(spread<1>(dAbs)) + lane0(spread<2>(dAbs)) + lane0(hA) +
                         lane0(spread<1>(hA)) + lane0(spread<2>(hA)) + lane0(hB) + lane0(spread<1>(hB)) +
                         lane0(spread<2>(hB));
    const __m128 slack = _mm_set1_ps(btScalar(1e-4) * sum);
    const __m128 dx = spread<0>(d), dy = spread<1>(d), dz = spread<2>(d);
    // r[i][j] = |axis i of A . axis j of B|, as column j (lanes i) and as row i (lanes j).
    const __m128 column0 = magnitude(combine(a0, spread<0>(b0), a1, spread<0>(b1), a2, spread<0>(b2)));
    const __m128 column1 = magnitude(combine(a0, spread<1>(b0), a1, spread<1>(b1), a2, spread<1>(b2)));
    const __m128 column2 = magnitude(combine(a0, spread<2>(b0), a1, spread<2>(b1), a2, spread<2>(b2)));
    const __m128 row0 = magnitude(combine(spread<0>(a0), b0, spread<0>(a1), b1, spread<0>(a2), b2));
    const __m128 row1 = magnitude(combine(spread<1>(a0), b0, spread<1>(a1), b1, spread<1>(a2), b2));
    const __m128 row2 = magnitude(combine(spread<2>(a0), b0, spread<2>(a1), b1, spread<2>(a2), b2));
    // Along each axis of A (lanes i): the centres' distance less both boxes' reach.
    const __m128 alongA = combine(a0, dx, a1, dy, a2, dz);
    const __m128 reachB = combine(spread<0>(hB), column0, spread<1>(hB), column1, spread<2>(hB), column2);
    const __m128 gapA = _mm_sub_ps(_mm_sub_ps(magnitude(alongA), hA), reachB);
    // Along each axis of B (lanes j).
    const __m128 alongB = combine(b0, dx, b1, dy, b2, dz);
    const __m128 reachA = combine(spread<0>(hA), row0, spread<1>(hA), row1, spread<2>(hA), row2);
    const __m128 gapB = _mm_sub_ps(_mm_sub_ps(magnitude(alongB), hB), reachA);
    const __m128 apart = _mm_or_ps(_mm_cmpgt_ps(gapA, slack), _mm_cmpgt_ps(gapB, slack));
    return (_mm_movemask_ps(apart) & 7) != 0;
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
        if (boxesClearlyApart(halfWithMargin(*box0), body0->getWorldTransform(), halfWithMargin(*box1),
                              body1->getWorldTransform())) {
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
    const bool apart = boxesClearlyApart(halfWithMargin(*box0), object0->getWorldTransform(), halfWithMargin(*box1),
                                         object1->getWorldTransform());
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

bool isQuickBoxAlgorithm(const btCollisionAlgorithm* algorithm) {
    return dynamic_cast<const QuickBoxBoxAlgorithm*>(algorithm) != nullptr;
}

bool collideQuickBoxes(btCollisionAlgorithm* algorithm, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1, const btDispatcherInfo& info, btManifoldResult* resultOut,
                       bool holds) {
    if (body0->getCollisionObject()->isStaticOrKinematicObject() &&
        body1->getCollisionObject()->isStaticOrKinematicObject())
        return holds;
    const auto* box0 = static_cast<const btBoxShape*>(body0->getCollisionShape());
    const auto* box1 = static_cast<const btBoxShape*>(body1->getCollisionShape());
    const bool apart = boxesClearlyApart(halfWithMargin(*box0), body0->getWorldTransform(), halfWithMargin(*box1),
                                         body1->getWorldTransform());
    if (apart && !holds) return false;
    auto* quick = static_cast<QuickBoxBoxAlgorithm*>(algorithm);
    return apart ? quick->refreshPoints(resultOut) : quick->testBoxes(body0, body1, info, resultOut);
}

void gameNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(object0, object1)) return;
    const bool discrete = info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;
    if (pair.m_algorithm != nullptr && (pair.m_internalTmpValue & kQuickBoxPair) != 0 && discrete) {
        collideBoxPair(pair, object0, object1, info);
        return;
    }
    const btCollisionShape* shape0 = object0->getCollisionShape();
    const btCollisionShape* shape1 = object1->getCollisionShape();
    btCollisionObjectWrapper wrap0(nullptr, shape0, object0, object0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrap1(nullptr, shape1, object1, object1->getWorldTransform(), -1, -1);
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
