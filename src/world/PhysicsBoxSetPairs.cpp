// Compound-against-compound contacts of box sets. See world/PhysicsBoxSetPairs.h.
#include "world/PhysicsBoxSetPairs.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "world/PhysicsBoxPairs.h"
#include "world/PhysicsNearLeaves.h"

namespace {

// The box set a shape stands for and its frame relative to the body, or null.
const btCompoundShape* boxSetOf(const btCollisionShape* shape, btTransform& inBody) {
    inBody.setIdentity();
    if (!shape->isCompound()) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getUserIndex2() != kBoxSetCompoundMark && compound->getNumChildShapes() == 1 &&
        compound->getChildShape(0)->isCompound()) {
        inBody = compound->getChildTransform(0);
        compound = static_cast<const btCompoundShape*>(compound->getChildShape(0));
    }
    if (compound->getUserIndex2() != kBoxSetCompoundMark || !compound->getDynamicAabbTree()) return nullptr;
    return compound;
}

// One side of a pair as this step sees it.
struct Side {
    const btCompoundShape* set = nullptr;
    btTransform world;  // the set's frame in the world
};

class BoxSetPairAlgorithm : public btActivatingCollisionAlgorithm {
public:
    BoxSetPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1) {}

    ~BoxSetPairAlgorithm() override {
        for (btPersistentManifold*& manifold : manifolds_) {
            if (manifold) m_dispatcher->releaseManifold(manifold);
            manifold = nullptr;
        }
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;

    // The discrete world never asks; the library's compounds answer no impact too.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1.0);
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        for (btPersistentManifold* manifold : manifolds_)
            if (manifold) out.push_back(manifold);
    }

private:
    // The box test's points, each sent to the manifold of its direction.
    struct Router : btDiscreteCollisionDetectorInterface::Result {
        BoxSetPairAlgorithm& owner;
        btManifoldResult& out;
        const btCollisionObject* object0;
        const btCollisionObject* object1;
        bool direct;  // a query for closest points: no manifold, the result takes them
        Router(BoxSetPairAlgorithm& o, btManifoldResult& r, const btCollisionObject* a, const btCollisionObject* b,
               bool d)
            : owner(o), out(r), object0(a), object1(b), direct(d) {}
        void setShapeIdentifiersA(int partId, int index) override { out.setShapeIdentifiersA(partId, index); }
        void setShapeIdentifiersB(int partId, int index) override { out.setShapeIdentifiersB(partId, index); }
        void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override {
            if (!direct) out.setPersistentManifold(owner.manifoldFor(normalOnBInWorld, object0, object1));
            out.addContactPoint(normalOnBInWorld, pointInWorld, depth);
        }
    };

    // The boxes of the other set near one box of the walked set.
    struct Visitor {
        BoxSetPairAlgorithm& owner;
        const Side& other;
        const btBoxShape* box = nullptr;
        btVector3 boxHalf;  // its half extents with margin
        btTransform boxWorld;
        int boxIndex = 0;
        bool walkedIsBody0 = true;
        Router& router;
        const btDispatcherInfo& info;
        Visitor(BoxSetPairAlgorithm& o, const Side& s, Router& r, const btDispatcherInfo& i)
            : owner(o), other(s), router(r), info(i) {}
        void process(int index);  // one box of the other set
    };

    btPersistentManifold* manifoldFor(const btVector3& normal, const btCollisionObject* a, const btCollisionObject* b) {
        const btVector3 n = normal.absolute();
        const int axis = n.x() >= n.y() ? (n.x() >= n.z() ? 0 : 2) : (n.y() >= n.z() ? 1 : 2);
        const int key = 2 * axis + (normal[axis] < 0 ? 1 : 0);
        btPersistentManifold*& manifold = manifolds_[key];
        if (!manifold) manifold = m_dispatcher->getNewManifold(a, b);
        return manifold;
    }

    btPersistentManifold* manifolds_[6] = {};
    // The set and revision whose tree answered the kept lists (numbered by the
    // walked set's boxes; a list answers any box inside its reach).
    const btCompoundShape* keptOther_ = nullptr;
    int keptRevision_ = 0;
    NearLeaves near_;
};
// The dispatcher's pool hands out elements the size of the library's largest
// algorithm, 192 bytes, and does not check the size asked for.
static_assert(sizeof(BoxSetPairAlgorithm) <= 192, "fits the dispatcher's algorithm pool");

namespace {

// A box of the other set as this pass placed it. Each box of the walked set
// meets the same few boxes of the other set as its neighbours do, so the boxes
// placed are kept for the pass, one slot per low bits of the child index.
struct PlacedBox {
    int index = -1;
    uint32_t pass = 0;
    btVector3 half;     // half extents with margin
    btTransform world;  // the set's frame times the child's
};
constexpr int kPlacedSlots = 64;
// One table per thread: the algorithms live in the dispatcher's pool, whose
// elements leave no room for it.
PlacedBox* placedBoxes() {
    [[gnu::tls_model("initial-exec")]] thread_local PlacedBox placed[kPlacedSlots];
    return placed;
}
[[gnu::tls_model("initial-exec")]] thread_local uint32_t tPlacedPass = 0;

// Starts a pass: nothing placed yet.
void newPlacedPass() {
    if (++tPlacedPass == 0) {
        PlacedBox* placed = placedBoxes();
        for (int i = 0; i < kPlacedSlots; ++i) placed[i].pass = 0;
        tPlacedPass = 1;
    }
}

}  // namespace

