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

}  // namespace

void useQuickBoxPairs(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gQuickCreate);
}

void useLibraryBoxPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE,
                                                                                         BOX_SHAPE_PROXYTYPE));
}
