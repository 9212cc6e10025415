// The physics wrapper on the rigid-body library: body slots, stepping, body
// interface and constraints. Ray casts live in world/PhysicsRays.cpp, shapes
// and tables in world/PhysicsShapes.cpp.
//
// Frames: the library moves a body's centre of mass (turned to its principal
// axes when it is dynamic). Each slot keeps that frame relative to the game's
// origin, so every query answers the origin and every setter takes one.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

#include "world/PhysicsInternal.h"
#include "world/VehiclePhysics.h"
#include "world/PhysicsDigest.h"
#include "world/PhysicsBoxPairs.h"
#include "world/PhysicsCompoundPairs.h"
#include "world/PhysicsBoxSetPairs.h"
#include "world/RestByDrift.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

// ---------------------------------------------------------------------------
// Pair filter: layers, then the collision groups of ragdolls
// ---------------------------------------------------------------------------
class PairFilterCallback : public btOverlapFilterCallback {
public:
    // Holds a reference to the Impl that owns it, so slots added later are seen at once.
    explicit PairFilterCallback(const Physics::Impl& impl) : impl_(impl) {}

    // The layers can veto from either side; after that a single group filter decides. When both
    // bodies carry one, that of proxy0's body is asked and the other is not. The ids of the
    // filter's own body are passed first.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0) return false;
        if ((proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) return false;
        const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        const uint32_t index0 = Physics::Impl::slotOf(object0);
        const uint32_t index1 = Physics::Impl::slotOf(object1);
        // An object whose index lies outside the slot table has no groups to compare, so passing
        // the layers is enough for it.
        if (index0 >= impl_.slots.size() || index1 >= impl_.slots.size()) return true;
        const BodySlot& a = impl_.slots[index0];
        const BodySlot& b = impl_.slots[index1];
        if (a.groupFilter) return a.groupFilter->canCollide(a.groupId, a.subGroupId, b.groupId, b.subGroupId);
        if (b.groupFilter) return b.groupFilter->canCollide(b.groupId, b.subGroupId, a.groupId, a.subGroupId);
        return true;
    }

private:
    const Physics::Impl& impl_;
};

namespace {

constexpr float kMaxLinearVelocity = 500.0f;
// About 47.1 rad/s: an eighth of a turn per step when a step lasts 1/60 s.
constexpr float kMaxAngularVelocity = 0.25f * 3.14159265f * 60.0f;
// Hinge limits stop dead: the library's last limit factor is a bounce.
constexpr float kLimitSoftness = 0.9f;
constexpr float kLimitBias = 0.3f;
constexpr float kLimitBounce = 0.0f;

// One bit per layer: layer 3 gives 8. Layers above 15 share bit 15, while layerMask shifts by the
// plain number, so the two agree only for layers 0 to 15.
int layerGroup(ObjectLayer layer) { return 1 << std::min<int>(layer, 15); }

// Sets a bit for each layer this one may meet. The pair filter tests both bodies' masks, so a rule
// that holds in one direction only still keeps the pair apart.
int layerMask(ObjectLayer layer) {
    int mask = 0;
    for (int other = 0; other < Layers::NUM_LAYERS; ++other)
        if (objectLayersCollide(layer, static_cast<ObjectLayer>(other))) mask |= 1 << other;
    return mask;
}

// Scales to unit length, so (w 2, x 0, y 0, z 0) becomes the identity. The negated comparison
// catches NaN as well as zero; those and an infinite length also give the identity, which keeps a
// bad rotation out of the body's transform.
glm::quat safeRotation(const glm::quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::quat(q.w / length, q.x / length, q.y / length, q.z / length);
}


// Picks the library frame and geometry for the slot's shape and motion type.
btCollisionShape* applyFrame(BodySlot& slot) {
    const PhysicsShape& shape = *slot.shape;
    const bool dynamic = slot.motionType == Motion::Dynamic;
    slot.frameOffset = shape.centreOfMass;
    // Only a dynamic body is turned to its principal axes, where three numbers describe its
    // inertia. A change of motion type or shape therefore changes the frame: callers read the
    // origin through the old frame first and place the body again afterwards.
    slot.frameRotation = dynamic ? shape.principalRotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Every read of a body's place turns back through this frame.
    slot.toOrigin = libraryFrameOf(slot).inverse();
    return dynamic ? shape.principalShape : shape.comShape;
}

// Both bits are cleared first, so a body going from static to kinematic does not end up with both;
// a dynamic body has neither. The flags must be right before the body is added, since the library
// keeps static bodies out of its moving list.
void setMotionFlags(btRigidBody& body, uint8_t motionType) {
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (motionType == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (motionType == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
}

// Shortens a velocity to its limit and keeps its direction: 1000 m/s is scaled by 0.5 to 500.
void clampVelocities(btRigidBody& body) {
    const btVector3 v = body.getLinearVelocity();
    const float speed = v.length();
    if (speed > kMaxLinearVelocity) body.setLinearVelocity(v * (kMaxLinearVelocity / speed));
    const btVector3 w = body.getAngularVelocity();
    const float spin = w.length();
    if (spin > kMaxAngularVelocity) body.setAngularVelocity(w * (kMaxAngularVelocity / spin));
}

}  // namespace

// ---------------------------------------------------------------------------
// The world's list of moving bodies
// ---------------------------------------------------------------------------
void GameDynamicsWorld::notePlace(btRigidBody* body) {
    // The library appends a body that can move to the end of its list and leaves a static one out.
    // Looking at the last entry is therefore enough to learn the place, and -1 stands for a body
    // that is not listed.
    const int last = m_nonStaticRigidBodies.size() - 1;
    body->setUserIndex2(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
}

// The place can only be noted after the library has appended the body. Both overloads do so, which
// spares removeRigidBody a search through the list.
void GameDynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    notePlace(body);
}

void GameDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    notePlace(body);
}

// Takes a body off the moving list in constant time: the last entry is swapped into its place and
// the end is cut off. With five bodies and place 2, the one at 4 moves to 2. The order of the list
// thus changes with removals.
void GameDynamicsWorld::removeRigidBody(btRigidBody* body) {
    const int place = body->getUserIndex2();
    const int last = m_nonStaticRigidBodies.size() - 1;
    if (place >= 0 && place <= last && m_nonStaticRigidBodies[place] == body) {
        m_nonStaticRigidBodies.swap(place, last);
        m_nonStaticRigidBodies.pop_back();
        // The body swapped in must learn its new place. When the removed one was itself the last,
        // nothing moved and that index no longer exists.
        if (place < last) m_nonStaticRigidBodies[place]->setUserIndex2(place);
    } else if (place >= 0) {
        m_nonStaticRigidBodies.remove(body);  // a place gone stale: the library's search
    }
    body->setUserIndex2(-1);
    // Goes straight to the collision world: the dynamics world's own removal would search the
    // moving list again.
    btCollisionWorld::removeCollisionObject(body);
}

// ---------------------------------------------------------------------------
// The broadphase's first search for a new proxy
// ---------------------------------------------------------------------------
btBroadphaseProxy* GameBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* dispatcher) {
    // The library enters the proxy (tree leaf, stage list, id); its own search
    // is held back and done below.
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    // Put back before any return, so the caller's setting survives. If the search was already
    // deferred by the caller, it stays with the library and none is done here.
    m_deferedcollide = deferred;
    if (deferred || proxy == nullptr) return proxy;
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // Set 0 holds the proxies that moved lately, set 1 those that have stayed put; the newcomer
    // has to meet both. It already has its own leaf in one of them, which the search skips.
    pairWithLeaves(m_sets[0].m_root, volume, proxy);
    pairWithLeaves(m_sets[1].m_root, volume, proxy);
    return proxy;
}

