// What a falling building costs the physics step, against plain boxes.
//
//   BM_CollapseHouse   the demolition yard (map 5) on a headless World at the
//                      fixed step: the player waits a second, then the blast at
//                      the car park's first column that the demolition run opens
//                      with, then 10 s of game time through World::update. The
//                      column's loss brings the floors above it down as
//                      fragments and loose pieces.
//   BM_CollapseHouseLeftAlone  the same, but 2 s after the cut every living
//                      person but the player leaves the map: what the heap does
//                      with nobody walking onto it.
//   BM_CollapseBlastWall  the full blast beside the brick wall of the blast
//                      benchmarks (flat map, wall 6 m × 3 m × 0.5 m, eight people,
//                      40 crates), then 10 s of game time.
//
// Each case reports, from the frame profiler's physics section:
//   fall_mean_ms / fall_worst_ms   the physics step from the cut until the heap
//                                  sleeps (or the run ends)
//   rest_ms                        the mean step once it sleeps (the last second
//                                  when it never does; "settled" says which)
//   asleep_ms, asleep_s            the mean step while the heap sleeps, over every
//                                  step to 10 s that began with it asleep, though
//                                  something woke it later, and how many seconds
//                                  of steps that was (-1 and 0: it never slept)
//   step_10s_ms                    the step at 10 s: the mean of the last half second
//   sleep_s                        seconds from the cut until the heap sleeps (-1: never)
//   first_sleep_s                  seconds from the cut until it first slept, though
//                                  something woke it later (-1: never)
//   awake_5s / awake_10s           awake moving bodies on the map at 5 and 10 s
//   heap_awake_5s / _10s           of them, those of the heap
//   last_let_go_s                  seconds from the cut until the last chunk of
//                                  flesh stuck to a wall let go and fell (-1: none
//                                  did): such a chunk sticks for 4 to 12 s and
//                                  wakes the crumbs it lands on, so a heap that
//                                  gore hangs over cannot sleep before it falls
//   wakes, wakes_let_go            after the heap first slept, the times it woke
//                                  again, and of them those a stuck chunk letting
//                                  go began (the run goes on to 14 s for these,
//                                  while a chunk is still stuck or the heap awake;
//                                  run_s says how far); each wake is printed on
//                                  standard error with its cause
//   resleep_worst_s                the longest a wake kept the heap awake
//   resleep_after_last_s           the longest from a wake, or from the landing of
//                                  the last chunk that let go while it was awake,
//                                  until the heap slept again: how soon what a
//                                  falling chunk woke settles
//   asleep_at_end                  whether the heap was asleep when the run ended
// The heap is the fragments and other loose pieces, the debris chunks, and the
// dead bodies and props among them (not what fell off the map): a dead body
// that touches none of its pieces, nor shares an island with one (a man killed
// on a floor the fall spared), is not of it. It sleeps when none of them is
// awake. A chunk that let go of a wall joins it as it lands (it touches a
// moving body, or something holds it from below): until then it falls onto the
// heap, and what it lands on wakes.
//   bodies, fragments, pairs       at the busiest step: bodies in the world, loose
//                                  pieces, pairs of bodies in touch
//   fragment_boxes                 the boxes of a loose piece's collision shape, on
//                                  average, at that step
//   base_mean_ms / base_worst_ms   the baseline, in the same run: one plain box of
//                                  each fragment's bounds dropped on a plane in a
//                                  physics world of its own, stepped as long as the
//                                  fall lasted
//   ratio                          fall_mean_ms / base_mean_ms
//   base_all_mean_ms, ratio_all    the same baseline with one plain box of the
//                                  bounds of every moving body at the busiest
//                                  step (the debris chunks, props and people's
//                                  parts besides the loose pieces): what the
//                                  scene's bodies would cost as boxes
//
// Targets (release, one core): ratio at most 3, fall_worst_ms at most 6,
// rest_ms and asleep_ms at most 0.3. With TS_COLLAPSE_TRACE set, each second of
// the run prints the fragments awake, the moving bodies awake (and of them those still above
// their resting speeds, and the quick resters among those), the last step and
// the debris chunks on standard error; set to 2, it also lists each body still
// above its resting speeds in the last second (speeds, rest time, layer, place); set
// to 3, from the fifth second on it also prints what keeps the heap awake: each
// awake island that holds a fragment or a few chunks (its fragments, chunks and
// other bodies, the fastest loose piece and where it is, the fastest other
// body), and each person with an awake part (alive or not, the parts awake,
// the fastest part, the parts fallen below the terrain grid); set to 4, from the
// fifth second on it counts the awake bodies not yet ready to sleep by kind, and
// lists each such dead body part, and up to 40 other such bodies, with what it touches; set to 5, each second
// it gives the heap's awake bodies by kind and how far the fragments moved; set
// to 6, from the fourth second on, every step, each body of the heap that woke
// (or came in awake) with what it touches.
// TS_COLLAPSE_SEED sets the random draws' seed (the fracture's seeds among
// them), to try the same scenes falling another way. A fall is chaotic: a
// change anywhere in the step moves where every piece ends up, and whether a
// heap sleeps by 8 s changes from one seed to the next, so judge a change on a
// few seeds. Run alone (--benchmark_filter=LeftAlone), the left-alone house
// falls as the house case does until the living leave; run after the house
// case in one program, it falls another way from the start (something the
// first world leaves behind process-wide).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/FrameProfiler.h"
#include "world/PhysicsInternal.h"
#include "world/World.h"

