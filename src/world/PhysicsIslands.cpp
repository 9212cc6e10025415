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

// How far ahead the manifold walk asks for a manifold's head (its bodies and
// point count sit together behind the four cached points).
constexpr int kManifoldPrefetch = 8;

void prefetchManifoldHead(const btPersistentManifold* manifold) {
    // The public companion ids follow the two body pointers, the point count and
    // the two thresholds; the line before them holds the body pointers.
    const char* after = reinterpret_cast<const char*>(&manifold->m_companionIdA);
    __builtin_prefetch(after - 2 * sizeof(void*) - sizeof(int) - 2 * sizeof(btScalar));
    __builtin_prefetch(after);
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

// Whether a body is still settled where it settled: no point of its bounding
// sphere has gone more than kSettleRadius from where it was, about (its centre
// within that, and its turn within that over its radius). A crumb counts by its
// centre alone: one wedged in a crater's broken ground spun in place at tens of
// radians a second for good, and held the crumbs around it awake with it.
bool settledInPlace(const btRigidBody& body, const BodySlot& slot) {
    const btTransform& now = body.getWorldTransform();
    if ((now.getOrigin() - slot.settleAnchor.getOrigin()).length2() > kSettleRadius * kSettleRadius) return false;
    if (slot.layer == Layers::DEBRIS) return true;
    btVector3 centre;
    btScalar radius = 0.0f;
    body.getCollisionShape()->getBoundingSphere(centre, radius);
    return radius * now.getRotation().angleShortestPath(slot.settleAnchor.getRotation()) <= kSettleRadius;
}

// One step of a body's settling: its time within kSettleRadius grows, or it
// starts anew from where the body now is.
void trackSettling(const btRigidBody& body, BodySlot& slot, btScalar timeStep) {
    if (settledInPlace(body, slot)) {
        slot.settledTime += timeStep;
    } else {
        settleAnew(slot);
    }
}

// Whether the body moves and turns below its sleeping speeds.
bool belowSleepingSpeeds(const btRigidBody& body) {
    const btScalar linear = body.getLinearSleepingThreshold();
    const btScalar angular = body.getAngularSleepingThreshold();
    return body.getLinearVelocity().length2() < linear * linear &&
           body.getAngularVelocity().length2() < angular * angular;
}

// Whether a moving kinematic body wakes a body it touches. The library's rule
// wakes whatever it touches. A person's parts are kinematic while he stands, and
// one walking over a fallen heap woke the fragments under his feet every step,
// so the heap never slept while anybody stood on it, though a foot can no more
// stir a slab of tonnes than a limb lying on it can: a kinematic body far
// lighter than the one it touches (by its own mass, the one it has when it
// moves freely) wakes it only with a blow that could give it kNudgeSpeed, as a
// light body yielding to a slab does.
//
// Nor does such a body shove a heavy piece of a heap (a body that rests
// quickly) once it is awake: the solver takes a kinematic body for one of
// endless mass, and a man's leg of 4 kg swinging at 8 m/s against a fragment of
// three tonnes threw it at 2.5 m/s and set the whole heap sliding. Their
// contact is left out of the solve (the piece is to the light body as a
// sleeping slab is: it passes into it), and a blow that wakes the piece gives it
// the leg's momentum at the deepest point of their contact. Other heavy bodies
// (a door, a car) meet a kinematic body as the library has them meet.
struct KinematicTouch {
    bool farLighter = false;  // the kinematic body is kLighterBy times lighter than the other
    bool wakes = true;        // it wakes the other
    btScalar mass = 0.0f;     // the kinematic body's own mass, when far lighter
};

KinematicTouch kinematicTouch(const Physics::Impl& impl, const btCollisionObject* mover, const btCollisionObject* other) {
    const btRigidBody* body = btRigidBody::upcast(other);
    const btRigidBody* moving = btRigidBody::upcast(mover);
    const uint32_t slot = Physics::Impl::slotOf(mover);
    if (body == nullptr || moving == nullptr || !(body->getInvMass() > 0.0f) || slot >= impl.slots.size() ||
        impl.slots[slot].body.get() != mover)
        return {};
    const btScalar mass = impl.slots[slot].mass;
    const btScalar otherMass = 1.0f / body->getInvMass();
    if (mass * ContactIslandManager::kLighterBy >= otherMass) return {};
    const btScalar closing = (moving->getLinearVelocity() - body->getLinearVelocity()).length();
    return {true, mass * closing >= ContactIslandManager::kNudgeSpeed * otherMass, mass};
}

// The momentum a far lighter kinematic body (of `mass`) hands the heavy body
// its blow wakes: its mass times its closing speed along the deepest contact's
// normal.
void handOnBlow(const btPersistentManifold& manifold, bool moverIsFirst, btScalar mass) {
    const btCollisionObject* mover = moverIsFirst ? manifold.getBody0() : manifold.getBody1();
    btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(moverIsFirst ? manifold.getBody1() : manifold.getBody0()));
    const btRigidBody* moving = btRigidBody::upcast(mover);
    if (body == nullptr || moving == nullptr || manifold.getNumContacts() == 0) return;
    int deepest = 0;
    for (int i = 1; i < manifold.getNumContacts(); ++i)
        if (manifold.getContactPoint(i).getDistance() < manifold.getContactPoint(deepest).getDistance()) deepest = i;
    const btManifoldPoint& point = manifold.getContactPoint(deepest);
    // The normal points from the second body to the first: the push on the
    // heavy body goes away from the mover.
    const btVector3 push = moverIsFirst ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
    const btVector3 at = moverIsFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
    const btVector3 relative = at - body->getCenterOfMassPosition();
    const btVector3 moverVelocity = moving->getVelocityInLocalPoint(at - moving->getCenterOfMassPosition());
    const btScalar closing = (moverVelocity - body->getVelocityInLocalPoint(relative)).dot(push);
    if (!(closing > 0.0f)) return;
    body->applyImpulse(push * (mass * closing), relative);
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

    // A heavy body of another island that a light body of this one lies on or
    // yields to (ContactIslandManager) is held for the solve, which then runs
    // alone: batched with the heavy body's own island it would move it.
    held_.clear();
    if (slots_ != nullptr) {
        for (int m = 0; m < numManifolds; ++m) {
            if (manifolds[m]->getNumContacts() == 0) continue;
            for (const btCollisionObject* body : {manifolds[m]->getBody0(), manifolds[m]->getBody1()}) {
                if (body->isStaticOrKinematicObject() || body->getIslandTag() == islandId) continue;
                const auto slot = static_cast<size_t>(body->getUserIndex());
                if (slot >= slots_->size() || (*slots_)[slot].body.get() != body) continue;
                BodySlot* held = &(*slots_)[slot];
                if (std::find(held_.begin(), held_.end(), held) == held_.end()) held_.push_back(held);
            }
        }
    }
    if (!held_.empty()) {
        solveBatch();
        // As a kinematic body of no mass: moved by nothing, it still carries its
        // own velocity into the contact, so a slab falling on a crumb pushes it.
        for (BodySlot* held : held_) {
            btRigidBody& body = *held->body;
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.updateInertiaTensor();
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, numJoints, *info_, drawer_,
                            dispatcher_);
        for (BodySlot* held : held_) {
            btRigidBody& body = *held->body;
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            setLibraryMass(*held);
        }
        return;
    }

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
    if (contactIslands_ != nullptr) {
        contactIslands_->buildAndProcessIslands(getDispatcher(), this, &islandSolver_);
    } else {
        m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islandSolver_);
    }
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
            if (restsOnHeavierAtRest(a, b, pair[i].m_algorithm)) continue;
        }
        getUnionFind().unite(tagA, tagB);
    }
}

