// Library side of the physics wrapper: the shape record and the wrapper's state.
// Included only by the wrapper's own .cpp files in src/world/; the rest of the
// game sees Physics.h alone.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "world/Physics.h"
#include "world/PhysicsPairCache.h"

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------
inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

// ---------------------------------------------------------------------------
// Shapes: every shape is a flat list of boxes in its own frame
// ---------------------------------------------------------------------------
struct ShapeBox {
    glm::vec3 halfExtents{0.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool rotated = false;  // rotation differs from identity
    float convexRadius = -1.0f;  // m; below 0 the general rule (`boxConvexRadius`)
};

class PhysicsShape {
public:
    std::vector<ShapeBox> boxes;
    float volume = 0.0f;
    glm::vec3 centreOfMass{0.0f};
    glm::mat3 unitInertia{0.0f};  // about the centre of mass at density 1

    // Library geometry in the centre-of-mass frame (shape frame shifted by
    // -centreOfMass, axes kept): static and kinematic bodies use it as is.
    btCollisionShape* comShape = nullptr;
    // Dynamic bodies turn with the principal axes of inertia: when those are not
    // the shape's axes, `principalShape` wraps `comShape` rotated into them.
    btCollisionShape* principalShape = nullptr;
    glm::quat principalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 principalInertia{0.0f};  // at density 1
    float smallestHalfExtent = 0.0f;

    PhysicsShape() = default;
    ~PhysicsShape();
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    // Computes mass properties and builds the library geometry from `boxes`.
    // `massCentre` overrides the computed centre (offset shapes) when given.
    void finish(const glm::vec3* massCentre = nullptr, const glm::mat3* keepInertia = nullptr);
    // Only the mass properties `finish` works out first (volume, the geometric
    // centre of mass, the inertia and the smallest half extent), with no library
    // geometry: for callers that look at them before choosing how to finish.
    void computeMass();
    // `finish` for a shape whose `computeMass` has run since its boxes last
    // changed: the same result without working the mass out again.
    void finishAfterMass(const glm::vec3* massCentre = nullptr, const glm::mat3* keepInertia = nullptr);

private:
    std::vector<std::unique_ptr<btCollisionShape>> owned_;
};

// ---------------------------------------------------------------------------
// The wrapper's state
// ---------------------------------------------------------------------------
struct BodySlot {
    std::unique_ptr<btRigidBody> body;
    ShapeRef shape;
    GroupFilterRef groupFilter;
    uint64_t userData = 0;
    uint32_t sequence = 0;
    uint32_t groupId = kInvalidGroup;
    uint32_t subGroupId = kInvalidGroup;
    ObjectLayer layer = Layers::MOVING;
    uint8_t motionType = Motion::Dynamic;
    bool inUse = false;
    bool sleepForbidden = false;         // kept awake (balancing figures)
    float timeBeforeSleep = 0.0f;        // s at rest before it may sleep; 0: the library's
    bool twitched = false;               // such a body: its last step was above its resting speeds
    // Its settling (ContactIslandManager; any dynamic body): how long it has
    // stayed within kSettleRadius of where it was at `settleAnchor`.
    btTransform settleAnchor = btTransform::getIdentity();
    float settledTime = 0.0f;
    bool asleepAfterStep = false;  // asleep when the last step ended
    // Rest by drift (world/RestByDrift.h): 0 rests by speeds; else the body rests
    // while its centre stays within `restDrift` m and its turn within `restTurn`
    // rad of the library frame where its rest began.
    float restDrift = 0.0f;
    float restTurn = 0.0f;
    btTransform restAnchor = btTransform::getIdentity();
    float mass = 0.0f;                   // kept across motion-type changes
    glm::vec3 principalInertia{0.0f};    // diagonal, kept with the mass
    glm::vec3 frameOffset{0.0f};         // library frame relative to the origin
    glm::quat frameRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform toOrigin = btTransform::getIdentity();  // the inverse of that frame, kept with it
    std::vector<ConstraintId> constraints;  // joints on this body
};

// A body's settling starts anew from where it now is.
inline void settleAnew(BodySlot& slot) {
    slot.settleAnchor = slot.body->getWorldTransform();
    slot.settledTime = 0.0f;
}

// Our own motor beside a library joint (world/PhysicsJoints.cpp): angular rows
// that drive the joint toward a target orientation, or hold it with friction.
class JointMotorConstraint;
// Our own rope between a body's point and a fixed world point: one one-sided
// row, active only while the distance exceeds the maximum, which may change at
// every sub-step. See world/PhysicsJoints.cpp.
class RopeLimitConstraint : public btTypedConstraint {
public:
    RopeLimitConstraint(btRigidBody& body, const btVector3& pivotInBody, const btVector3& anchor, float maxLength);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    btVector3 pivot;   // in body A's library frame
    btVector3 anchor;  // world
    float maxLength = 1.0f;
};

struct ConstraintSlot {
    // One library joint: a hinge or a swing-twist cone.
    std::unique_ptr<btHingeConstraint> hinge;
    std::unique_ptr<btConeTwistConstraint> cone;
    std::unique_ptr<btPoint2PointConstraint> point;  // a pin: one shared point, free turning
    std::unique_ptr<JointMotorConstraint> motor;  // joints made with a motor of our own
    std::unique_ptr<RopeLimitConstraint> rope;    // a rope to a world point (no body B)
    // The joint's frames relative to each body's origin; the library frames are
    // rebuilt from them when a body's library frame moves (a motion-type change).
    btTransform originFrameA = btTransform::getIdentity();
    btTransform originFrameB = btTransform::getIdentity();
    BodyId bodyA = kInvalidBodyId;
    BodyId bodyB = kInvalidBodyId;
    uint32_t sequence = 0;
    bool inUse = false;
    bool hasLimits = false;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    bool positionMotor = false;
    float motorTarget = 0.0f;
    float motorLastAngle = 0.0f;  // the hinge angle at the last step, for the spring's damping
    float motorMaxTorque = 0.0f;  // N·m; the step turns it into this step's impulse
    float twistHalfRange = 0.0f;  // swing-twist joints: their limits, for the motor's target
    float normalHalfCone = 0.0f;
    float planeHalfCone = 0.0f;