namespace {

constexpr int kRunFrames = 600;  // 10 s of game time
// The run goes on to 14 s for the wakes alone, while a chunk is still stuck or
// the heap awake: a chunk that stuck in the first second lets go by 13 s.
constexpr int kWakeRunFrames = 840;
// A chunk that let go of a wall this many frames ago or less may be what wakes the heap.
constexpr int kLetGoWindow = 120;
constexpr int kStepAt10Frames = 30;  // the step at 10 s: the mean of the run's last half second

struct Scene {
    Renderer renderer;  // no GL: nothing is uploaded
    World world;
    explicit Scene(int mapKind) {
        world.scenario.mapKind = mapKind;
        world.selfTest.fixedStep = true;
        world.selfTest.playerInvulnerable = true;
        world.init(renderer);
        const char* seed = std::getenv("TS_COLLAPSE_SEED");
        rng() = seed != nullptr ? std::strtoull(seed, nullptr, 0) : 0x57A7u;
        resetFxRng();
    }
    ~Scene() { world.shutdown(); }
};

// Pairs of bodies in touch (a pair may hold several manifolds).
int contactPairs(const Physics& physics) {
    btCollisionDispatcher& dispatcher = physics.impl()->dispatcher;
    std::vector<std::pair<const void*, const void*>> pairs;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() > 0) pairs.emplace_back(manifold->getBody0(), manifold->getBody1());
    }
    std::sort(pairs.begin(), pairs.end());
    return int(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
}

struct Fragment {
    uint32_t body;
    glm::vec3 halfExtents;
};

std::vector<Fragment> fragmentsOf(const World& world) {
    std::vector<Fragment> out;
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object || object->destroyed || !object->loosePiece) continue;
        const VoxelModel& m = object->model;
        out.push_back({object->body, glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * (0.5f * m.voxelSize)});
    }
    return out;
}

// The body a manifold pairs with `body`; null when `body` is not in it.
const btCollisionObject* otherBody(const btPersistentManifold& manifold, const btCollisionObject& body) {
    if (manifold.getBody0() == &body) return manifold.getBody1();
    return manifold.getBody1() == &body ? manifold.getBody0() : nullptr;
}

// What keeps the heap awake (TS_COLLAPSE_TRACE=3): the awake islands, and the
// people whose parts lie in them.
void traceAwakeIslands(const World& world, int second) {
    struct Island {
        int fragments = 0, chunks = 0, others = 0;
        float pieceSpeed = 0.0f, pieceSpin = 0.0f, otherSpeed = 0.0f;
        btVector3 fastestPiece{0, 0, 0};
    };
    const Physics::Impl& impl = *world.physics.impl();
    std::map<int, Island> islands;
    const btAlignedObjectArray<btRigidBody*>& moving = impl.world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        const btRigidBody& body = *moving[i];
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        const BodySlot& slot = impl.slots[size_t(body.getUserIndex())];
        const BodyTag* tag = tagOfKind(slot.userData, BodyKind::VoxelObject);
        const bool fragment = tag != nullptr && static_cast<const VoxelObject*>(tag->owner)->loosePiece;
        const float v = body.getLinearVelocity().length();
        Island& island = islands[body.getIslandTag()];
        if (slot.timeBeforeSleep > 0.0f) {
            ++(fragment ? island.fragments : island.chunks);
            if (v > island.pieceSpeed) {
                island.pieceSpeed = v;
                island.fastestPiece = body.getCenterOfMassPosition();
            }
            island.pieceSpin = std::max(island.pieceSpin, float(body.getAngularVelocity().length()));
        } else {
            ++island.others;
            island.otherSpeed = std::max(island.otherSpeed, v);
        }
    }
    for (const auto& [id, island] : islands) {
        if (island.fragments == 0 && island.chunks <= 3) continue;
        std::fprintf(stderr,
                     "t=%d island %d: fragments %d chunks %d others %d, fastest piece %.3f m/s %.2f rad/s at "
                     "(%.1f %.1f %.1f), fastest other %.3f m/s\n",
                     second, id, island.fragments, island.chunks, island.others, island.pieceSpeed, island.pieceSpin,
                     island.fastestPiece.x(), island.fastestPiece.y(), island.fastestPiece.z(), island.otherSpeed);
    }
    for (const PersonPtr& person : world.people.list) {
        if (!person || person->removed) continue;
        int awake = 0, fallenOut = 0;
        float fastest = 0.0f;
        glm::vec3 at(0.0f);
        for (const VoxelObject* part : person->parts) {
            if (part == nullptr || part->destroyed || !world.physics.isValid(part->body)) continue;
            at = world.physics.bodyPosition(part->body);
            awake += world.physics.isActive(part->body) ? 1 : 0;
            fallenOut += at.y < world.terrain.origin.y ? 1 : 0;
            fastest = std::max(fastest, glm::length(world.physics.linearVelocity(part->body)));
        }
        if (awake == 0) continue;
        std::fprintf(stderr, "t=%d person near (%.1f %.1f %.1f): alive %d, %d parts awake, fastest %.2f m/s, %d below the grid\n",
                     second, at.x, at.y, at.z, person->isAlive() ? 1 : 0, awake, fastest, fallenOut);
    }
}