// A light body, at least kLighterBy times lighter than a quick rester at rest
// (ready to sleep or asleep), that does not strike it (closing slower than
// kStrikeSpeed; for a crumb, also too slow for its blow to change the heavy
// body's speed by kNudgeSpeed: crumbs dropping off a slab onto the heap below
// woke the whole heap, though nothing they do can move it) and that either lies
// on it (every point of their contact has its normal, from the heavy body to the
// light one, within 60 degrees of straight up), or is a crumb (a debris body)
// kYieldsBy times lighter, which only ever yields to it, or touches it without
// holding it up while it is asleep or the light body is kYieldsBy times lighter
// (a limb pressed against a slab's side), or is kYieldsBy times lighter and
// touches it anyhow while it is asleep (a hand wedged under a slab asleep).
bool ContactIslandManager::restsOnHeavierAtRest(const btCollisionObject* a, const btCollisionObject* b,
                                               btCollisionAlgorithm* algorithm) {
    if (algorithm == nullptr) return false;
    manifolds_.resize(0);
    algorithm->getAllContactManifolds(manifolds_);
    return restsOnHeavierAtRest(a, b);
}

bool ContactIslandManager::restsOnHeavierAtRest(const btCollisionObject* a, const btCollisionObject* b) {
    const btRigidBody* ra = btRigidBody::upcast(a);
    const btRigidBody* rb = btRigidBody::upcast(b);
    if (ra == nullptr || rb == nullptr) return false;
    const bool aHeavy = ra->getInvMass() < rb->getInvMass();
    const btRigidBody& heavy = aHeavy ? *ra : *rb;
    const btRigidBody& light = aHeavy ? *rb : *ra;
    if (!(heavy.getInvMass() > 0) || light.getInvMass() < kLighterBy * heavy.getInvMass() || !restsQuickly(&heavy))
        return false;
    const int state = heavy.getActivationState();
    if (state != WANTS_DEACTIVATION && state != ISLAND_SLEEPING) return false;
    // Far lighter still, it only yields to the heavy body: a crumb wherever it
    // touches, and anything else (the limb of a man, dead, or alive and
    // struggling, wedged between two slabs of floor, which pressed them from the
    // side at every step and kept the whole heap awake for good, though its
    // pushes could not move them) where it does not hold the heavy body up: a
    // slab lying on a dead man is held up by him, not let through.
    const bool yields = light.getInvMass() >= kYieldsBy * heavy.getInvMass();
    const uint32_t lightSlot = Physics::Impl::slotOf(&light);
    const bool crumb = yields && lightSlot < impl_.slots.size() && impl_.slots[lightSlot].body.get() == &light &&
                       impl_.slots[lightSlot].layer == Layers::DEBRIS;
    const btVector3 closing = light.getLinearVelocity() - heavy.getLinearVelocity();
    // The closing speed past which the light body strikes: for one that yields,
    // also fast enough that its blow could move the heavy body.
    const btScalar strikes =
        yields ? std::max(btScalar(kStrikeSpeed), kNudgeSpeed * light.getInvMass() / heavy.getInvMass())
               : btScalar(kStrikeSpeed);
    int points = 0;
    bool lies = true, holdsUp = false;
    for (int m = 0; m < manifolds_.size(); ++m) {
        const btPersistentManifold& manifold = *manifolds_[m];
        // The library's normal points from body 1 to body 0: turned to point away from the heavy body.
        const btScalar sign = manifold.getBody0() == &light ? btScalar(1) : btScalar(-1);
        for (int c = 0; c < manifold.getNumContacts(); ++c) {
            const btVector3 out = manifold.getContactPoint(c).m_normalWorldOnB * sign;
            if (closing.dot(out) < -strikes) return false;
            lies = lies && out.y() >= kLyingOnCos;
            holdsUp = holdsUp || out.y() <= -kLyingOnCos;
            ++points;
        }
    }
    // Asleep, the heavy body does not wake for a body that only yields to it,
    // even where it holds it up: a hurt man's severed hand wedged in a gap of a
    // slab, twitching against it, woke the whole heap asleep around it. Taken
    // away from under it (shot, cut up), the body wakes what it touched.
    const bool asleep = state == ISLAND_SLEEPING;
    return points > 0 && (lies || crumb || (yields && asleep) || ((yields || asleep) && !holdsUp));
}

