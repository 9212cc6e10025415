// Box-against-compound contacts with a short list of the children in touch.
// See world/PhysicsCompoundPairs.h.
#include "world/PhysicsCompoundPairs.h"

#include <algorithm>
#include <vector>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "world/PhysicsNearLeaves.h"

namespace {

class SparseCompoundAlgorithm : public btActivatingCollisionAlgorithm {
public:
    SparseCompoundAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                            const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped), sharedManifold_(ci.m_manifold) {
        const btCollisionObjectWrapper* compoundWrap = swapped_ ? body1 : body0;
        revision_ = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape())->getUpdateRevision();
    }

    ~SparseCompoundAlgorithm() override { removeChildren(); }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;

    // The discrete world never asks; the library's compound answers no impact too.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1.0);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        for (const Child& child : children_) child.algorithm->getAllContactManifolds(manifolds);
    }

private:
    struct Child {
        int index = 0;
        btCollisionAlgorithm* algorithm = nullptr;
    };

    // This step's pair, as each child near the other body sees it.
    struct Visitor {
        const btCollisionObjectWrapper* compoundWrap;
        const btCollisionObjectWrapper* otherWrap;
        const btDispatcherInfo& dispatchInfo;
        btManifoldResult* resultOut;
        btVector3 otherMin, otherMax;  // the other body's bounds in the world, once bound
        bool bounded = false;

        Visitor(const btCollisionObjectWrapper* c, const btCollisionObjectWrapper* other, const btDispatcherInfo& info,
                btManifoldResult* result)
            : compoundWrap(c), otherWrap(other), dispatchInfo(info), resultOut(result) {}

        // Most pairs have no child near: the bounds are taken only when one is.
        void bound() {
            if (bounded) return;
            otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), otherMin, otherMax);
            bounded = true;
        }
    };

    void processChild(const btCollisionShape* childShape, int index, Visitor& v);
    btCollisionAlgorithm*& slotFor(int index);
    void freeAlgorithm(btCollisionAlgorithm* algorithm) {
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
    void removeChildren() {
        for (Child& child : children_) freeAlgorithm(child.algorithm);
        children_.clear();
    }

    std::vector<Child> children_;  // ascending child index, each with its algorithm
    bool swapped_ = false;
    btPersistentManifold* sharedManifold_ = nullptr;
    int revision_ = 0;
    NearLeaves near_;
};
// The dispatcher's pool hands out elements the size of the library's largest
// algorithm, 192 bytes, and does not check the size asked for.
static_assert(sizeof(SparseCompoundAlgorithm) <= 192, "fits the dispatcher's algorithm pool");

// The algorithm slot of a child, made empty on first use; children stay sorted.
btCollisionAlgorithm*& SparseCompoundAlgorithm::slotFor(int index) {
    auto at = std::lower_bound(children_.begin(), children_.end(), index,
                               [](const Child& c, int i) { return c.index < i; });
    if (at == children_.end() || at->index != index) at = children_.insert(at, Child{index, nullptr});
    return at->algorithm;
}

void SparseCompoundAlgorithm::processChild(const btCollisionShape* childShape, int index, Visitor& v) {
    const auto* compound = static_cast<const btCompoundShape*>(v.compoundWrap->getCollisionShape());
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(v.otherWrap->getCollisionShape(), childShape))
        return;

    const btTransform orgTrans = v.compoundWrap->getWorldTransform();
    const btTransform& childTrans = compound->getChildTransform(index);
    const btTransform childWorld = orgTrans * childTrans;

    btVector3 aabbMin0, aabbMax0;
    childShape->getAabb(childWorld, aabbMin0, aabbMax0);
    const btScalar extra = v.resultOut->m_closestPointDistanceThreshold;
    const btVector3 extend(extra, extra, extra);
    aabbMin0 -= extend;
    aabbMax0 += extend;
    v.bound();
    if (!TestAabbAgainstAabb2(aabbMin0, aabbMax0, v.otherMin, v.otherMax)) return;

    btTransform preTransform = childTrans;
    if (v.compoundWrap->m_preTransform) preTransform = preTransform * (*v.compoundWrap->m_preTransform);
    btCollisionObjectWrapper childWrap(v.compoundWrap, childShape, v.compoundWrap->getCollisionObject(), childWorld,
                                       preTransform, -1, index);

    btCollisionAlgorithm* algorithm = nullptr;
    const bool temporary = v.resultOut->m_closestPointDistanceThreshold > 0;
    if (temporary) {
        algorithm = m_dispatcher->findAlgorithm(&childWrap, v.otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    } else {
        btCollisionAlgorithm*& slot = slotFor(index);
        if (!slot) slot = m_dispatcher->findAlgorithm(&childWrap, v.otherWrap, sharedManifold_, BT_CONTACT_POINT_ALGORITHMS);
        algorithm = slot;
    }

    const bool compoundFirst = v.resultOut->getBody0Internal() == v.compoundWrap->getCollisionObject();
    const btCollisionObjectWrapper* kept = nullptr;
    if (compoundFirst) {
        kept = v.resultOut->getBody0Wrap();
        v.resultOut->setBody0Wrap(&childWrap);
        v.resultOut->setShapeIdentifiersA(-1, index);
    } else {
        kept = v.resultOut->getBody1Wrap();
        v.resultOut->setBody1Wrap(&childWrap);
        v.resultOut->setShapeIdentifiersB(-1, index);
    }
    algorithm->processCollision(&childWrap, v.otherWrap, v.dispatchInfo, v.resultOut);
    if (v.resultOut->getBody0Internal() == v.compoundWrap->getCollisionObject()) {
        v.resultOut->setBody0Wrap(kept);
    } else {
        v.resultOut->setBody1Wrap(kept);
    }
    if (temporary) freeAlgorithm(algorithm);
}

void SparseCompoundAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                               const btCollisionObjectWrapper* body1,
                                               const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    const btCollisionObjectWrapper* compoundWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* otherWrap = swapped_ ? body0 : body1;
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());

    // A compound that changed starts over with no child algorithm.
    if (compound->getUpdateRevision() != revision_) {
        removeChildren();
        near_.reset();
        revision_ = compound->getUpdateRevision();
    }
    if (compound->getNumChildShapes() == 0) return;
    const btDbvt* tree = compound->getDynamicAabbTree();
    if (!tree) return;  // never: such compounds get the library's algorithm

    // Refresh the contact points the children already hold (one list per
    // thread: the algorithm's pool element has no room for one).
    [[gnu::tls_model("initial-exec")]] thread_local btManifoldArray manifolds;
    for (const Child& child : children_) {
        manifolds.resize(0);
        child.algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
            if (manifolds[m]->getNumContacts() == 0) continue;
            resultOut->setPersistentManifold(manifolds[m]);
            resultOut->refreshContactPoints();
            resultOut->setPersistentManifold(nullptr);
        }
    }
    manifolds.resize(0);

    // The children whose boxes meet the other body's bounds, through the tree.
    Visitor visitor(compoundWrap, otherWrap, dispatchInfo, resultOut);
    {
        const btTransform otherInCompound = compoundWrap->getWorldTransform().inverse() * otherWrap->getWorldTransform();
        btVector3 localMin, localMax;
        otherWrap->getCollisionShape()->getAabb(otherInCompound, localMin, localMax);
        const btScalar extra = resultOut->m_closestPointDistanceThreshold;
        const btVector3 extend(extra, extra, extra);
        localMin -= extend;
        localMax += extend;
        const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(localMin, localMax);
        near_.collide(tree, 0, bounds,
                      [&](int index) { processChild(compound->getChildShape(index), index, visitor); });
    }

    // Children no longer near the other body lose their algorithm, in child order.
    if (children_.empty()) return;
    visitor.bound();
    const btVector3& otherMin = visitor.otherMin;
    const btVector3& otherMax = visitor.otherMax;
    const btTransform& orgTrans = compoundWrap->getWorldTransform();
    size_t kept = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        Child child = children_[i];
        if (!child.algorithm) continue;  // a slot made for a child that found nothing
        const btTransform childWorld = orgTrans * compound->getChildTransform(child.index);
        btVector3 aabbMin0, aabbMax0;
        compound->getChildShape(child.index)->getAabb(childWorld, aabbMin0, aabbMax0);
        if (!TestAabbAgainstAabb2(aabbMin0, aabbMax0, otherMin, otherMax)) {
            freeAlgorithm(child.algorithm);
            continue;
        }
        children_[kept++] = child;
    }
    children_.resize(kept);
}

struct SparseCreate : btCollisionAlgorithmCreateFunc {
    bool swapped = false;
    btCompoundCollisionAlgorithm::CreateFunc library;
    btCompoundCollisionAlgorithm::SwappedCreateFunc librarySwapped;

    explicit SparseCreate(bool s) : swapped(s) {}

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        const btCollisionObjectWrapper* compoundWrap = swapped ? body1 : body0;
        const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        if (!compound->getDynamicAabbTree()) {
            return swapped ? librarySwapped.CreateCollisionAlgorithm(ci, body0, body1)
                           : library.CreateCollisionAlgorithm(ci, body0, body1);
        }
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SparseCompoundAlgorithm));
        return new (memory) SparseCompoundAlgorithm(ci, body0, body1, swapped);
    }
};

SparseCreate gCompoundFirst(false);
SparseCreate gBoxFirst(true);

}  // namespace

void useSparseCompoundPairs(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gCompoundFirst);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &gBoxFirst);
}

void useLibraryCompoundPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration) {
    dispatcher.registerCollisionCreateFunc(
        COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
        configuration.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    dispatcher.registerCollisionCreateFunc(
        BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
        configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE));
}