// Walks the tree with an explicit stack and drops a whole branch as soon as its bounds miss the
// volume. The stack is a member and keeps its size between calls, so a search seldom allocates.
void GameBroadphase::pairWithLeaves(const btDbvtNode* root, const btDbvtVolume& volume, btDbvtProxy* proxy) {
    if (root == nullptr) return;
    // The six comparisons of the overlap test at once: lane by lane the node's
    // low corner <= the volume's high one and its high corner >= the low one,
    // false with a NaN as each comparison alone; the fourth lane is not read.
    const __m128 lo = _mm_loadu_ps(static_cast<const btScalar*>(volume.Mins()));
    const __m128 hi = _mm_loadu_ps(static_cast<const btScalar*>(volume.Maxs()));
    const btDbvtNode* const own = proxy->leaf;
    if (stack_.size() < 64) stack_.resize(64);
    const btDbvtNode** pending = stack_.data();
    size_t top = 0;
    pending[top++] = root;
    while (top > 0) {
        const btDbvtNode* n = pending[--top];
        const __m128 nlo = _mm_loadu_ps(static_cast<const btScalar*>(n->volume.Mins()));
        const __m128 nhi = _mm_loadu_ps(static_cast<const btScalar*>(n->volume.Maxs()));
        // Bits 0 to 2 stand for x, y and z, and all three must be set: a mask of 1011 leaves 011
        // after the cut to three bits, so the node is passed over. Bounds that merely touch count
        // as overlapping.
        if ((_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(nlo, hi), _mm_cmpge_ps(nhi, lo))) & 7) != 7) continue;
        if (n->isinternal()) {
            // Both children need room. Growing may move the storage, so the raw pointer has to be
            // fetched again.
            if (top + 2 > stack_.size()) {
                stack_.resize(2 * stack_.size());
                pending = stack_.data();
            }
            pending[top++] = n->childs[0];
            pending[top++] = n->childs[1];
        } else if (n != own) {
            // The proxy's own leaf overlaps its volume too; without the test above, the body would
            // be paired with itself.
            cache_->addNewPair(static_cast<btBroadphaseProxy*>(n->data), proxy);
            // The library sizes its gradual clean-up of old pairs by this count, so pairs added
            // here have to be counted as its own search would.
            ++m_newpairs;
        }
    }
}

// ---------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------
Physics::Impl::Impl() {
    // The filter, the island manager, the world and the solver keep references or pointers into
    // this Impl, so it must never move; init builds it on the heap and holds it by pointer.
    pairFilter = std::make_unique<PairFilterCallback>(*this);
    useSparseCompoundPairs(dispatcher);
    useQuickBoxPairs(dispatcher);
    useBoxSetPairs(dispatcher);
    dispatcher.setNearCallback(&gameNearCallback);
    world = std::make_unique<GameDynamicsWorld>(&dispatcher, &broadphase, &solver, &collisionConfig);
    islands = std::make_unique<ContactIslandManager>(*this);
    world->useIslandManager(islands.get());
    world->useSlots(&slots);
    solver.useSlots(&slots);
    world->getPairCache()->setOverlapFilterCallback(pairFilter.get());
    // Sleeping static bodies (every terrain chunk) keep their bounds untouched.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    slots.reserve(1024);
}

