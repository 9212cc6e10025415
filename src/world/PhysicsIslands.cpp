// The constraint step of the game's dynamics world: joints sorted by island,
// islands handed to the solver one by one or gathered into batches.
//
// This is the library's own step, call for call: the joints are sorted by the
// same quicksort on the same keys (so equal keys end in the same order), the
// solver is prepared, every awake island goes through the island manager, and
// a batch is solved once its joints and contacts pass the solver's minimum
// batch size. What changes is how an island finds its joints. The library scans
// the whole sorted list for each island, which costs islands × joints per step:
// with many ragdoll joints between kinematic parts (island -1, never solved as
// an island) and every debris chunk an island of its own, that scan was a large
// part of the step. Here the island ids sit in a list beside the sorted joints
// and each island takes its run by a binary search.
#include <algorithm>
#include <cmath>

#include "world/PhysicsBoxPairs.h"
#include "world/PhysicsInternal.h"
#include "world/RestByDrift.h"

namespace {

// A joint's island: its first body's, or the second's when the first belongs
// to none (a kinematic or static body).
int islandOf(const btTypedConstraint* joint) {
    const int a = joint->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : joint->getRigidBodyB().getIslandTag();
}

template <class T>
T* firstOrNull(std::vector<T>& list) {
    return list.empty() ? nullptr : list.data();
}

// Whether a body that rests by drift is still near where its rest began; when
// it is not, its rest begins again where it is now.
bool withinRestDrift(const btRigidBody& body, BodySlot& slot) {
    const btTransform& now = body.getWorldTransform();
    const btScalar moved = (now.getOrigin() - slot.restAnchor.getOrigin()).length();
    const btScalar turned = now.getRotation().angleShortestPath(slot.restAnchor.getRotation());
    if (moved <= slot.restDrift && turned <= slot.restTurn) return true;
    slot.restAnchor = now;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Islands to the solver
// ---------------------------------------------------------------------------
void IslandBatchSolver::setup(btContactSolverInfo* info, btConstraintSolver* solver, btDispatcher* dispatcher,
                              btIDebugDraw* drawer, btTypedConstraint** sorted, const int* islandIds, int count) {
    info_ = info;
    solver_ = solver;
    dispatcher_ = dispatcher;
    drawer_ = drawer;
    sorted_ = sorted;
    islandIds_ = islandIds;
    count_ = count;
    bodies_.clear();
    manifolds_.clear();
    constraints_.clear();
}

void IslandBatchSolver::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                      int numManifolds, int islandId) {
    // Islands not split: everything in one call, every joint with it.
    if (islandId < 0) {
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted_, count_, *info_, drawer_, dispatcher_);
        return;
    }

    // The island's joints: one run of the sorted list, or none.
    const auto [first, last] = std::equal_range(islandIds_, islandIds_ + count_, islandId);
    btTypedConstraint** joints = first != last ? sorted_ + (first - islandIds_) : nullptr;
    const int numJoints = static_cast<int>(last - first);

    if (info_->m_minimumSolverBatchSize <= 1) {
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, numJoints, *info_, drawer_,
                            dispatcher_);
        return;
    }
    bodies_.insert(bodies_.end(), bodies, bodies + numBodies);
    manifolds_.insert(manifolds_.end(), manifolds, manifolds + numManifolds);
    constraints_.insert(constraints_.end(), joints, joints + numJoints);
    if (static_cast<int>(constraints_.size() + manifolds_.size()) > info_->m_minimumSolverBatchSize) solveBatch();
}

void IslandBatchSolver::solveBatch() {
    solver_->solveGroup(firstOrNull(bodies_), static_cast<int>(bodies_.size()), firstOrNull(manifolds_),
                        static_cast<int>(manifolds_.size()), firstOrNull(constraints_),
                        static_cast<int>(constraints_.size()), *info_, drawer_, dispatcher_);
    bodies_.clear();
    manifolds_.clear();
    constraints_.clear();
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
void GameDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The library's sort compares the joints' islands alone, so sorting (island,
    // joint) records by island with the same quicksort moves them the same way.
    const int count = m_constraints.size();
    islandJoints_.resize(count);
    for (int i = 0; i < count; ++i) islandJoints_[i] = IslandJoint{islandOf(m_constraints[i]), m_constraints[i]};
    islandJoints_.quickSort([](const IslandJoint& a, const IslandJoint& b) { return a.island < b.island; });
    m_sortedConstraints.resize(count);
    sortedIslandIds_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        m_sortedConstraints[i] = islandJoints_[i].joint;
        sortedIslandIds_[static_cast<size_t>(i)] = islandJoints_[i].island;
    }

    btTypedConstraint** sorted = count > 0 ? &m_sortedConstraints[0] : nullptr;
    islandSolver_.setup(&solverInfo, m_constraintSolver, getDispatcher(), getDebugDrawer(), sorted,
                        sortedIslandIds_.data(), count);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islandSolver_);
    islandSolver_.solveBatch();
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