// What stops the heap's island from sleeping (TS_COLLAPSE_TRACE=4): every
// awake body not ready to sleep, by kind, with its speed and mass; for body
// parts also what they touch (kind and mass of each body in contact).
const char* bodyKindName(const World& world, const btCollisionObject* object, float& mass) {
    const Physics::Impl& impl = *world.physics.impl();
    const BodySlot& slot = impl.slots[size_t(object->getUserIndex())];
    mass = slot.mass;
    // A person's part is named as one whatever moves it: an upright person's
    // parts are kinematic, and a kinematic body of no mass carries the static
    // flag too.
    if (const BodyTag* tag = tagOfKind(slot.userData, BodyKind::VoxelObject)) {
        const auto* o = static_cast<const VoxelObject*>(tag->owner);
        if (o->ownerPerson != nullptr && o->bodyPart >= 0 && object->isKinematicObject()) {
            if (!o->ownerPerson->isAlive()) return "kinematic dead part";
            return o->ownerPerson->posture == PostureGettingUp ? "kinematic live part, getting up" : "kinematic live part";
        }
    }
    if (object->isKinematicObject()) return "kinematic";
    if (object->isStaticObject()) return "static";
    if (const BodyTag* tag = tagOfKind(slot.userData, BodyKind::VoxelObject)) {
        const auto* o = static_cast<const VoxelObject*>(tag->owner);
        if (o->ownerPerson != nullptr && o->bodyPart >= 0) return o->ownerPerson->isAlive() ? "live part" : "dead part";
        if (o->loosePiece) return "fragment";
        return slot.timeBeforeSleep > 0.0f ? "piece" : "object";
    }
    if (tagOfKind(slot.userData, BodyKind::DebrisChunk)) return "chunk";
    return slot.timeBeforeSleep > 0.0f ? "quick other" : "other";
}

// Calls `touched(manifold, other, kind, mass)` for each body in touch with `body`.
template <class Touched>
void forEachTouching(const World& world, const btCollisionObject& body, Touched touched) {
    btCollisionDispatcher& dispatcher = world.physics.impl()->dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0) continue;
        const btCollisionObject* other = otherBody(*manifold, body);
        if (other == nullptr) continue;
        float mass = 0.0f;
        const char* kind = bodyKindName(world, other, mass);
        touched(*manifold, *other, kind, mass);
    }
}

void traceSleepBlockers(const World& world, int second) {
    const Physics::Impl& impl = *world.physics.impl();
    btCollisionDispatcher& dispatcher = world.physics.impl()->dispatcher;
    const btAlignedObjectArray<btRigidBody*>& moving = impl.world->getNonStaticRigidBodies();
    std::map<std::string, int> counts;
    constexpr int kListedBlockers = 40;  // other bodies listed, besides every dead part
    int listed = 0;
    for (int i = 0; i < moving.size(); ++i) {
        const btRigidBody& body = *moving[i];
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        if (body.getActivationState() == WANTS_DEACTIVATION) continue;
        const BodySlot& own = impl.slots[size_t(body.getUserIndex())];
        if (own.timeBeforeSleep > 0.0f && own.settledTime >= kSettleTime) continue;  // settled: at rest for its island
        float mass = 0.0f;
        const char* kind = bodyKindName(world, &body, mass);
        counts[kind] += 1;
        if (std::string(kind) == "chunk") {
            const float v = body.getLinearVelocity().length(), w = body.getAngularVelocity().length();
            counts[v >= kPieceRestSpeed ? "  chunk fast" : "  chunk slow"] += 1;
            counts[w >= 8.0f ? "  chunk spin>8" : "  chunk spin<8"] += 1;
            bool byPart = false;
            for (int m = 0; m < dispatcher.getNumManifolds() && !byPart; ++m) {
                const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
                if (manifold->getNumContacts() == 0) continue;
                const btCollisionObject* other = otherBody(*manifold, body);
                float otherMass = 0.0f;
                byPart = other != nullptr && std::string(bodyKindName(world, other, otherMass)) == "dead part";
            }
            if (byPart) counts["  chunk on a dead part"] += 1;
        }
        if (std::string(kind) != "dead part" && ++listed > kListedBlockers) continue;
        const btVector3 at = body.getCenterOfMassPosition();
        std::fprintf(stderr,
                     "t=%d blocker %s %.2f kg v %.3f w %.2f rested %.2f s settled %.2f s island %d at (%.1f %.1f %.1f) "
                     "touches:",
                     second, kind, mass, body.getLinearVelocity().length(), body.getAngularVelocity().length(),
                     body.getDeactivationTime(), own.settledTime, body.getIslandTag(), at.x(), at.y(), at.z());
        forEachTouching(world, body, [](const btPersistentManifold& manifold, const btCollisionObject& other,
                                         const char* otherKind, float otherMass) {
            float push = 0.0f;
            for (int c = 0; c < manifold.getNumContacts(); ++c) push += manifold.getContactPoint(c).getAppliedImpulse();
            std::fprintf(stderr, " [%s %.0f kg %s, %.1f N s]", otherKind, otherMass, other.isActive() ? "awake" : "asleep",
                         push);
        });
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "t=%d not ready to sleep:", second);
    for (const auto& [kind, n] : counts) std::fprintf(stderr, " %s %d", kind.c_str(), n);
    std::fprintf(stderr, "\n");
}

// What a body is to the heap: fragments and other loose pieces and debris
// chunks are of it, and so are a dead body's parts and a prop when they lie in
// it (`Corpse`, `Prop`: see awakeBodies); a living person's part or a vehicle is
// not. A body below the bottom of the terrain's grid has left the map and goes soon.
enum class HeapRole { None, Heap, Corpse, Prop, OffMap };
HeapRole heapRole(const World& world, const btRigidBody& body) {
    if (body.isStaticOrKinematicObject()) return HeapRole::None;
    if (body.getWorldTransform().getOrigin().y() < world.terrain.origin.y) return HeapRole::OffMap;
    const Physics::Impl& impl = *world.physics.impl();
    const BodySlot& slot = impl.slots[size_t(body.getUserIndex())];
    if (tagOfKind(slot.userData, BodyKind::DebrisChunk)) return HeapRole::Heap;
    if (const BodyTag* tag = tagOfKind(slot.userData, BodyKind::VoxelObject)) {
        const auto* o = static_cast<const VoxelObject*>(tag->owner);
        if (o->ownerPerson != nullptr) return o->ownerPerson->isAlive() ? HeapRole::None : HeapRole::Corpse;
        if (o->loosePiece || o->crushes) return HeapRole::Heap;
        if (o->vehicleBody || o->hull || o->gunshipBody) return HeapRole::None;
    }
    return HeapRole::Prop;
}