    btTypedConstraint* joint() const {
        if (hinge) return hinge.get();
        if (point) return point.get();
        if (rope) return rope.get();
        return cone.get();
    }
};

// The motor: one row about a hinge's axis, or three rows about the parent
// frame's axes for a swing-twist joint. See world/PhysicsJoints.cpp.
class JointMotorConstraint : public btTypedConstraint {
public:
    JointMotorConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                         bool hingeAxisOnly);

    void setFrames(const btTransform& frameA, const btTransform& frameB);
    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    bool hingeAxisOnly = false;
    bool on = false;
    btQuaternion target = btQuaternion::getIdentity();  // frame B in frame A
    MotorDrive drive;
    float frictionTorque = 0.0f;  // N·m held while the motor is off

private:
    btTransform frameA_;
    btTransform frameB_;
};

class PairFilterCallback;

// Hands each simulation island to the solver with its joints, gathering small
// islands into batches exactly as the library's own island step does. Only the
// search differs: the library walks the sorted joint list from the start (and
// on to its end) for every island; here each island finds its run of joints in
// the list of island ids kept beside it, by a binary search.
class IslandBatchSolver : public btSimulationIslandManager::IslandCallback {
public:
    // `islandIds[i]` is the island of `sorted[i]`, ascending.
    void setup(btContactSolverInfo* info, btConstraintSolver* solver, btDispatcher* dispatcher, btIDebugDraw* drawer,
               btTypedConstraint** sorted, const int* islandIds, int count);
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                       int islandId) override;
    // Solves what the batch holds and empties it.
    void solveBatch();
    // The wrapper's slots, whose masses put back a body held still for a solve.
    void useSlots(std::vector<BodySlot>* slots) { slots_ = slots; }

private:
    std::vector<BodySlot>* slots_ = nullptr;
    std::vector<BodySlot*> held_;  // bodies of other islands held still for this solve
    btContactSolverInfo* info_ = nullptr;
    btConstraintSolver* solver_ = nullptr;
    btDispatcher* dispatcher_ = nullptr;
    btIDebugDraw* drawer_ = nullptr;
    btTypedConstraint** sorted_ = nullptr;
    const int* islandIds_ = nullptr;
    int count_ = 0;
    std::vector<btCollisionObject*> bodies_;
    std::vector<btPersistentManifold*> manifolds_;
    std::vector<btTypedConstraint*> constraints_;
};