// Takes things apart in order of dependence: constraints leave the world before the bodies they
// join, bodies leave before their slots free them, and the world goes after both because every
// removal needs it alive.
Physics::Impl::~Impl() {
    world->releaseSweptContacts();
    for (ConstraintSlot& c : constraints) {
        if (!c.inUse) continue;
        // A constraint slot can own a motor besides its joint. Each is a library constraint of its
        // own and is taken out separately.
        if (c.motor) world->removeConstraint(c.motor.get());
        if (btTypedConstraint* joint = c.joint()) world->removeConstraint(joint);
    }
    for (BodySlot& slot : slots)
        if (slot.inUse && slot.body) world->removeRigidBody(slot.body.get());
    constraints.clear();
    slots.clear();
    world.reset();
}

// Loose boxes of one size (the chunks an object's voxels fly off as) share a
// shape: the same geometry, built once.
ShapeRef Physics::Impl::boxShape(const glm::vec3& halfExtents) {
    // Sizes are compared by the raw bits of their three floats, so extents that differ in the last
    // bit are different shapes.
    CachedBox wanted;
    std::memcpy(wanted.bits, &halfExtents[0], sizeof wanted.bits);
    const uint64_t key = (uint64_t(wanted.bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(wanted.bits[1]) << 21) ^
                         uint64_t(wanted.bits[2]);
    const auto found = boxShapes.find(key);
    // The key squeezes 96 bits into 64, so two sizes may share one. A hit counts only when the
    // stored bits match; otherwise the new shape takes over the entry.
    if (found != boxShapes.end() && std::memcmp(found->second.bits, wanted.bits, sizeof wanted.bits) == 0)
        return found->second.shape;
    wanted.shape = makeBoxShape(halfExtents);
    // A full cache is emptied as a whole. Bodies already made keep their shape through the
    // reference in their slot.
    if (boxShapes.size() >= kBoxShapeCache) boxShapes.clear();
    boxShapes[key] = wanted;
    return wanted.shape;
}

// An id holds the slot number in its low kSlotBits bits and the slot's sequence above them. If the
// body in slot 5 had sequence 3, the next one there has 4, so the old id finds null and not the
// newcomer.
const BodySlot* Physics::Impl::find(BodyId id) const {
    if (id == kInvalidBodyId) return nullptr;
    const uint32_t index = id & kSlotMask;
    if (index >= slots.size()) return nullptr;
    const BodySlot& slot = slots[index];
    if (!slot.inUse || slot.sequence != (id >> kSlotBits)) return nullptr;
    return &slot;
}

BodySlot* Physics::Impl::find(BodyId id) {
    return const_cast<BodySlot*>(static_cast<const Impl*>(this)->find(id));
}

// The reverse of find: packs the slot's present sequence and number into an id.
BodyId Physics::Impl::idOfSlot(uint32_t slot) const {
    if (slot >= slots.size() || !slots[slot].inUse) return kInvalidBodyId;
    return (slots[slot].sequence << kSlotBits) | slot;
}

btTransform Physics::Impl::originTransform(const BodySlot& slot) const {
    return slot.body->getWorldTransform() * slot.toOrigin;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------
Physics::Physics() = default;
// Defaulted in this file because deleting impl_ needs Impl to be a complete type.
Physics::~Physics() = default;

// A second call replaces the whole world, bodies included. Before init and after shutdown the body
// methods do nothing or answer with neutral values.
bool Physics::init() {
    impl_ = std::make_unique<Impl>();
    installLargerRestitution();
    return true;
}

void Physics::shutdown() { impl_.reset(); }

// The order within a step: kinematic bodies move, hinge motors get their limits for this dt,
// vehicles run, the library steps, and finally speeds are clamped and rested bodies marked. The
// negated test also turns away a NaN dt.
void Physics::step(float dt) {
    if (!impl_ || !(dt > 0.0f)) return;
    Impl& p = *impl_;
    // Kinematic bodies travel by their velocity, as dynamic ones do; the library
    // derives their contact velocity from this move.
    for (uint32_t index : p.kinematicSlots) {
        btRigidBody& body = *p.slots[index].body;
        // A kinematic body that stands still is skipped, so it is not woken on every step.
        if (body.getLinearVelocity().isZero() && body.getAngularVelocity().isZero()) continue;
        btTransform moved;
        btTransformUtil::integrateTransform(body.getWorldTransform(), body.getLinearVelocity(), body.getAngularVelocity(), dt, moved);
        // Only the world transform moves here. The interpolation transform stays behind, and the
        // library takes the contact velocity from the difference between the two.
        body.setWorldTransform(moved);
        body.activate(true);
    }
    for (ConstraintSlot& c : p.constraints) {
        if (!c.inUse || !c.hinge || !c.hinge->getEnableAngularMotor()) continue;
        // The library limits a motor by impulse per step, not by torque: 120 N m over 1/60 s
        // allows 2 N m s. The product has to follow dt or the motor's strength would vary with the
        // step length.
        c.hinge->setMaxMotorImpulse(c.motorMaxTorque * dt);
        if (c.positionMotor) driveHingeSpring(c, dt);
    }
    stepVehicles(*this, dt);
    // Zero substeps makes the library take dt as one single step, with no time carried over to the
    // next call.
    p.world->stepSimulation(dt, 0, dt);
    btAlignedObjectArray<btRigidBody*>& moving = p.world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        btRigidBody& body = *moving[i];
        // The library's moving list includes kinematic bodies. Their velocity is what the game
        // asked for, so it is not clamped.
        if (body.isKinematicObject()) continue;
        clampVelocities(body);
        // A body with a shorter rest time is ready once it has rested that long;
        // the next step's islands put it to sleep with everything it touches
        // when none of them is still moving (the library's own test at 2 s).
        if (p.quickSleepers > 0 && body.getActivationState() == ACTIVE_TAG) {
            // A timeBeforeSleep of zero leaves the body to the library's own rest time.
            // quickSleepers counts the bodies with a positive one, which spares this look-up when
            // there are none.
            const BodySlot& slot = p.slots[Impl::slotOf(&body)];
            if (slot.timeBeforeSleep > 0.0f && body.getDeactivationTime() >= slot.timeBeforeSleep)
                body.setActivationState(WANTS_DEACTIVATION);
        }
    }
}

// Reaches bodies already present as well as later ones, but wakes none: a sleeping body feels the
// change only once something else wakes it.
void Physics::setGravity(const glm::vec3& gravity) {
    if (!impl_) return;
    impl_->world->setGravity(toBt(gravity));
    // The library copies gravity into each body when it is added.
    btAlignedObjectArray<btRigidBody*>& moving = impl_->world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) moving[i]->setGravity(toBt(gravity));
}