// ---------------------------------------------------------------------------
// Islands of touching quick resters
// ---------------------------------------------------------------------------
bool ContactIslandManager::restsQuickly(const btCollisionObject* object) const {
    const uint32_t slot = Physics::Impl::slotOf(object);
    return slot < impl_.slots.size() && impl_.slots[slot].inUse && impl_.slots[slot].body.get() == object &&
           impl_.slots[slot].timeBeforeSleep > 0.0f;
}

// The library's own tagging and union pass; only the test of a pair differs.
void ContactIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* /*dispatcher*/) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    // Whether each tagged body rests quickly, by its tag: looked up once a step
    // here instead of for both bodies of every pair below.
    quick_.clear();
    const bool anyQuick = impl_.quickSleepers > 0;
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!object->isStaticOrKinematicObject()) {
            object->setIslandTag(index++);
            quick_.push_back(anyQuick && restsQuickly(object) ? 1 : 0);
        }
        object->setCompanionId(-1);
        object->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);

    btOverlappingPairCache* pairs = world->getPairCache();
    const int count = pairs->getNumOverlappingPairs();
    btBroadphasePair* pair = count > 0 ? pairs->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < count; ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (a == nullptr || b == nullptr || !a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
        // Bodies that merge islands are neither static nor kinematic: tagged above.
        const int tagA = a->getIslandTag();
        const int tagB = b->getIslandTag();
        if (quick_[static_cast<size_t>(tagA)] != 0 || quick_[static_cast<size_t>(tagB)] != 0) {
            // Already one island through other pairs: joining them changes
            // nothing, so their contact points need not be looked at.
            if (getUnionFind().find(tagA) == getUnionFind().find(tagB)) continue;
            // The near callback's mark says whether the pair's manifolds hold a point.
            int holds = pairHoldsMark(pair[i]);
            if (holds < 0) {
                holds = 0;
                if (pair[i].m_algorithm != nullptr) {
                    manifolds_.resize(0);
                    pair[i].m_algorithm->getAllContactManifolds(manifolds_);
                    for (int m = 0; m < manifolds_.size() && holds == 0; ++m)
                        holds = manifolds_[m]->getNumContacts() > 0 ? 1 : 0;
                }
            }
            if (holds == 0) continue;
        }
        getUnionFind().unite(tagA, tagB);
    }
}

// ---------------------------------------------------------------------------
// Sleep bookkeeping
// ---------------------------------------------------------------------------
void GameDynamicsWorld::updateActivationState(btScalar timeStep) {
    if (slots_ == nullptr) {
        btDiscreteDynamicsWorld::updateActivationState(timeStep);
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body == nullptr) continue;
        const auto slot = static_cast<size_t>(body->getUserIndex());
        BodySlot* quick = slot < slots_->size() && (*slots_)[slot].body.get() == body &&
                                  (*slots_)[slot].timeBeforeSleep > 0.0f
                              ? &(*slots_)[slot]
                              : nullptr;
        const int state = body->getActivationState();
        if (quick == nullptr) {
            body->updateDeactivation(timeStep);
        } else if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION) {
            const btScalar linear = body->getLinearSleepingThreshold();
            const btScalar angular = body->getAngularSleepingThreshold();
            const bool slow = body->getLinearVelocity().length2() < linear * linear &&
                              body->getAngularVelocity().length2() < angular * angular;
            // A body resting by drift also rests while it jitters in place; leaving
            // its neighbourhood above its resting speeds is a real move: no step's grace.
            const bool byDrift = quick->restDrift > 0.0f;
            const bool resting = (byDrift && withinRestDrift(*body, *quick)) || slow;
            if (resting) {
                body->setDeactivationTime(body->getDeactivationTime() + timeStep);
                quick->twitched = false;
            } else if (!byDrift && !quick->twitched) {
                quick->twitched = true;
            } else {
                body->setDeactivationTime(btScalar(0.));
                body->setActivationState(0);
            }
            // Woken through its island (the library marks such a body ready to
            // sleep with its rest time at 0), it rests its whole time again
            // before it may sleep: else a piece whose support was just dug away
            // goes back to sleep with its island a step later, hanging in the air
            // before it has moved faster than its resting speeds.
            if (body->getActivationState() == WANTS_DEACTIVATION && body->getDeactivationTime() < quick->timeBeforeSleep)
                body->setActivationState(ACTIVE_TAG);
        }
        // The library's own rule from here on.
        if (body->wantsSleeping()) {
            if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

// ---------------------------------------------------------------------------
// Rest by drift
// ---------------------------------------------------------------------------
void setRestDrift(Physics& physics, BodyId id, float drift, float turn) {
    Physics::Impl* impl = physics.impl();
    BodySlot* slot = impl != nullptr ? impl->find(id) : nullptr;
    if (slot == nullptr || !std::isfinite(drift) || !std::isfinite(turn)) return;
    slot->restDrift = std::max(drift, 0.0f);
    slot->restTurn = std::max(turn, 0.0f);
    slot->restAnchor = slot->body->getWorldTransform();
}

float restDrift(const Physics& physics, BodyId id) {
    const Physics::Impl* impl = physics.impl();
    const BodySlot* slot = impl != nullptr ? impl->find(id) : nullptr;
    return slot != nullptr ? slot->restDrift : 0.0f;
}