struct AwakeCount {
    int heap = 0, all = 0;  // awake bodies of the heap; every awake moving body on the map
};
// Whether a chunk that let go of a wall has come down on something: it touches
// a moving body, or something holds it from below (a contact whose normal, from
// the other body to the chunk, is within 60 degrees of straight up). The wall it
// hung on touches it from the side as it lets go.
bool landed(const World& world, const btCollisionObject& chunk) {
    bool down = false;
    forEachTouching(world, chunk, [&down, &chunk](const btPersistentManifold& manifold, const btCollisionObject& other,
                                                  const char*, float) {
        if (!other.isStaticOrKinematicObject()) down = true;
        const btScalar towardChunk = manifold.getBody0() == &chunk ? btScalar(1) : btScalar(-1);
        for (int c = 0; c < manifold.getNumContacts() && !down; ++c)
            down = manifold.getContactPoint(c).m_normalWorldOnB.y() * towardChunk >= btScalar(0.5);
    });
    return down;
}

// The dead person a body is a part of; null for any other body.
const Person* corpseOf(const World& world, const btCollisionObject& body) {
    const BodySlot& slot = world.physics.impl()->slots[size_t(body.getUserIndex())];
    const BodyTag* tag = tagOfKind(slot.userData, BodyKind::VoxelObject);
    if (tag == nullptr) return nullptr;
    const Person* person = static_cast<const VoxelObject*>(tag->owner)->ownerPerson;
    return person != nullptr && !person->isAlive() ? person : nullptr;
}

// Whether a dead body lies in the heap: a part of it touches a piece of the
// heap (a loose piece, a chunk), or is in an island with one (`heapIslands`).
// A man killed on a floor the fall spared, whom a living man beside him kicks
// as he shuffles about, is not of the heap.
bool corpseInHeap(const World& world, const Person& person, const std::vector<int>& heapIslands) {
    for (const VoxelObject* part : person.parts) {
        if (part == nullptr || part->destroyed || !world.physics.isValid(part->body)) continue;
        const btCollisionObject& body = *world.physics.impl()->find(part->body)->body;
        if (std::find(heapIslands.begin(), heapIslands.end(), body.getIslandTag()) != heapIslands.end()) return true;
        bool touches = false;
        forEachTouching(world, body, [&world, &touches](const btPersistentManifold&, const btCollisionObject& other,
                                                       const char*, float) {
            const btRigidBody* moving = btRigidBody::upcast(&other);
            touches = touches || (moving != nullptr && heapRole(world, *moving) == HeapRole::Heap);
        });
        if (touches) return true;
    }
    return false;
}

// `falling`: chunks that let go of a wall and have not landed yet. Such a chunk
// is not of the heap: it falls onto it, and wakes it as it lands.
AwakeCount awakeBodies(const World& world, const std::vector<uint32_t>& falling = {}) {
    AwakeCount n;
    const Physics::Impl& impl = *world.physics.impl();
    const btAlignedObjectArray<btRigidBody*>& moving = impl.world->getNonStaticRigidBodies();
    std::vector<int> heapIslands;
    std::vector<const btRigidBody*> props, deadParts;
    std::vector<const btCollisionObject*> inFlight;
    for (const uint32_t id : falling)
        if (const BodySlot* slot = impl.find(id)) inFlight.push_back(slot->body.get());
    for (int i = 0; i < moving.size(); ++i) {
        if (!moving[i]->isActive() || moving[i]->isStaticOrKinematicObject()) continue;
        const HeapRole role = heapRole(world, *moving[i]);
        if (role == HeapRole::OffMap) continue;
        if (std::find(inFlight.begin(), inFlight.end(), moving[i]) != inFlight.end()) continue;
        ++n.all;
        if (role == HeapRole::Heap) {
            ++n.heap;
            heapIslands.push_back(moving[i]->getIslandTag());
        }
        if (role == HeapRole::Prop) props.push_back(moving[i]);
        if (role == HeapRole::Corpse) deadParts.push_back(moving[i]);
    }
    // Dead bodies lying in the heap, and props in an island with a piece of it
    // or with such a dead body.
    std::map<const Person*, bool> inHeap;
    for (const btRigidBody* part : deadParts) {
        const Person* person = corpseOf(world, *part);
        auto known = inHeap.find(person);
        if (known == inHeap.end()) known = inHeap.emplace(person, corpseInHeap(world, *person, heapIslands)).first;
        if (!known->second) continue;
        ++n.heap;
        heapIslands.push_back(part->getIslandTag());
    }
    for (const btRigidBody* prop : props)
        n.heap += std::find(heapIslands.begin(), heapIslands.end(), prop->getIslandTag()) != heapIslands.end() ? 1 : 0;
    return n;
}