glm::vec3 Physics::gravity() const { return impl_ ? toGlm(impl_->world->getGravity()) : glm::vec3(0.0f); }

// ---------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------
BodyId Physics::createBody(const BodySpec& spec) {
    // Every refusal comes before a slot is taken: no world, kMaxBodies alive already, or a shape
    // without boxes. The caller then gets kInvalidBodyId.
    if (!impl_) return kInvalidBodyId;
    Impl& p = *impl_;
    if (p.liveBodies >= kMaxBodies) return kInvalidBodyId;
    ShapeRef shape = spec.shape ? spec.shape : p.boxShape(spec.halfExtents);
    if (!shape || shape->boxes.empty()) return kInvalidBodyId;

    uint32_t index;
    // Slots are reused oldest first, as removeBody appends to the other end. A freed slot rests as
    // long as possible, and its sequence climbs slowly.
    if (!p.freeSlots.empty()) {
        index = p.freeSlots.front();
        p.freeSlots.pop_front();
    } else {
        index = static_cast<uint32_t>(p.slots.size());
        p.slots.emplace_back();
    }
    // The reference is taken only after the table may have grown, since growth can move the slots.
    BodySlot& slot = p.slots[index];
    slot.inUse = true;
    slot.shape = shape;
    slot.groupFilter = spec.groupFilter;
    slot.groupId = spec.groupId;
    slot.subGroupId = spec.subGroupId;
    slot.userData = spec.userData;
    slot.layer = spec.layer;
    // Any value above Dynamic is treated as Dynamic.
    slot.motionType = std::min<uint8_t>(spec.motionType, Motion::Dynamic);

    // Mass from the density, or the given mass with the inertia scaled to it.
    const float densityMass = shape->volume * kDefaultDensity;
    // A given mass counts only for a body created dynamic. One created static or kinematic takes
    // the density's mass, and keeps that if setMotionType makes it dynamic later.
    slot.mass = (spec.mass > 0.0f && slot.motionType == Motion::Dynamic) ? spec.mass : densityMass;
    slot.mass = std::max(slot.mass, 1e-6f);
    // Inertia grows with mass for a fixed shape: if the density gives 2 kg and the caller asks for
    // 0.5, it is scaled by 0.25. The floors prevent a division by zero and a zero inertia.
    slot.principalInertia = glm::max(shape->principalInertia * kDefaultDensity * (slot.mass / std::max(densityMass, 1e-12f)),
                                     glm::vec3(1e-9f));

    // Must come before libraryFrameOf is used below, which reads the frame set here.
    btCollisionShape* geometry = applyFrame(slot);
    const btTransform origin = toBt(spec.position, safeRotation(spec.rotation));
    // Built with zero mass and no motion state, so the body's own transform is the one that
    // counts. Its kind and mass are set further down, before it is added to the world.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, geometry, btVector3(0, 0, 0));
    info.m_startWorldTransform = origin * libraryFrameOf(slot);
    info.m_friction = spec.friction;
    info.m_restitution = spec.restitution;
    info.m_linearDamping = std::clamp(spec.linearDamping, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(spec.angularDamping, 0.0f, 1.0f);
    slot.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *slot.body;
    // The user index leads from a library object back to its slot; the user pointer carries the
    // game's tag, which the body-part test reads. The second user index belongs to
    // GameDynamicsWorld, for the place in its list.
    body.setUserIndex(static_cast<int>(index));
    body.setUserPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(spec.userData)));
    // A reused slot still holds the rest record of its former body, so these fields are cleared by
    // hand.
    slot.sleepForbidden = false;
    slot.twitched = false;
    slot.settledTime = 0.0f;
    slot.restDrift = slot.restTurn = 0.0f;
    setMotionFlags(body, slot.motionType);
    setLibraryMass(slot);
    body.setSleepingThresholds(0.05f, 0.05f);
    if (spec.continuous) {
        // The sweep starts when a step carries the body further than its smallest half extent, and
        // uses a sphere that stays inside it. Half extents of 0.045, 0.06 and 0.045 give a
        // threshold of 0.045 m and a radius of 0.0405 m.
        body.setCcdMotionThreshold(shape->smallestHalfExtent);
        body.setCcdSweptSphereRadius(shape->smallestHalfExtent * 0.9f);
    }
    p.world->addRigidBody(&body, layerGroup(slot.layer), layerMask(slot.layer));
    if (slot.motionType != Motion::Static) body.activate(true);
    if (slot.motionType == Motion::Kinematic) p.kinematicSlots.push_back(index);
    ++p.liveBodies;
    return p.idOfSlot(index);
}