// The library's islands, with one change for bodies that rest quickly (those
// with a time before sleep of their own: fallen pieces, fragments, debris
// chunks, casings, corpses). The library joins two moving bodies into one
// island as soon as their bounds overlap, so in a heap of rubble every piece
// shares one island with everything it lies near and one piece still rolling
// keeps the whole heap awake. A pair in which either body is such a quick
// rester joins here only when the two touch: their manifold holds a contact
// point. The pair still meets in the narrow phase as before; an awake body
// that reaches a sleeping one touches it in the same step, joins its island
// and wakes it. Every other pair joins as the library joins it.
//
// An island also sleeps when each of its quick resters that is still awake has
// settled: no point of it went kSettleRadius from where it was over
// kSettleTime, whatever its speeds (`atRest`). In a heap every piece touches a few others, so one
// island holds the whole heap, and a crumb of gore spinning where it lies, a
// dead man's hand twitching under a slab or a piece rocking between two others
// kept every piece awake for good though nothing visibly moved. Once the heap
// has held still so long, it sleeps as a whole, the twitching with it. A body
// woken directly (its ground changed, a shot, a blast, a kinematic blow), not
// through its island, settles anew before it counts as settled again. A plain
// body in such an island (a crate in the rubble) counts as at rest once it has
// settled as long and is below its sleeping speeds.
//
// Nor does a light body lying on a much heavier quick rester that is at rest,
// or touching one asleep without holding it up, join that body's island
// (restsOnHeavierAtRest): a crumb of gore rocking on a settled slab of floor,
// or a dead man's arm across it, kept the whole heap awake with every twitch,
// and a body that died against a heap asleep woke all of it, though nothing
// either does can move the slab. A crumb (a debris body) far lighter than the
// slab only yields to it, wherever it touches: a slab that came to rest on gore
// is not held up by it, and settles onto what can hold it. Any other body as
// much lighter (a limb) yields to it where it does not hold it up, and anywhere
// once it sleeps: a man wedged between two slabs, pressing them from the side,
// no longer holds them awake, nor does a hand groping under a slab asleep.
// The light body's island takes their contact and solves it with the slab held
// (it lies on the slab as on the ground); the slab's island leaves it out. The light body still
// wakes the slab when it strikes it (closing faster than kStrikeSpeed; a body
// that yields, only when its blow could also give the slab kNudgeSpeed), and
// once the slab moves again they join as before.
class ContactIslandManager : public btSimulationIslandManager {
public:
    explicit ContactIslandManager(const Physics::Impl& impl) : impl_(impl) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    // The library's island step (its buildIslands, then every awake island to
    // the callback with its manifolds), with settled quick resters at rest.
    // (The base's is not virtual: the world calls this one.)
    void buildAndProcessIslands(btDispatcher* dispatcher, btCollisionWorld* world, IslandCallback* callback);
    // Whether a fast body's swept contact joins the two bodies' islands: as a
    // touching pair of quick resters joins (a crumb that yields to a body at
    // rest does not), every other pair as the library joins it.
    bool sweptContactJoins(btPersistentManifold* manifold);

    static constexpr float kLighterBy = 10.0f;   // mass ratio past which the light body cannot hold the heavy one awake
    static constexpr float kStrikeSpeed = 1.0f;  // m/s closing on it that counts as a blow, not a rest
    static constexpr float kLyingOnCos = 0.5f;   // a contact's normal within 60 degrees of straight up
    static constexpr float kYieldsBy = 200.0f;   // mass ratio past which a body only yields to one at rest
    static constexpr float kNudgeSpeed = 0.01f;  // m/s a blow must be able to give the heavy body to wake it


private:
    bool restsQuickly(const btCollisionObject* object) const;
    // At rest for its island's sleep; InHeap: only in an island with a quick rester.
    enum class Rest { No, Yes, InHeap };
    Rest atRest(const btCollisionObject* object) const;
    bool restsOnHeavierAtRest(const btCollisionObject* a, const btCollisionObject* b, btCollisionAlgorithm* algorithm);
    // The same over the pair's manifolds in `manifolds_`.
    bool restsOnHeavierAtRest(const btCollisionObject* a, const btCollisionObject* b);
    const Physics::Impl& impl_;
    btManifoldArray manifolds_;
    std::vector<char> quick_;  // by island tag: the body rests quickly
    // The manifolds with their islands beside them: the sort compares the keys
    // without reaching into each manifold's bodies (a cache miss a side).
    struct IslandManifold {
        int island;
        btPersistentManifold* manifold;
    };
    btAlignedObjectArray<IslandManifold> keyedManifolds_;
    btAlignedObjectArray<btPersistentManifold*> islandManifolds_;
    btAlignedObjectArray<btCollisionObject*> islandBodies_;
    struct LyingOn {
        int island;  // the light body's
        btPersistentManifold* manifold;
    };
    std::vector<LyingOn> lyingOn_;                  // contacts of light bodies lying on heavy ones at rest
    std::vector<btPersistentManifold*> withLying_;  // an island's manifolds and those contacts
};