// TS_COLLAPSE_TRACE=5: each second, the heap's awake bodies by kind and how far
// the fragments moved over the second (the median, the ninetieth percentile and
// the most, in centimetres): a heap that creeps shows here long after its fall.
void traceHeapSeconds(const World& world, int second, std::map<uint32_t, glm::vec3>& lastPlace) {
    std::vector<float> moved;
    for (const Fragment& fragment : fragmentsOf(world)) {
        const glm::vec3 at = world.physics.bodyPosition(fragment.body);
        const auto last = lastPlace.find(fragment.body);
        if (last != lastPlace.end()) moved.push_back(100.0f * glm::length(at - last->second));
        lastPlace[fragment.body] = at;
    }
    std::sort(moved.begin(), moved.end());
    const auto share = [&moved](float q) { return moved.empty() ? 0.0f : moved[size_t(q * float(moved.size() - 1))]; };
    std::map<std::string, int> awake;
    const btAlignedObjectArray<btRigidBody*>& moving = world.physics.impl()->world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        if (!moving[i]->isActive() || heapRole(world, *moving[i]) == HeapRole::OffMap ||
            heapRole(world, *moving[i]) == HeapRole::None)
            continue;
        float mass = 0.0f;
        awake[bodyKindName(world, moving[i], mass)] += 1;
    }
    std::fprintf(stderr, "t=%d fragments moved %.2f / %.2f / %.2f cm; heap awake:", second, share(0.5f), share(0.9f),
                 share(1.0f));
    for (const auto& [kind, n] : awake) std::fprintf(stderr, " %s %d", kind.c_str(), n);
    std::fprintf(stderr, "\n");
}

// TS_COLLAPSE_TRACE=6: from the fifth second on, every step, each body of the
// heap that was asleep the step before and is awake now, with its speeds and
// what it touches: what wakes a heap that had slept.
void traceWakes(const World& world, int frame, std::map<const btRigidBody*, bool>& wasActive) {
    const Physics::Impl& impl = *world.physics.impl();
    const btAlignedObjectArray<btRigidBody*>& moving = impl.world->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        const btRigidBody& body = *moving[i];
        const HeapRole role = heapRole(world, body);
        if (role == HeapRole::None || role == HeapRole::OffMap) continue;
        const bool active = body.isActive();
        const auto last = wasActive.find(&body);
        const bool woke = last != wasActive.end() && !last->second && active;
        const bool fresh = last == wasActive.end() && active;
        wasActive[&body] = active;
        if (!woke && !(fresh && frame > 300)) continue;
        float mass = 0.0f;
        const char* kind = bodyKindName(world, &body, mass);
        const btVector3 at = body.getCenterOfMassPosition();
        std::fprintf(stderr, "f=%d debris %zu %s %s %.2f kg v %.3f w %.2f at (%.2f %.2f %.2f) touches:", frame,
                     world.particles.debris.size(), woke ? "woke" : "new", kind, mass,
                     body.getLinearVelocity().length(), body.getAngularVelocity().length(), at.x(), at.y(), at.z());
        forEachTouching(world, body, [](const btPersistentManifold&, const btCollisionObject& other,
                                         const char* otherKind, float otherMass) {
            const btRigidBody* moving = btRigidBody::upcast(&other);
            std::fprintf(stderr, " [%s %.2f kg %s v %.3f]", otherKind, otherMass, other.isActive() ? "awake" : "asleep",
                         moving != nullptr ? float(moving->getLinearVelocity().length()) : 0.0f);
        });
        std::fprintf(stderr, "\n");
    }
}

// A heap that had slept woken again, and what woke it: the first body of the
// heap awake at that step.
struct Wake {
    int frame = 0;
    std::string cause;
    int asleepAgainAt = -1;  // the frame it slept again; -1: not by the run's end
    int letGos = 0;          // chunks that let go of a wall and landed while it was awake, the waking one among them
    int lastLetGoAt = -1;    // the frame the last of them landed
};

struct RunFigures {
    double fallMean = 0, fallWorst = 0, restMs = 0, stepAt10 = 0;
    double asleepMs = -1.0;
    int asleepFrames = 0;  // steps to 10 s that began with the heap asleep
    int fallFrames = 0, bodies = 0, fragments = 0, pairs = 0;
    double fragmentBoxes = 0;  // the mean boxes of a fragment's collision shape, at the busiest step
    int awakeAt5 = 0, awakeAt10 = 0, heapAwakeAt5 = 0, heapAwakeAt10 = 0;
    int firstSettledAt = -1;
    int lastLetGoAt = -1;
    bool settled = false;
    std::vector<Wake> wakes;  // after the first sleep, to kWakeRunFrames
    bool asleepAtEnd = false;
    int runFrames = 0;  // frames the longer run went
    std::vector<glm::vec3> sizes;  // the fragments at the busiest step
    std::vector<glm::vec3> allSizes;  // every moving body at the busiest step
};

// What woke a heap that had slept: a chunk that has just let go of a wall (its
// body among `letGo`), else the kind of the heaviest awake body of the heap.
std::string wakeCause(const World& world, const std::vector<uint32_t>& letGo) {
    for (const uint32_t id : letGo)
        if (world.physics.isValid(id) && world.physics.isActive(id)) return "a stuck chunk let go";
    const btAlignedObjectArray<btRigidBody*>& moving = world.physics.impl()->world->getNonStaticRigidBodies();
    const char* kind = "a prop";
    float heaviest = -1.0f;
    for (int i = 0; i < moving.size(); ++i) {
        const HeapRole role = heapRole(world, *moving[i]);
        if (!moving[i]->isActive() || (role != HeapRole::Heap && role != HeapRole::Corpse)) continue;
        float mass = 0.0f;
        const char* k = bodyKindName(world, moving[i], mass);
        if (mass > heaviest) {
            heaviest = mass;
            kind = k;
        }
    }
    return std::string("a ") + kind + " moved";
}