namespace {

// Wakes the moving bodies at rest that touch `body` (their pair's manifolds
// hold a point): a piece lying on a crumb that is shot away, or on a body that
// goes, would else sleep on over the gap it left.
void wakeWhatTouches(Physics::Impl& p, btRigidBody& body) {
    btBroadphaseProxy* proxy = body.getBroadphaseHandle();
    if (proxy == nullptr) return;
    btManifoldArray manifolds;
    for (btBroadphaseProxy* partner : p.pairCache.partnersOf(proxy)) {
        auto* other = static_cast<btCollisionObject*>(partner->m_clientObject);
        // Static and kinematic neighbours do not fall, and those already awake need no call.
        if (other == nullptr || other->isStaticOrKinematicObject() ||
            other->getActivationState() == ACTIVE_TAG || other->getActivationState() == DISABLE_DEACTIVATION)
            continue;
        btBroadphaseProxy* a = proxy;
        btBroadphaseProxy* b = partner;
        if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);  // pairs are kept lower id first
        btBroadphasePair* pair = p.pairCache.findPair(a, b);
        // Without an algorithm the two have only overlapping bounds and no contacts to read.
        if (pair == nullptr || pair->m_algorithm == nullptr) continue;
        manifolds.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
            // An empty manifold means near but not touching. One with a point is enough to wake
            // the neighbour, and the rest need no look.
            if (manifolds[m]->getNumContacts() == 0) continue;
            other->activate(true);
            break;
        }
    }
}

}  // namespace

void Physics::removeBody(BodyId id) {
    if (!impl_) return;
    BodySlot* slot = impl_->find(id);
    if (!slot) return;
    // Its vehicle and the constraints on it go with it.
    removeVehiclesOfBody(*this, id);
    // Copied so that the loop does not depend on what removeConstraint does to the slot's own
    // list.
    const std::vector<ConstraintId> attached = slot->constraints;
    for (ConstraintId c : attached) removeConstraint(c);
    const uint32_t index = id & kSlotMask;
    // Has to come before the removal, which drops the pairs this search reads.
    wakeWhatTouches(*impl_, *slot->body);
    impl_->world->removeRigidBody(slot->body.get());
    std::erase(impl_->kinematicSlots, index);
    // The body is freed only once the world has let go of its raw pointer, and before the shape
    // whose geometry it points to.
    slot->body.reset();
    slot->shape.reset();
    slot->groupFilter.reset();
    slot->constraints.clear();
    if (slot->timeBeforeSleep > 0.0f) --impl_->quickSleepers;
    slot->timeBeforeSleep = 0.0f;
    slot->inUse = false;
    slot->userData = 0;
    // The new sequence makes all ids of the removed body fail in find. It is cut to the bits an id
    // has room for; a larger number could never equal the one unpacked there.
    slot->sequence = (slot->sequence + 1) & ((1u << (32 - kSlotBits)) - 1u);
    impl_->freeSlots.push_back(index);
    --impl_->liveBodies;
}

bool Physics::isValid(BodyId id) const { return impl_ && impl_->find(id) != nullptr; }
int Physics::bodyCount() const { return impl_ ? impl_->liveBodies : 0; }

// Folds the slot number, sequence, transform and velocities of every live body into one number, in
// slot order. Even a difference in a float's last bit enters it. Constraints and sleep states are
// left out, and a world without bodies gives the starting value.
uint64_t physicsStateHash(const Physics& physics) {
    const auto* impl_ = physics.impl();
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the raw bytes
    const auto mix = [&h](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    if (!impl_) return h;
    for (size_t i = 0; i < impl_->slots.size(); ++i) {
        const BodySlot& slot = impl_->slots[i];
        if (!slot.inUse || !slot.body) continue;
        const uint32_t index = uint32_t(i);
        mix(&index, sizeof index);
        mix(&slot.sequence, sizeof slot.sequence);
        const btRigidBody& body = *slot.body;
        const btTransform& t = body.getWorldTransform();
        const btScalar values[] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(),
                                   t.getRotation().x(), t.getRotation().y(), t.getRotation().z(),
                                   t.getRotation().w(), body.getLinearVelocity().x(), body.getLinearVelocity().y(),
                                   body.getLinearVelocity().z(), body.getAngularVelocity().x(),
                                   body.getAngularVelocity().y(), body.getAngularVelocity().z()};
        mix(values, sizeof values);
    }
    return h;
}