bool ContactIslandManager::sweptContactJoins(btPersistentManifold* manifold) {
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (impl_.quickSleepers == 0 || (!restsQuickly(a) && !restsQuickly(b))) return true;
    if (manifold->getNumContacts() == 0) return false;
    manifolds_.resize(0);
    manifolds_.push_back(manifold);
    return !restsOnHeavierAtRest(a, b);
}

// Whether a body counts as at rest for its island's sleep: ready to sleep or
// asleep by its own rule, or a quick rester that has stayed settled long enough.
// In an island with a quick rester (Rest::InHeap) a plain body with no joints (a
// crate) also counts once it has stayed settled as long and is below its
// sleeping speeds: one lying in a heap beside a crumb was jolted above them for
// a step now and then as the crumb's contacts changed, went nowhere, and kept
// its island awake for good under the library's rule.
ContactIslandManager::Rest ContactIslandManager::atRest(const btCollisionObject* object) const {
    const int state = object->getActivationState();
    if (state != ACTIVE_TAG && state != DISABLE_DEACTIVATION) return Rest::Yes;
    if (state == DISABLE_DEACTIVATION) return Rest::No;
    const uint32_t index = Physics::Impl::slotOf(object);
    if (index >= impl_.slots.size() || impl_.slots[index].body.get() != object) return Rest::No;
    const BodySlot& slot = impl_.slots[index];
    if (slot.settledTime < kSettleTime) return Rest::No;
    if (slot.timeBeforeSleep > 0.0f) return Rest::Yes;
    if (!slot.constraints.empty() || slot.sleepForbidden) return Rest::No;
    return belowSleepingSpeeds(*slot.body) ? Rest::InHeap : Rest::No;
}