// Runs the World `kRunFrames` frames after the cut and sorts its physics steps
// into the fall and the rest; then on to `kWakeRunFrames` for the wakes of a
// heap that had slept, while a chunk is still stuck or the heap awake. From frame `livingLeaveAt` on (when not negative)
// no living person but the player stays on the map: the heap left to itself.
RunFigures runAfterCut(World& world, int livingLeaveAt = -1) {
    RunFigures f;
    std::vector<double> steps;
    std::map<uint32_t, glm::vec3> lastPlace;
    std::map<const btRigidBody*, bool> wasActive;
    std::vector<uint32_t> stuck, stuckBefore;  // chunks stuck to a wall, by body
    std::vector<uint32_t> letGo;               // chunks that let go of a wall in the last second
    std::vector<int> letGoAt;                  // the frame each of them let go
    std::vector<uint32_t> falling;             // chunks that let go and have not landed yet
    int settledAt = -1, settledAt10 = -1, busiest = -1;
    double asleepTotal = 0.0;
    for (int frame = 0; frame < kWakeRunFrames; ++frame) {
        if (frame >= kRunFrames && stuckBefore.empty() && settledAt >= 0) break;
        const bool asleepBefore = settledAt >= 0;
        if (frame == livingLeaveAt) {
            for (const PersonPtr& person : world.people.list)
                if (person && !person->removed && person->isAlive()) world.removePerson(*person);
            world.purgeRemovedPeople();
        }
        const double before = profileTotals[kProfilePhysics];
        world.update(kStep, PlayerInput{});
        steps.push_back(profileTotals[kProfilePhysics] - before);
        if (asleepBefore && frame < kRunFrames) {
            asleepTotal += steps.back();
            ++f.asleepFrames;
        }
        stuck.clear();
        for (const std::unique_ptr<DebrisChunk>& chunk : world.particles.debris)
            if (chunk->stuckTimer >= 0.0f) stuck.push_back(chunk->bodyId);
        for (const uint32_t id : stuckBefore) {
            if (std::find(stuck.begin(), stuck.end(), id) != stuck.end() || !world.physics.isValid(id)) continue;
            if (frame < kRunFrames) f.lastLetGoAt = frame;
            letGo.push_back(id);
            letGoAt.push_back(frame);
            falling.push_back(id);
        }
        while (!letGoAt.empty() && letGoAt.front() < frame - kLetGoWindow) {
            letGo.erase(letGo.begin());
            letGoAt.erase(letGoAt.begin());
        }
        std::swap(stuck, stuckBefore);
        int landings = 0;
        std::erase_if(falling, [&world, &landings](uint32_t id) {
            const BodySlot* slot = world.physics.impl()->find(id);
            if (slot == nullptr) return true;
            if (!landed(world, *slot->body)) return false;
            ++landings;
            return true;
        });
        if (landings > 0 && !f.wakes.empty() && f.wakes.back().asleepAgainAt < 0 && settledAt < 0) {
            f.wakes.back().letGos += landings;
            f.wakes.back().lastLetGoAt = frame;
        }
        const std::vector<Fragment> fragments = fragmentsOf(world);
        const AwakeCount awake = awakeBodies(world, falling);
        if (awake.heap > 0 || fragments.empty()) {
            if (settledAt >= 0 && f.firstSettledAt >= 0) {
                Wake wake{frame, wakeCause(world, letGo)};
                wake.letGos = landings;
                wake.lastLetGoAt = landings > 0 ? frame : -1;
                f.wakes.push_back(wake);
            }
            settledAt = -1;
        } else if (settledAt < 0) {
            settledAt = frame;
            if (f.firstSettledAt < 0) f.firstSettledAt = frame;
            if (!f.wakes.empty()) f.wakes.back().asleepAgainAt = frame;
        }
        if (frame == kRunFrames - 1) {
            settledAt10 = settledAt;
            f.settled = settledAt >= 0;
            f.fallFrames = f.settled ? std::max(settledAt, 1) : kRunFrames;
        }
        f.asleepAtEnd = settledAt >= 0;
        f.runFrames = frame + 1;
        if (frame == kRunFrames / 2 - 1) {
            f.awakeAt5 = awake.all;
            f.heapAwakeAt5 = awake.heap;
        }
        if (frame == kRunFrames - 1) {
            f.awakeAt10 = awake.all;
            f.heapAwakeAt10 = awake.heap;
        }
        if (std::getenv("TS_COLLAPSE_TRACE") && frame % 60 == 59) {
            int activeFragments = 0, active = 0;
            for (const Fragment& fr : fragments) activeFragments += world.physics.isActive(fr.body) ? 1 : 0;
            btAlignedObjectArray<btRigidBody*>& moving = world.physics.impl()->world->getNonStaticRigidBodies();
            int dyn = 0, moving_ = 0, quick = 0;
            for (int i = 0; i < moving.size(); ++i) {
                if (moving[i]->getActivationState() == ACTIVE_TAG) {
                    ++moving_;
                    const BodySlot& slot = world.physics.impl()->slots[size_t(moving[i]->getUserIndex())];
                    if (slot.timeBeforeSleep > 0.0f) ++quick;
                    if (std::getenv("TS_COLLAPSE_TRACE")[0] == '2' && frame / 60 == 9)
                        std::fprintf(stderr, "  moving v %.3f w %.3f t %.2f layer %d dt %.3f at %.1f %.1f %.1f\n",
                                     moving[i]->getLinearVelocity().length(), moving[i]->getAngularVelocity().length(),
                                     slot.timeBeforeSleep, int(slot.layer), moving[i]->getDeactivationTime(),
                                     moving[i]->getWorldTransform().getOrigin().x(),
                                     moving[i]->getWorldTransform().getOrigin().y(),
                                     moving[i]->getWorldTransform().getOrigin().z());
                }
                if (moving[i]->isActive()) ++active;
                if (!moving[i]->isStaticOrKinematicObject()) ++dyn;
            }
            std::fprintf(stderr, "t=%d frag %d/%zu active %d/%d (dyn %d, moving %d, quick %d) step %.2f ms debris %zu\n",
                         frame / 60, activeFragments, fragments.size(), active, moving.size(), dyn, moving_, quick,
                         steps.back(), world.particles.debris.size());
        }
        if (const char* trace = std::getenv("TS_COLLAPSE_TRACE"); trace && trace[0] == '3' && frame % 60 == 59 && frame >= 300)
            traceAwakeIslands(world, frame / 60);
        if (const char* trace = std::getenv("TS_COLLAPSE_TRACE"); trace && trace[0] == '4' && frame % 60 == 59 && frame >= 300)
            traceSleepBlockers(world, frame / 60);
        if (const char* trace = std::getenv("TS_COLLAPSE_TRACE"); trace && trace[0] == '6' && frame >= 240)
            traceWakes(world, frame, wasActive);
        if (const char* trace = std::getenv("TS_COLLAPSE_TRACE"); trace && trace[0] == '5' && frame % 60 == 59)
            traceHeapSeconds(world, frame / 60, lastPlace);
        if (frame >= kRunFrames) continue;  // past 10 s only the wakes count
        const int pairs = contactPairs(world.physics);
        if (pairs > f.pairs || busiest < 0) {
            busiest = frame;
            f.pairs = pairs;
            f.bodies = world.physics.bodyCount();
            f.fragments = int(fragments.size());
            f.sizes.clear();
            int boxes = 0;
            for (const Fragment& fragment : fragments) {
                f.sizes.push_back(fragment.halfExtents);
                if (const BodySlot* slot = world.physics.impl()->find(fragment.body)) boxes += int(slot->shape->boxes.size());
            }
            f.fragmentBoxes = fragments.empty() ? 0.0 : double(boxes) / double(fragments.size());
            f.allSizes.clear();
            const btAlignedObjectArray<btRigidBody*>& bodies = world.physics.impl()->world->getNonStaticRigidBodies();
            for (int i = 0; i < bodies.size(); ++i) {
                if (bodies[i]->isStaticOrKinematicObject()) continue;
                btVector3 lo, hi;
                bodies[i]->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
                const btVector3 half = (hi - lo) * btScalar(0.5);
                f.allSizes.emplace_back(std::max(float(half.x()), 0.02f), std::max(float(half.y()), 0.02f),
                                        std::max(float(half.z()), 0.02f));
            }
        }
    }
    const int restFrom = f.settled ? settledAt10 : kRunFrames - 60;
    for (int i = 0; i < f.fallFrames; ++i) {
        f.fallMean += steps[size_t(i)];
        f.fallWorst = std::max(f.fallWorst, steps[size_t(i)]);
    }
    f.fallMean /= double(f.fallFrames);
    for (int i = restFrom; i < kRunFrames; ++i) f.restMs += steps[size_t(i)];
    f.restMs /= double(std::max(kRunFrames - restFrom, 1));
    if (f.asleepFrames > 0) f.asleepMs = asleepTotal / double(f.asleepFrames);
    for (int i = kRunFrames - kStepAt10Frames; i < kRunFrames; ++i) f.stepAt10 += steps[size_t(i)];
    f.stepAt10 /= double(kStepAt10Frames);
    return f;
}