// A dead id answers zero, which is a possible place for a live body too; isValid tells them apart.
// The other getters fall back on neutral values in the same way.
glm::vec3 Physics::bodyPosition(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return glm::vec3(0.0f);
    return toGlm(impl_->originTransform(*slot).getOrigin());
}

glm::quat Physics::bodyRotation(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::normalize(toGlm(impl_->originTransform(*slot).getRotation()));
}

glm::mat4 Physics::bodyTransform(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return glm::mat4(1.0f);
    btScalar m[16];
    impl_->originTransform(*slot).getOpenGLMatrix(m);
    glm::mat4 result;
    // Both sides store columns one after another: m[13] goes to result[3][1], the y of the
    // translation.
    for (int i = 0; i < 16; ++i) result[i / 4][i % 4] = m[i];
    return result;
}

// The library's transform already sits at the centre of mass, so toOrigin is not applied.
glm::vec3 Physics::centerOfMassPosition(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? toGlm(slot->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

void Physics::setPosition(BodyId id, const glm::vec3& position, bool activateBody) {
    setPositionAndRotation(id, position, bodyRotation(id), activateBody);
}

// Velocities are kept, so a moving body carries on from its new place.
void Physics::setPositionAndRotation(BodyId id, const glm::vec3& position, const glm::quat& rotation, bool activateBody) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return;
    const btTransform placed = toBt(position, safeRotation(rotation)) * libraryFrameOf(*slot);
    slot->body->setWorldTransform(placed);
    // A teleport is not a motion: kinematic bodies must not read a velocity from it.
    slot->body->setInterpolationWorldTransform(placed);
    // The world does not refresh the bounds of sleeping bodies, so without this the broadphase
    // would keep one at its old place.
    impl_->world->updateSingleAabb(slot->body.get());
    if (activateBody && slot->motionType != Motion::Static) slot->body->activate(true);
}

uint8_t Physics::motionType(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? slot->motionType : Motion::Static;
}

bool Physics::isDynamic(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot && slot->motionType == Motion::Dynamic;
}

bool Physics::isContinuous(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot && slot->body->getCcdMotionThreshold() > 0.0f;
}

void Physics::setMotionType(BodyId id, uint8_t type, bool activateBody) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return;
    type = std::min<uint8_t>(type, Motion::Dynamic);
    if (slot->motionType == type) {
        if (activateBody && type != Motion::Static) slot->body->activate(true);
        return;
    }
    Impl& p = *impl_;
    btRigidBody& body = *slot->body;
    const uint32_t index = id & kSlotMask;
    // Read through the old frame, before applyFrame replaces it: the origin stays where it was
    // while the centre-of-mass frame under it changes.
    const btTransform origin = p.originTransform(*slot);
    // Taken out and added again because the library decides on adding whether a body belongs in
    // the moving list.
    p.world->removeRigidBody(&body);
    if (slot->motionType == Motion::Kinematic) std::erase(p.kinematicSlots, index);
    slot->motionType = type;
    body.setCollisionShape(applyFrame(*slot));
    const btTransform placed = origin * libraryFrameOf(*slot);
    body.setWorldTransform(placed);
    body.setInterpolationWorldTransform(placed);
    setMotionFlags(body, type);
    setLibraryMass(*slot);
    if (type == Motion::Static) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Forced, since the plain setter does not leave DISABLE_DEACTIVATION. A body that may move
        // starts awake here, and a ban on sleep set earlier still holds.
        body.forceActivationState(slot->sleepForbidden ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    p.world->addRigidBody(&body, layerGroup(slot->layer), layerMask(slot->layer));
    if (type == Motion::Kinematic) p.kinematicSlots.push_back(index);
    if (activateBody && type != Motion::Static) body.activate(true);
    // The library frame moved with the motion type, and a joint may have to
    // switch on or off.
    refreshJoints(p, *slot);
}

ObjectLayer Physics::objectLayer(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? slot->layer : Layers::NO_COLLISION;
}

void Physics::setObjectLayer(BodyId id, ObjectLayer layer) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->layer == layer) return;
    slot->layer = layer;
    // Re-adding drops every pair made under the old layer and lets the new
    // filters decide afresh.
    btRigidBody& body = *slot->body;
    impl_->world->removeRigidBody(&body);
    impl_->world->addRigidBody(&body, layerGroup(layer), layerMask(layer));
    // What the body rested on may no longer collide with it under the new layer, so it must not
    // sleep on.
    if (slot->motionType != Motion::Static) body.activate(true);
}

uint64_t Physics::userData(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? slot->userData : 0;
}

// The tag is held twice: the slot's copy answers userData, the body's pointer serves the
// restitution rule. Both have to change together.
void Physics::setUserData(BodyId id, uint64_t userData) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return;
    slot->userData = userData;
    slot->body->setUserPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(userData)));
}

// Zero for anything not dynamic, although the slot keeps a mass for the day it becomes so.
float Physics::mass(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return 0.0f;
    return slot->mass;
}

glm::mat3 Physics::inertiaTensor(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return glm::mat3(0.0f);
    glm::mat3 diagonal(0.0f);
    diagonal[0][0] = slot->principalInertia.x;
    diagonal[1][1] = slot->principalInertia.y;
    diagonal[2][2] = slot->principalInertia.z;
    // Turns the diagonal inertia from the principal axes into the body's own axes, about its
    // centre of mass; the body's rotation in the world is not applied. The shape's rotation is
    // used because a static or kinematic slot's frame is unturned.
    const glm::mat3 r = glm::mat3_cast(slot->shape->principalRotation);
    return r * diagonal * glm::transpose(r);
}