void BoxSetPairAlgorithm::Visitor::process(int index) {
    const auto* otherBox = static_cast<const btBoxShape*>(other.set->getChildShape(index));
    PlacedBox& placed = placedBoxes()[index & (kPlacedSlots - 1)];
    if (placed.pass != tPlacedPass || placed.index != index) {
        placed.index = index;
        placed.pass = tPlacedPass;
        placed.half = halfWithMargin(*otherBox);
        placed.world = other.world * other.set->getChildTransform(index);
    }
    const btTransform& otherWorld = placed.world;
    const btBoxShape* box0 = walkedIsBody0 ? box : otherBox;
    const btBoxShape* box1 = walkedIsBody0 ? otherBox : box;
    const btTransform& world0 = walkedIsBody0 ? boxWorld : otherWorld;
    const btTransform& world1 = walkedIsBody0 ? otherWorld : boxWorld;
    if (boxesClearlyApart(walkedIsBody0 ? boxHalf : placed.half, world0, walkedIsBody0 ? placed.half : boxHalf, world1))
        return;
    router.setShapeIdentifiersA(-1, walkedIsBody0 ? boxIndex : index);
    router.setShapeIdentifiersB(-1, walkedIsBody0 ? index : boxIndex);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    input.m_transformA = world0;
    input.m_transformB = world1;
    btBoxBoxDetector detector(box0, box1);
    detector.getClosestPoints(input, router, info.m_debugDraw);
}

void BoxSetPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    Side side0, side1;
    btTransform inBody0, inBody1;
    side0.set = boxSetOf(body0->getCollisionShape(), inBody0);
    side1.set = boxSetOf(body1->getCollisionShape(), inBody1);
    if (!side0.set || !side1.set) return;  // never: such pairs get the library's algorithm
    // Neither body moves by the solver: nobody reads the points.
    if (body0->getCollisionObject()->isStaticOrKinematicObject() &&
        body1->getCollisionObject()->isStaticOrKinematicObject())
        return;
    side0.world = body0->getWorldTransform() * inBody0;
    side1.world = body1->getWorldTransform() * inBody1;

    const bool direct = resultOut->m_closestPointDistanceThreshold > 0;
    Router router(*this, *resultOut, body0->getCollisionObject(), body1->getCollisionObject(), direct);

    // Walk the set with fewer boxes; find the other's boxes through its tree.
    const bool walkFirst = side0.set->getNumChildShapes() <= side1.set->getNumChildShapes();
    const Side& walked = walkFirst ? side0 : side1;
    const Side& other = walkFirst ? side1 : side0;
    const btTransform toOther = other.world.inverse() * walked.world;
    const btScalar extra = resultOut->m_closestPointDistanceThreshold;
    const btVector3 extend(extra, extra, extra);
    btVector3 otherMin, otherMax;
    other.set->getAabb(btTransform::getIdentity(), otherMin, otherMax);
    Visitor visitor(*this, other, router, dispatchInfo);
    visitor.walkedIsBody0 = walkFirst;
    newPlacedPass();
    const btDbvt* tree = other.set->getDynamicAabbTree();
    if (other.set != keptOther_ || other.set->getUpdateRevision() != keptRevision_) {
        near_.reset();
        keptOther_ = other.set;
        keptRevision_ = other.set->getUpdateRevision();
    }
    for (int i = 0; i < walked.set->getNumChildShapes(); ++i) {
        const btCollisionShape* child = walked.set->getChildShape(i);
        if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
        const btTransform inOther = toOther * walked.set->getChildTransform(i);
        btVector3 lo, hi;
        child->getAabb(inOther, lo, hi);
        lo -= extend;
        hi += extend;
        if (!TestAabbAgainstAabb2(lo, hi, otherMin, otherMax)) continue;
        visitor.box = static_cast<const btBoxShape*>(child);
        visitor.boxHalf = halfWithMargin(*visitor.box);
        visitor.boxWorld = walked.world * walked.set->getChildTransform(i);
        visitor.boxIndex = i;
        const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
        near_.collide(tree, i, bounds, [&](int index) { visitor.process(index); });
    }
    if (direct) return;

    // The points that drifted apart or slid off leave their manifolds.
    for (btPersistentManifold* manifold : manifolds_) {
        if (!manifold || manifold->getNumContacts() == 0) continue;
        resultOut->setPersistentManifold(manifold);
        resultOut->refreshContactPoints();
    }
    resultOut->setPersistentManifold(nullptr);
}

struct BoxSetCreate : btCollisionAlgorithmCreateFunc {
    btCompoundCompoundCollisionAlgorithm::CreateFunc library;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        btTransform unused;
        if (!boxSetOf(body0->getCollisionShape(), unused) || !boxSetOf(body1->getCollisionShape(), unused))
            return library.CreateCollisionAlgorithm(ci, body0, body1);
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxSetPairAlgorithm));
        return new (memory) BoxSetPairAlgorithm(ci, body0, body1);
    }
};

BoxSetCreate gBoxSetCreate;

}  // namespace

void useBoxSetPairs(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &gBoxSetCreate);
}

void useLibraryBoxSetPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration) {
    dispatcher.registerCollisionCreateFunc(
        COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
        configuration.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE));
}