// The baseline: one box of each size on a plane, stepped `frames` times.
void runBaseline(const std::vector<glm::vec3>& sizes, int frames, double& mean, double& worst) {
    Physics physics;
    physics.init();
    BodySpec ground;
    ground.motionType = Motion::Static;
    ground.layer = Layers::NON_MOVING;
    ground.halfExtents = glm::vec3(100.0f, 0.5f, 100.0f);
    ground.position = glm::vec3(0.0f, -0.5f, 0.0f);
    physics.createBody(ground);
    const int side = std::max(1, int(std::ceil(std::sqrt(double(sizes.size())))));
    for (size_t i = 0; i < sizes.size(); ++i) {
        BodySpec box;
        box.halfExtents = sizes[i];
        box.position = glm::vec3(2.5f * float(int(i) % side), 1.0f + sizes[i].y + 0.5f * float(i % 3),
                                 2.5f * float(int(i) / side));
        box.friction = 0.8f;
        const BodyId id = physics.createBody(box);
        physics.setSleepingThresholds(id, 0.3f, 0.3f);
    }
    mean = worst = 0.0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        physics.step(kStep);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        mean += ms;
        worst = std::max(worst, ms);
    }
    mean /= double(std::max(frames, 1));
    physics.shutdown();
}

void report(benchmark::State& state, const char* name, const RunFigures& f) {
    double baseMean = 0, baseWorst = 0;
    runBaseline(f.sizes, f.fallFrames, baseMean, baseWorst);
    double allMean = 0, allWorst = 0;
    runBaseline(f.allSizes, f.fallFrames, allMean, allWorst);
    state.counters["base_all_mean_ms"] = allMean;
    state.counters["ratio_all"] = allMean > 0 ? f.fallMean / allMean : 0.0;
    state.counters["fall_mean_ms"] = f.fallMean;
    state.counters["fall_worst_ms"] = f.fallWorst;
    state.counters["fall_s"] = double(f.fallFrames) * kStep;
    state.counters["rest_ms"] = f.restMs;
    state.counters["asleep_ms"] = f.asleepMs;
    state.counters["asleep_s"] = double(f.asleepFrames) * kStep;
    state.counters["step_10s_ms"] = f.stepAt10;
    state.counters["settled"] = f.settled ? 1 : 0;
    state.counters["sleep_s"] = f.settled ? double(f.fallFrames) * kStep : -1.0;
    state.counters["first_sleep_s"] = f.firstSettledAt >= 0 ? double(std::max(f.firstSettledAt, 1)) * kStep : -1.0;
    state.counters["awake_5s"] = f.awakeAt5;
    state.counters["awake_10s"] = f.awakeAt10;
    state.counters["heap_awake_5s"] = f.heapAwakeAt5;
    state.counters["heap_awake_10s"] = f.heapAwakeAt10;
    state.counters["last_let_go_s"] = f.lastLetGoAt >= 0 ? double(f.lastLetGoAt + 1) * kStep : -1.0;
    // The wakes of a heap that had slept, each on standard error with its cause,
    // the chunks that let go of a wall and landed while it was awake and how long
    // after the last of them landed (or the wake) it slept again (to the end of the longer run when it
    // did not): how soon what a falling chunk woke settles.
    int byLetGo = 0;
    double longest = 0.0, longestAfterLast = 0.0;
    for (const Wake& wake : f.wakes) {
        const int until = wake.asleepAgainAt >= 0 ? wake.asleepAgainAt : f.runFrames;
        const int from = std::max(wake.frame, wake.lastLetGoAt);
        longest = std::max(longest, double(until - wake.frame) * kStep);
        longestAfterLast = std::max(longestAfterLast, double(until - from) * kStep);
        byLetGo += wake.cause == "a stuck chunk let go" ? 1 : 0;
        std::fprintf(stderr, "%s: the heap woke at %.2f s (%s), %d chunks that let go landed while it was awake, %s %.2f s",
                     name, double(wake.frame + 1) * kStep, wake.cause.c_str(), wake.letGos,
                     wake.asleepAgainAt >= 0 ? "asleep again at" : "still awake at", double(until + 1) * kStep);
        std::fprintf(stderr, " (%.2f s after the wake, %.2f s after the last landing or the wake)\n",
                     double(until - wake.frame) * kStep, double(until - from) * kStep);
    }
    state.counters["wakes"] = double(f.wakes.size());
    state.counters["wakes_let_go"] = byLetGo;
    state.counters["resleep_worst_s"] = longest;
    state.counters["resleep_after_last_s"] = longestAfterLast;
    state.counters["asleep_at_end"] = f.asleepAtEnd ? 1 : 0;
    state.counters["run_s"] = double(f.runFrames) * kStep;
    state.counters["bodies"] = f.bodies;
    state.counters["fragments"] = f.fragments;
    state.counters["fragment_boxes"] = f.fragmentBoxes;
    state.counters["pairs"] = f.pairs;
    state.counters["base_mean_ms"] = baseMean;
    state.counters["base_worst_ms"] = baseWorst;
    state.counters["ratio"] = baseMean > 0 ? f.fallMean / baseMean : 0.0;
}