ShapeRef Physics::shape(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? slot->shape : nullptr;
}

void Physics::setShape(BodyId id, const ShapeRef& newShape, bool updateMass, bool activateBody) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || !newShape || newShape->boxes.empty()) return;
    Impl& p = *impl_;
    btRigidBody& body = *slot->body;
    const btTransform origin = p.originTransform(*slot);
    // Cached contact pairs hold algorithms built for the old geometry: purge
    // them before that geometry can go.
    p.world->getPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &p.dispatcher);
    // The body points to the old geometry until setCollisionShape, so the old shape must outlive
    // the assignment below.
    const ShapeRef keepAlive = slot->shape;
    slot->shape = newShape;
    body.setCollisionShape(applyFrame(*slot));
    const btTransform placed = origin * libraryFrameOf(*slot);
    body.setWorldTransform(placed);
    body.setInterpolationWorldTransform(placed);
    // With updateMass a mass given at creation yields to the density's. Without it, mass and
    // principal inertia keep their numbers whatever the new volume.
    if (updateMass) {
        slot->mass = std::max(newShape->volume * kDefaultDensity, 1e-6f);
        slot->principalInertia = glm::max(newShape->principalInertia * kDefaultDensity, glm::vec3(1e-9f));
    }
    setLibraryMass(*slot);
    p.world->updateSingleAabb(&body);
    if (activateBody && slot->motionType != Motion::Static) body.activate(true);
    // The library frame follows the new shape's centre and principal axes: a
    // joint's frames must follow too, or a door that lost voxels would swing
    // about a turned axis past its hinge's limits.
    refreshJoints(p, *slot);
}

// This is the speed of the centre of mass. The origin of a spinning body moves differently;
// pointVelocity at bodyPosition gives that.
glm::vec3 Physics::linearVelocity(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? toGlm(slot->body->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 Physics::angularVelocity(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? toGlm(slot->body->getAngularVelocity()) : glm::vec3(0.0f);
}

glm::vec3 Physics::pointVelocity(BodyId id, const glm::vec3& worldPoint) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return glm::vec3(0.0f);
    const btRigidBody& body = *slot->body;
    // The arm runs from the centre of mass in world axes, and spin adds its cross product: 2 rad/s
    // about y with a point 1 m along x adds 2 m/s along -z.
    return toGlm(body.getVelocityInLocalPoint(toBt(worldPoint) - body.getWorldTransform().getOrigin()));
}

// Only a velocity other than zero wakes the body. On a kinematic body this is what step travels
// by, until it is set again.
void Physics::setLinearVelocity(BodyId id, const glm::vec3& velocity) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType == Motion::Static) return;
    slot->body->setLinearVelocity(toBt(velocity));
    if (glm::dot(velocity, velocity) > 0.0f) slot->body->activate(true);
}

void Physics::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType == Motion::Static) return;
    slot->body->setAngularVelocity(toBt(velocity));
    if (glm::dot(velocity, velocity) > 0.0f) slot->body->activate(true);
}

// Acts on the velocity at once: 3 N s on 1.5 kg adds 2 m/s.
void Physics::addImpulse(BodyId id, const glm::vec3& impulse) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    slot->body->applyCentralImpulse(toBt(impulse));
    slot->body->activate(true);
}

void Physics::addImpulseAt(BodyId id, const glm::vec3& impulse, const glm::vec3& worldPoint) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    btRigidBody& body = *slot->body;
    // The library wants the arm from the centre of mass, not from the game's origin. An impulse
    // off that centre also sets the body spinning.
    body.applyImpulse(toBt(impulse), toBt(worldPoint) - body.getWorldTransform().getOrigin());
    body.activate(true);
}

void Physics::addAngularImpulse(BodyId id, const glm::vec3& impulse) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    slot->body->applyTorqueImpulse(toBt(impulse));
    slot->body->activate(true);
}

// Unlike an impulse, a force is gathered until the next step, which applies it over dt and clears
// it: 30 N on 0.5 kg for 1/60 s adds 1 m/s. A lasting push needs a call before each step.
void Physics::addForce(BodyId id, const glm::vec3& force) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    slot->body->applyCentralForce(toBt(force));
    slot->body->activate(true);
}

void Physics::addForceAt(BodyId id, const glm::vec3& force, const glm::vec3& worldPoint) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    btRigidBody& body = *slot->body;
    body.applyForce(toBt(force), toBt(worldPoint) - body.getWorldTransform().getOrigin());
    body.activate(true);
}

void Physics::addTorque(BodyId id, const glm::vec3& torque) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Dynamic) return;
    slot->body->applyTorque(toBt(torque));
    slot->body->activate(true);
}

// Moves nothing itself: it sets the velocity that brings the body to the target in the next step,
// given the same dt. A target 0.5 m away at 1/60 s means 30 m/s. That velocity stays afterwards,
// so the caller must set a new target or zero it, or the body travels on.
void Physics::moveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation, float dt) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType != Motion::Kinematic || !(dt > 0.0f)) return;
    btRigidBody& body = *slot->body;
    const btTransform target = toBt(position, safeRotation(rotation)) * libraryFrameOf(*slot);
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(body.getWorldTransform(), target, dt, linear, angular);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.activate(true);
}