void ContactIslandManager::buildAndProcessIslands(btDispatcher* dispatcher, btCollisionWorld* world,
                                                  IslandCallback* callback) {
    if (!getSplitIslands()) {
        btSimulationIslandManager::buildAndProcessIslands(dispatcher, world, callback);
        return;
    }
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    btUnionFind& unionFind = getUnionFind();

    // The library's islands: sorted, then each one asleep as a whole when none of
    // its bodies is active, or its sleeping bodies made ready to sleep again.
    unionFind.sortIslands();
    const int elements = unionFind.getNumElements();
    for (int start = 0, end = 0; start < elements; start = end) {
        const int islandId = unionFind.getElement(start).m_id;
        for (end = start + 1; end < elements && unionFind.getElement(end).m_id == islandId; ++end) {
        }
        bool allSleeping = true, plainSettled = false, inHeap = false;
        for (int i = start; i < end && allSleeping; ++i) {
            const btCollisionObject* object = objects[unionFind.getElement(i).m_sz];
            if (object->getIslandTag() != islandId) continue;
            const Rest rest = atRest(object);
            allSleeping = rest != Rest::No;
            plainSettled = plainSettled || rest == Rest::InHeap;
        }
        // A settled plain body rests only in a heap: the island must hold a quick rester.
        for (int i = start; i < end && allSleeping && plainSettled && !inHeap; ++i) {
            const btCollisionObject* object = objects[unionFind.getElement(i).m_sz];
            inHeap = object->getIslandTag() == islandId && restsQuickly(object);
        }
        if (plainSettled && !inHeap) allSleeping = false;
        for (int i = start; i < end; ++i) {
            btCollisionObject* object = objects[unionFind.getElement(i).m_sz];
            if (object->getIslandTag() != islandId) continue;
            if (allSleeping) {
                object->setActivationState(ISLAND_SLEEPING);
            } else if (object->getActivationState() == ISLAND_SLEEPING) {
                object->setActivationState(WANTS_DEACTIVATION);
                object->setDeactivationTime(btScalar(0.));
            }
        }
    }

    // The library's manifolds for the solver, in its order, with its wake of
    // what a moving kinematic body touches (`kinematicTouch`); the contacts of light bodies lying
    // on heavy ones in other islands go to the light bodies' islands.
    // By island, as the library sorts them: a manifold goes to its first body's
    // island, or the second's when the first has none.
    const auto islandOf = [](const btPersistentManifold* m) {
        const int tag = m->getBody0()->getIslandTag();
        return tag >= 0 ? tag : m->getBody1()->getIslandTag();
    };
    keyedManifolds_.resize(0);
    lyingOn_.clear();
    const int allManifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < allManifolds; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        // Thousands of manifolds, each in its own cache lines: ask for the bodies
        // and the count of one a few places ahead while this one is read.
        if (i + kManifoldPrefetch < allManifolds) prefetchManifoldHead(dispatcher->getManifoldByIndexInternal(i + kManifoldPrefetch));
        if (world->getDispatchInfo().m_deterministicOverlappingPairs && manifold->getNumContacts() == 0) continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING) continue;
        bool unsolved = false;  // a far lighter kinematic body's touch
        for (const bool firstMoves : {true, false}) {
            const btCollisionObject* mover = firstMoves ? a : b;
            btCollisionObject* other = const_cast<btCollisionObject*>(firstMoves ? b : a);
            if (!mover->isKinematicObject() || mover->getActivationState() == ISLAND_SLEEPING || !mover->hasContactResponse())
                continue;
            const KinematicTouch touch = kinematicTouch(impl_, mover, other);
            const bool piece = touch.farLighter && restsQuickly(other);
            unsolved = unsolved || piece;
            if (!touch.wakes) continue;
            other->activate();
            if (piece) handOnBlow(*manifold, firstMoves, touch.mass);
        }
        if (unsolved || !dispatcher->needsResponse(a, b)) continue;
        if (a->getIslandTag() >= 0 && b->getIslandTag() >= 0 && a->getIslandTag() != b->getIslandTag() &&
            manifold->getNumContacts() > 0) {
            // A light body lying on a heavy one at rest, or yielding to it: the light body's island takes it.
            const btRigidBody* ra = btRigidBody::upcast(a);
            const btRigidBody* rb = btRigidBody::upcast(b);
            const bool bLighter = ra != nullptr && rb != nullptr && rb->getInvMass() > ra->getInvMass();
            lyingOn_.push_back({(bLighter ? b : a)->getIslandTag(), manifold});
        } else {
            keyedManifolds_.push_back(IslandManifold{islandOf(manifold), manifold});
        }
    }

    // The same quicksort on the same keys as the library's sort of the bare
    // manifolds, so that equal keys end in the same order.
    keyedManifolds_.quickSort([](const IslandManifold& lhs, const IslandManifold& rhs) { return lhs.island < rhs.island; });
    const int numManifolds = keyedManifolds_.size();
    islandManifolds_.resize(numManifolds);
    for (int i = 0; i < numManifolds; ++i) islandManifolds_[i] = keyedManifolds_[i].manifold;
    std::stable_sort(lyingOn_.begin(), lyingOn_.end(),
                     [](const LyingOn& x, const LyingOn& y) { return x.island < y.island; });
    size_t nextLying = 0;

    // Each island that is not asleep, with its run of manifolds, in the library's order.
    int startManifold = 0;
    for (int start = 0, end = 0; start < elements; start = end) {
        const int islandId = unionFind.getElement(start).m_id;
        bool asleep = true;
        for (end = start; end < elements && unionFind.getElement(end).m_id == islandId; ++end) {
            btCollisionObject* object = objects[unionFind.getElement(end).m_sz];
            islandBodies_.push_back(object);
            if (object->isActive()) asleep = false;
        }
        int endManifold = startManifold;
        while (endManifold < numManifolds && keyedManifolds_[endManifold].island == islandId) ++endManifold;
        btPersistentManifold** first = endManifold > startManifold ? &islandManifolds_[startManifold] : nullptr;
        int count = endManifold - startManifold;
        while (nextLying < lyingOn_.size() && lyingOn_[nextLying].island < islandId) ++nextLying;
        if (nextLying < lyingOn_.size() && lyingOn_[nextLying].island == islandId) {
            withLying_.assign(first, first + count);
            for (; nextLying < lyingOn_.size() && lyingOn_[nextLying].island == islandId; ++nextLying)
                withLying_.push_back(lyingOn_[nextLying].manifold);
            first = withLying_.data();
            count = static_cast<int>(withLying_.size());
        }
        if (!asleep) callback->processIsland(&islandBodies_[0], islandBodies_.size(), first, count, islandId);
        startManifold = endManifold;
        islandBodies_.resize(0);
    }
}