void collapseHouse(benchmark::State& state, const char* name, int livingLeaveAt) {
    for (auto _ : state) {
        Scene scene(5);
        World& world = scene.world;
        for (int i = 0; i < 60; ++i) world.update(kStep, PlayerInput{});
        world.explode({4.0f, 1.3f, -22.0f}, 1.3f, true, 1.0f);
        const RunFigures f = runAfterCut(world, livingLeaveAt);
        report(state, name, f);
        state.SetIterationTime(f.fallMean / 1000.0);
    }
}

// The yard as it plays: the people the fall spared walk about, and may walk
// onto the heap and shove it.
void BM_CollapseHouse(benchmark::State& state) { collapseHouse(state, "CollapseHouse", -1); }
BENCHMARK(BM_CollapseHouse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same heap left to itself: 2 s after the cut, once the floors are down,
// the living leave the map (the dead stay in the heap).
void BM_CollapseHouseLeftAlone(benchmark::State& state) { collapseHouse(state, "CollapseHouseLeftAlone", 120); }
BENCHMARK(BM_CollapseHouseLeftAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void brickBlock(Terrain& t, const glm::vec3& lo, const glm::vec3& hi) {
    const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
    for (int y = a.y; y <= b.y; ++y)
        for (int z = a.z; z <= b.z; ++z)
            for (int x = a.x; x <= b.x; ++x)
                if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
}

// The full blast's scene of the blast benchmarks.
void BM_CollapseBlastWall(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene(2);
        World& world = scene.world;
        world.resetLevel();
        for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
        const glm::vec3 feet = world.playerPosition();
        brickBlock(world.terrain, feet + glm::vec3(-3.0f, 0.05f, -3.5f), feet + glm::vec3(3.0f, 3.0f, -3.0f));
        world.terrain.rebuildAllChunks(world.physics, 1);
        const glm::vec3 point = feet + glm::vec3(0.0f, 0.5f, -2.0f);
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831f * float(i) / 8.0f;
            world.spawnPerson(false, point + glm::vec3(2.0f + 2.5f * std::cos(a), -0.48f, 2.0f * std::abs(std::sin(a))),
                              false, 0, -1);
        }
        for (int i = 0; i < 40; ++i) {
            VoxelObjectPtr crate = makeVoxelObject();
            crate->model.voxelSize = 0.1f;
            crate->model.init(4, 4, 4);
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    for (int z = 0; z < 4; ++z) crate->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.35f, 0.2f));
            BodySpec spec;
            spec.position = point + glm::vec3(-5.0f + 0.5f * float(i % 20), -0.3f, 1.0f + 1.5f * float(i / 20));
            world.addObject(std::move(crate), spec);
        }
        for (int i = 0; i < 5; ++i) world.tick(kStep, PlayerInput{});
        world.explode(point, 1.0f, true, 1.0f);
        const RunFigures f = runAfterCut(world);
        report(state, "CollapseBlastWall", f);
        state.SetIterationTime(f.fallMean / 1000.0);
    }
}
BENCHMARK(BM_CollapseBlastWall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