void Physics::activate(BodyId id) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (slot && slot->motionType != Motion::Static) slot->body->activate(true);
}

void Physics::deactivate(BodyId id) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || slot->motionType == Motion::Static) return;
    slot->body->setActivationState(ISLAND_SLEEPING);
    // The settling record is filled in to match the sleep just set, as for a body that has rested
    // kSettleTime at its present place.
    slot->settleAnchor = slot->body->getWorldTransform();
    slot->settledTime = kSettleTime;
    slot->asleepAfterStep = true;
}

// Values that are not finite are ignored as a pair, so one bad number leaves both thresholds
// unchanged; negative ones become zero.
void Physics::setSleepingThresholds(BodyId id, float linear, float angular) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (slot && std::isfinite(linear) && std::isfinite(angular))
        slot->body->setSleepingThresholds(std::max(linear, 0.0f), std::max(angular, 0.0f));
}

void Physics::setTimeBeforeSleep(BodyId id, float seconds) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot || !std::isfinite(seconds)) return;
    const float time = std::max(seconds, 0.0f);
    // The counter changes only when the time crosses between zero and positive: 0 to 0.5 adds one,
    // 0.5 to 1 leaves it. It must stay exact, as step skips the short rest times when it is zero.
    if ((slot->timeBeforeSleep > 0.0f) != (time > 0.0f)) {
        impl_->quickSleepers += time > 0.0f ? 1 : -1;
        // Its settling starts anew under the other rule: a man who lay still a
        // while before he died has not yet rested as a corpse.
        settleAnew(*slot);
    }
    slot->timeBeforeSleep = time;
}

void setSmallPieceRest(Physics& physics, BodyId id, float radius) {
    // The angular limit is the spin at which a point at the radius moves at kPieceRestSpeed. The
    // floor of 0.01 m caps it at 100 times that number for the tiniest pieces.
    physics.setSleepingThresholds(id, kPieceRestSpeed, kPieceRestSpeed / std::max(radius, 0.01f));
    physics.setTimeBeforeSleep(id, kPieceRestTime);
    setRestDriftOfSize(physics, id, kSmallPieceDrift, kSmallPieceTurn);
}

// A body that step marked WANTS_DEACTIVATION still counts as active until its island is put to
// sleep.
bool Physics::isActive(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot && slot->motionType != Motion::Static && slot->body->isActive();
}

void Physics::setSleepAllowed(BodyId id, bool allowed) {
    BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    if (!slot) return;
    // Noted for a static body as well, so that setMotionType can apply it when the body starts to
    // move. For the others either choice wakes the body and restarts its rest time.
    slot->sleepForbidden = !allowed;
    if (slot->motionType == Motion::Static) return;
    slot->body->forceActivationState(allowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    slot->body->setDeactivationTime(0.0f);
}

uint32_t Physics::collisionGroup(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return slot ? slot->groupId : kInvalidGroup;
}

bool Physics::sleepAllowed(BodyId id) const {
    const BodySlot* slot = impl_ ? impl_->find(id) : nullptr;
    return !slot || !slot->sleepForbidden;
}

// ---------------------------------------------------------------------------
// Restitution of contacts
// ---------------------------------------------------------------------------
namespace {

// Shared by every Physics in the process, because the library's restitution rule is a single
// global function. Null means that no body counts as a part.
bool (*gBodyPartTest)(uint64_t) = nullptr;
// The library's own rule (the product), kept to put back.
CalculateCombinedCallback gLibraryRestitution = nullptr;

bool isBodyPartObject(const btCollisionObject* object) {
    return gBodyPartTest != nullptr && object != nullptr &&
           gBodyPartTest(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object->getUserPointer())));
}

btScalar bodyPartRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    if (isBodyPartObject(a) || isBodyPartObject(b)) return 0.0f;
    return std::max(a->getRestitution(), b->getRestitution());
}

}  // namespace

void Physics::installLargerRestitution() {
    // Repeated calls change nothing. Without this test and the next, the rule installed here could
    // be saved as the library's, and the product would be lost.
    if (gCalculateCombinedRestitutionCallback == &bodyPartRestitution) return;
    if (gLibraryRestitution == nullptr) gLibraryRestitution = gCalculateCombinedRestitutionCallback;
    gCalculateCombinedRestitutionCallback = &bodyPartRestitution;
}

void Physics::installBodyPartRestitution(bool (*isBodyPart)(uint64_t userData)) {
    installLargerRestitution();  // keeps the library's rule to put back
    gBodyPartTest = isBodyPart;
    // A null test brings back the library's product, not the larger of the two; a later init
    // installs the larger rule again.
    if (isBodyPart == nullptr) gCalculateCombinedRestitutionCallback = gLibraryRestitution;
}

float Physics::combinedRestitution(BodyId a, BodyId b) const {
    const BodySlot* slotA = impl_ ? impl_->find(a) : nullptr;
    const BodySlot* slotB = impl_ ? impl_->find(b) : nullptr;
    if (!slotA || !slotB) return 0.0f;
    // Asks whichever rule is installed at the moment, so the answer follows the two install
    // methods above.
    return gCalculateCombinedRestitutionCallback(slotA->body.get(), slotB->body.get());
}