void GameDynamicsWorld::calculateSimulationIslands() {
    BT_PROFILE("calculateSimulationIslands");
    // A body woken since the last step (its ground dug away, a shot, a blast, a
    // push) settles anew: one that had settled before it slept counted as at rest
    // at once, and its island went back to sleep before it had moved, a piece
    // of a heap left hanging over a hole or deaf to the shot that struck it.
    // (One woken during a step, by a moving kinematic body, settles anew at the
    // step's end; one woken through its island, as a library island wakes, keeps
    // its settling.)
    if (slots_ != nullptr) {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            const btRigidBody* body = m_nonStaticRigidBodies[i];
            // Asleep or settling, the body is passed over without reading its slot.
            if (body->getActivationState() != ACTIVE_TAG) continue;
            const auto index = static_cast<size_t>(body->getUserIndex());
            if (index >= slots_->size() || (*slots_)[index].body.get() != body) continue;
            BodySlot& slot = (*slots_)[index];
            if (!slot.asleepAfterStep) continue;
            settleAnew(slot);
            slot.asleepAfterStep = false;  // settles from here, not again at the step's end
        }
    }
    btSimulationIslandManager* islands = getSimulationIslandManager();
    islands->updateActivationState(getCollisionWorld(), getCollisionWorld()->getDispatcher());
    btUnionFind& unionFind = islands->getUnionFind();
    const auto moving = [](const btCollisionObject* o) { return o != nullptr && !o->isStaticOrKinematicObject(); };
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        btPersistentManifold* manifold = m_predictiveManifolds[i];
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (!moving(a) || !moving(b) || unionFind.find(a->getIslandTag()) == unionFind.find(b->getIslandTag())) continue;
        if (contactIslands_ != nullptr && !contactIslands_->sweptContactJoins(manifold)) continue;
        unionFind.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        const btTypedConstraint* joint = m_constraints[i];
        if (!joint->isEnabled()) continue;
        const btRigidBody* a = &joint->getRigidBodyA();
        const btRigidBody* b = &joint->getRigidBodyB();
        if (moving(a) && moving(b)) unionFind.unite(a->getIslandTag(), b->getIslandTag());
    }
    islands->storeIslandActivationState(getCollisionWorld());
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
        const auto index = static_cast<size_t>(body->getUserIndex());
        BodySlot* own = index < slots_->size() && (*slots_)[index].body.get() == body ? &(*slots_)[index] : nullptr;
        BodySlot* quick = own != nullptr && own->timeBeforeSleep > 0.0f ? own : nullptr;
        const int state = body->getActivationState();
        if (quick == nullptr) {
            body->updateDeactivation(timeStep);
            // A plain body tracks its settling too, for an island of quick resters
            // it lies in (ContactIslandManager::atRest).
            if (own != nullptr && !body->isStaticOrKinematicObject() && state != ISLAND_SLEEPING &&
                state != DISABLE_DEACTIVATION)
                trackSettling(*body, *own, timeStep);
        } else if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION) {
            const bool slow = belowSleepingSpeeds(*body);
            // A body resting by drift also rests while it jitters in place; leaving
            // its neighbourhood above its resting speeds is a real move: no step's grace.
            const bool byDrift = quick->restDrift > 0.0f;
            const bool resting = (byDrift && withinRestDrift(*body, *quick)) || slow;
            trackSettling(*body, *quick, timeStep);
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
        if (own != nullptr) {
            if (own->asleepAfterStep && state == ACTIVE_TAG) settleAnew(*own);
            own->asleepAfterStep = body->getActivationState() == ISLAND_SLEEPING;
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

void setRestDriftOfSize(Physics& physics, BodyId id, float drift, float minTurn) {
    Physics::Impl* impl = physics.impl();
    BodySlot* slot = impl != nullptr ? impl->find(id) : nullptr;
    if (slot == nullptr || !(drift > 0.0f)) return setRestDrift(physics, id, 0.0f, 0.0f);
    btVector3 centre;
    btScalar radius = 0.0f;
    slot->body->getCollisionShape()->getBoundingSphere(centre, radius);
    setRestDrift(physics, id, drift, std::max(drift / std::max(float(radius), drift), minTurn));
}

void anchorFriction(Physics& physics, BodyId id, bool on) {
    Physics::Impl* impl = physics.impl();
    BodySlot* slot = impl != nullptr ? impl->find(id) : nullptr;
    if (slot == nullptr) return;
    btRigidBody& body = *slot->body;
    const int flag = btCollisionObject::CF_HAS_FRICTION_ANCHOR;
    body.setCollisionFlags(on ? body.getCollisionFlags() | flag : body.getCollisionFlags() & ~flag);
}

float restDrift(const Physics& physics, BodyId id) {
    const Physics::Impl* impl = physics.impl();
    const BodySlot* slot = impl != nullptr ? impl->find(id) : nullptr;
    return slot != nullptr ? slot->restDrift : 0.0f;
}