// The library's world with a cheaper way out. Leaving the world looks the body
// up in the list of moving bodies by a linear search, even for a massless body
// that was never listed (a kinematic body part that a knock-down turns dynamic).
// Here each body keeps its place in that list (user index 2; -1 when not
// listed), so leaving takes the same swap with the last entry the library's
// search ends in, without the search: the list keeps exactly the same order.
//
// The constraint step is the library's too, with the joints found per island
// through an index (world/PhysicsIslands.cpp): the solver gets the same calls
// with the same bodies, contacts and joints in the same order.
class GameDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    // The last step's swept-contact manifolds go back to the dispatcher; the
    // library frees them only at the start of the next step, so a world torn
    // down right after a step would leak them.
    void releaseSweptContacts() { releasePredictiveContacts(); }
    // The wrapper's slots, for the bodies with a time before sleep of their own
    // (a world without them sleeps every body as the library does).
    void useSlots(std::vector<BodySlot>* slots) {
        slots_ = slots;
        islandSolver_.useSlots(slots);
    }
    // The library's sleep bookkeeping, except that a quick rester's rest time
    // survives one step above its resting speeds: a small piece lying on a heap
    // twitches for a step now and then as its contacts change, and with the
    // library's rule it never rested half a second in a row. Two steps in a row
    // above those speeds (a fall, a push, a roll) start the rest time anew.
    void updateActivationState(btScalar timeStep) override;
    // Hands the islands to `manager` (owned by the caller, outliving the world).
    void useIslandManager(ContactIslandManager* manager) {
        if (m_ownsIslandManager) {
            m_islandManager->~btSimulationIslandManager();
            btAlignedFree(m_islandManager);
        }
        m_islandManager = manager;
        contactIslands_ = manager;
        m_ownsIslandManager = false;
    }
    // The library's integration, except that the sweep of a fast body ignores a
    // moving body it is not closing on (world/PhysicsSweeps.cpp).
    void integrateTransforms(btScalar timeStep) override;
    // The library's swept contacts, except that their sweeps, as the sweeps of
    // `integrateTransforms`, leave out the boxes a sweep passes clear of
    // (`sweepPassesBoxClear`, world/PhysicsSweeps.h): the same hits, found
    // without testing every box the sweep's bounds meet.
    void createPredictiveContacts(btScalar timeStep) override;
    // Off, every sweep tests what the library's tests (tests compare).
    void useSweepShortcuts(bool on) { sweepShortcuts_ = on; }
    // The library's damping and prediction of each moving body's next place,
    // except that an asleep body at a standstill is passed over: it stays where
    // it is, and its predicted place is read only once it is awake (the next
    // step predicts it then). The library walks every moving body here, asleep
    // or not: with a heap of hundreds at rest that was a fifth of the step.
    void predictUnconstraintMotion(btScalar timeStep) override;
    // The library's islands, except that a swept contact joins two islands only
    // as a touching pair would (ContactIslandManager::sweptContactJoins): a crumb
    // flying at a heap asleep woke all of it through its sweep alone.
    void calculateSimulationIslands() override;

private:
    void notePlace(btRigidBody* body);
    std::vector<BodySlot>* slots_ = nullptr;
    ContactIslandManager* contactIslands_ = nullptr;
    bool sweepShortcuts_ = true;

    // A joint with its island, sorted by island.
    struct IslandJoint {
        int island;
        btTypedConstraint* joint;
    };
    btAlignedObjectArray<IslandJoint> islandJoints_;
    std::vector<int> sortedIslandIds_;
    IslandBatchSolver islandSolver_;
};

// The library's broadphase with a cheaper first search for a new proxy. The
// library pairs a proxy as it enters with every leaf of both trees its bounds
// touch, through a general tree walk and two virtual calls per leaf. Here the
// walk is the same (the same stack, children pushed first then second, so the
// leaves come in the same order) and the pairs go straight to the pair cache:
// the pair array gets the same pairs in the same order.
class GameBroadphase : public btDbvtBroadphase {
public:
    explicit GameBroadphase(IndexedPairCache* cache) : btDbvtBroadphase(cache), cache_(cache) {}
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;

private:
    void pairWithLeaves(const btDbvtNode* root, const btDbvtVolume& volume, btDbvtProxy* proxy);
    IndexedPairCache* cache_;
    std::vector<const btDbvtNode*> stack_;  // the walk's nodes to visit, kept between searches
};

