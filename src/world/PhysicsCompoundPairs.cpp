// Box-against-compound contacts with a short list of the children in touch.
// See world/PhysicsCompoundPairs.h.
#include "world/PhysicsCompoundPairs.h"

#include <algorithm>
#include <vector>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "world/PhysicsBoxPairs.h"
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
        // A box-box algorithm keeps the manifolds it was made with for life (its
        // own, or none), so they are taken once; others are asked each time.
        bool boxes = false;
        bool quick = false;      // the game's box-box algorithm (world/PhysicsBoxPairs.h)
        bool holds = false;      // box-box: its manifold held a point after its last pass or refresh
        btPersistentManifold* manifold = nullptr;  // box-box: its one manifold, or none
        uint32_t pass = 0;       // the pass whose bounds test it met (see `processCollision`)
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
    Child& slotFor(int index);
    // Notes what kind of algorithm a child was given.
    static void describe(Child& child);
    void freeAlgorithm(btCollisionAlgorithm* algorithm) {
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
    void removeChildren() {
        for (Child& child : children_) freeAlgorithm(child.algorithm);
        children_.clear();
    }

    std::vector<Child> children_;  // ascending child index, each with its algorithm
    uint32_t pass_ = 0;            // counts this algorithm's passes
    bool swapped_ = false;
    btPersistentManifold* sharedManifold_ = nullptr;
    int revision_ = 0;
    NearLeaves near_;
};
// The dispatcher's pool hands out elements the size of the library's largest
// algorithm, 192 bytes, and does not check the size asked for.
static_assert(sizeof(SparseCompoundAlgorithm) <= 192, "fits the dispatcher's algorithm pool");

// The slot of a child, made empty on first use; children stay sorted.
SparseCompoundAlgorithm::Child& SparseCompoundAlgorithm::slotFor(int index) {
    auto at = std::lower_bound(children_.begin(), children_.end(), index,
                               [](const Child& c, int i) { return c.index < i; });
    if (at == children_.end() || at->index != index) {
        Child made;
        made.index = index;
        at = children_.insert(at, made);
    }
    return *at;
}

void SparseCompoundAlgorithm::describe(Child& child) {
    child.boxes = dynamic_cast<const btBoxBoxCollisionAlgorithm*>(child.algorithm) != nullptr;
    if (!child.boxes) return;
    child.quick = isQuickBoxAlgorithm(child.algorithm);
    [[gnu::tls_model("initial-exec")]] thread_local btManifoldArray own;
    own.resize(0);
    child.algorithm->getAllContactManifolds(own);
    child.manifold = own.size() > 0 ? own[0] : nullptr;
    child.holds = child.manifold != nullptr && child.manifold->getNumContacts() > 0;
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
    Child* child = nullptr;
    const bool temporary = v.resultOut->m_closestPointDistanceThreshold > 0;
    if (temporary) {
        algorithm = m_dispatcher->findAlgorithm(&childWrap, v.otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    } else {
        child = &slotFor(index);
        if (!child->algorithm) {
            child->algorithm =
                m_dispatcher->findAlgorithm(&childWrap, v.otherWrap, sharedManifold_, BT_CONTACT_POINT_ALGORITHMS);
            describe(*child);
        }
        algorithm = child->algorithm;
        // The same bounds test as the drop of far children below (with no
        // margin added, the same numbers): this child stays.
        if (extra == btScalar(0)) child->pass = pass_;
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
    if (child != nullptr && child->quick) {
        child->holds = collideQuickBoxes(algorithm, &childWrap, v.otherWrap, v.dispatchInfo, v.resultOut, child->holds);
    } else {
        algorithm->processCollision(&childWrap, v.otherWrap, v.dispatchInfo, v.resultOut);
        if (child != nullptr && child->boxes)
            child->holds = child->manifold != nullptr && child->manifold->getNumContacts() > 0;
    }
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

    ++pass_;
    // Refresh the contact points the children already hold (one list per
    // thread: the algorithm's pool element has no room for one).
    [[gnu::tls_model("initial-exec")]] thread_local btManifoldArray manifolds;
    for (Child& child : children_) {
        if (child.boxes) {
            // An empty manifold has nothing to refresh.
            if (!child.holds) continue;
            resultOut->setPersistentManifold(child.manifold);
            resultOut->refreshContactPoints();
            resultOut->setPersistentManifold(nullptr);
            child.holds = child.manifold->getNumContacts() > 0;
            continue;
        }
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
        if (child.pass == pass_) {
            children_[kept++] = child;
            continue;
        }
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