// The library's sequential-impulse solver with one change to the rows that
// carry a constraint force mixing (CFM): its own update leaves the CFM out of
// the row's mass and diverges once the CFM passes the row's inverse mass (a soft
// spring on a light part). Those rows take the update with the CFM in the mass
// (same solution, and it converges); rows without CFM, contacts among them, run
// the library's own code untouched. See world/PhysicsJoints.cpp.
//
// A heap's contact (a fallen piece, a fragment or a crumb against the ground or
// another body that rests quickly: a piece, a crumb, a casing, a corpse's part)
// closing slower than kHeapBounceSpeed does not bounce: a piece rocking on a
// heap at a few tenths of a metre a second was thrown up again by its own
// restitution at every touch. Contacts with living people, what they hold,
// vehicles and props bounce as every other contact does.
class SoftRowSolver : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override;
    // The wrapper's slots, which say which bodies rest quickly.
    void useSlots(const std::vector<BodySlot>* slots) { slots_ = slots; }

private:
    const BodySlot* quickRester(const btCollisionObject* object) const;
    bool heapContact(const btPersistentManifold& manifold) const;
    const std::vector<BodySlot>* slots_ = nullptr;
};

// A quick rester none of whose points goes further than this from where it was
// for this long counts as at rest for its island's sleep (ContactIslandManager).
constexpr float kSettleRadius = 0.10f;  // m
constexpr float kSettleTime = 2.0f;     // s

constexpr float kHeapBounceSpeed = 1.0f;  // m/s of closing speed below which a quick rester's contact does not bounce

// The wheeled vehicles' table (world/VehiclePhysics.cpp).
struct VehicleSystem;
struct VehicleSystemDeleter {
    void operator()(VehicleSystem* system) const;
};

struct Physics::Impl {
    btDefaultCollisionConfiguration collisionConfig;
    btCollisionDispatcher dispatcher{&collisionConfig};
    IndexedPairCache pairCache;  // outlives the broadphase that uses it
    GameBroadphase broadphase{&pairCache};
    SoftRowSolver solver;
    std::unique_ptr<PairFilterCallback> pairFilter;
    std::unique_ptr<ContactIslandManager> islands;  // outlives the world that uses it
    std::unique_ptr<GameDynamicsWorld> world;

    std::vector<BodySlot> slots;
    std::deque<uint32_t> freeSlots;  // oldest first, so a slot rests before reuse
    std::vector<uint32_t> kinematicSlots;
    int quickSleepers = 0;  // bodies with their own time before sleep
    int liveBodies = 0;

    std::vector<ConstraintSlot> constraints;
    std::deque<uint32_t> freeConstraints;
    int liveConstraints = 0;

    // Box shapes by their exact half extents (a few dozen sizes at most kept).
    struct CachedBox {
        uint32_t bits[3] = {0, 0, 0};
        ShapeRef shape;
    };
    static constexpr size_t kBoxShapeCache = 64;
    std::unordered_map<uint64_t, CachedBox> boxShapes;
    ShapeRef boxShape(const glm::vec3& halfExtents);

    std::unique_ptr<VehicleSystem, VehicleSystemDeleter> vehicles;

    // Scratch of the ray query, kept to avoid allocations per ray.
    mutable btAlignedObjectArray<const btDbvtNode*> rayStack;

    Impl();
    ~Impl();

    const BodySlot* find(BodyId id) const;
    BodySlot* find(BodyId id);
    static uint32_t slotOf(const btCollisionObject* object) { return static_cast<uint32_t>(object->getUserIndex()); }
    BodyId idOfSlot(uint32_t slot) const;
    btTransform originTransform(const BodySlot& slot) const;
};

// The library body's mass and inertia from the slot's: none unless dynamic.
inline void setLibraryMass(BodySlot& slot) {
    btRigidBody& body = *slot.body;
    if (slot.motionType == Motion::Dynamic) {
        body.setMassProps(slot.mass, toBt(slot.principalInertia));
    } else {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    }
    body.updateInertiaTensor();
}

// Rebuilds the library frames of every joint on the body from their origin
// frames and switches each joint on or off by its bodies' motion types.
void refreshJoints(Physics::Impl& impl, const BodySlot& slot);
// Sets this step's speed of a hinge's position motor (its spring toward the target).
void driveHingeSpring(ConstraintSlot& c, float dt);
// The library frame of a slot relative to the body's origin.
inline btTransform libraryFrameOf(const BodySlot& slot) { return toBt(slot.frameOffset, slot.frameRotation); }

// Id layout: low 15 bits slot index, high 17 bits sequence.
constexpr uint32_t kSlotBits = 15;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
static_assert(kMaxBodies <= static_cast<int>(kSlotMask), "slot index must fit below the invalid id");
