// Blasts and the railgun, each from a fresh scene of the flat test map with a
// brick wall (6 m wide, 3 m high, 0.5 m thick) 3 m ahead of the player:
//
//   BM_FullBlastBesideWall    one grenade-size `explode` (radius 1, strength 1,
//                             full) 1 m before the wall, with eight standing
//                             people within 5 m and 40 loose crates around;
//                             fragments and object carving included, the chunk
//                             remeshes it queues not.
//   BM_PureBlastBesideWall    the same scene and point, a pure blast.
//   BM_RailgunThroughWall     one railgun ray through a 3 m brick wall.
//
// Targets: the full blast at most 8 ms on one core; the pure blast at most 1 ms.
//
// Where the pure blast's floor lies: the blast benchmarks count what the blast
// rules ask for (bodies made, left and re-entered, shapes changed, pairs,
// particles, game draws), and two baselines give the physics library's own
// price for exactly those bodies, with none of the game around them:
//
//   BM_PureBlastBodiesLibraryOnly        a plain library world holding what the
//                                        blast scene's world holds, then the
//                                        blast's changes replayed in the order
//                                        they came: bodies that leave, shapes
//                                        swapped, bodies made and bodies that
//                                        leave and re-enter with their new
//                                        motion; each entry the library's own
//                                        tree insert and first pair search.
//   BM_PureBlastBodiesAndShapesLibraryOnly  the same, with the library shapes and
//                                        bodies of the new ones built inside the
//                                        timed part.
//
// The plain world has the library's own broadphase, pair cache and world, none
// of the wrapper's: no ragdoll pair filter (layers only), and a body leaves by
// the library's searches. A body whose bounds the game widened after it entered
// (an update of its bounds adds the contact margin) has them widened alike. Each
// run starts the game's generator where a fresh process does, and the
// baselines replay the very blasts the pure blast benchmark times, one per
// iteration; their counters are per blast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/PhysicsInternal.h"
#include "world/World.h"

namespace {

void brickBlock(Terrain& t, const glm::vec3& lo, const glm::vec3& hi) {
    const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
    for (int y = a.y; y <= b.y; ++y)
        for (int z = a.z; z <= b.z; ++z)
            for (int x = a.x; x <= b.x; ++x)
                if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
}

// The scene of one measurement: the wall, and for the blasts the people and crates.
glm::vec3 buildScene(World& world, float wallDepth, bool crowd) {
    world.resetLevel();
    for (int i = 0; i < 30; ++i) world.tick(kStep, PlayerInput{});
    const glm::vec3 feet = world.playerPosition();
    brickBlock(world.terrain, feet + glm::vec3(-3.0f, 0.05f, -3.0f - wallDepth), feet + glm::vec3(3.0f, 3.0f, -3.0f));
    world.terrain.rebuildAllChunks(world.physics, 1);
    const glm::vec3 point = feet + glm::vec3(0.0f, 0.5f, -2.0f);
    if (!crowd) return point;
    for (int i = 0; i < 8; ++i) {
        const float a = 6.2831f * float(i) / 8.0f;
        world.spawnPerson(false, point + glm::vec3(2.0f + 2.5f * std::cos(a), -0.48f, 2.0f * std::abs(std::sin(a))), false, 0, -1);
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
    return point;
}

// ---------------------------------------------------------------------------
// What a blast asks of the physics library
// ---------------------------------------------------------------------------

// A copy of a library shape: boxes and compounds of boxes rebuilt through the
// library's own calls (children of one shape stay shared, as the game shares
// its boxes of one size); any other shape is used as it is.
btCollisionShape* copyShape(const btCollisionShape* shape, std::vector<std::unique_ptr<btCollisionShape>>& owned,
                            std::unordered_map<const btCollisionShape*, btCollisionShape*>& copies) {
    const auto found = copies.find(shape);
    if (found != copies.end()) return found->second;
    btCollisionShape* copy = const_cast<btCollisionShape*>(shape);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto* box = static_cast<const btBoxShape*>(shape);
        auto* made = new btBoxShape(box->getHalfExtentsWithMargin());
        made->setMargin(box->getMargin());
        owned.emplace_back(made);
        copy = made;
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        auto* made = new btCompoundShape(compound->getDynamicAabbTree() != nullptr, compound->getNumChildShapes());
        owned.emplace_back(made);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            made->addChildShape(compound->getChildTransform(i), copyShape(compound->getChildShape(i), owned, copies));
        copy = made;
    }
    copies[shape] = copy;
    return copy;
}

// One body of the game's physics world as the library holds it.
struct BodyRecord {
    BodyId id = kInvalidBodyId;
    int entry = 0;  // the broadphase's number for its latest entry into the world
    btCollisionShape* shape = nullptr;
    btTransform transform = btTransform::getIdentity();
    int group = 0, mask = 0, flags = 0;
    float mass = 0.0f;
    btVector3 inertia{0, 0, 0};
    float friction = 0.0f, restitution = 0.0f;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // its bounds in the broadphase
};

struct WorldRecord {
    std::vector<BodyRecord> bodies;  // in the world's own order
    int lastEntry = 0;               // the broadphase's count of entries so far
    // The game's shapes, held so that the record outlives them (the blast swaps
    // the shapes of the objects it carves, a new scene frees all).
    std::vector<ShapeRef> shapes;
};

WorldRecord recordWorld(const Physics& physics) {
    const Physics::Impl& impl = *physics.impl();
    WorldRecord record;
    record.lastEntry = impl.broadphase.m_gid;
    const btCollisionObjectArray& objects = impl.world->getCollisionObjectArray();
    record.bodies.reserve(size_t(objects.size()));
    for (int i = 0; i < objects.size(); ++i) {
        const btRigidBody* body = btRigidBody::upcast(objects[i]);
        const btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
        if (body == nullptr || proxy == nullptr) continue;
        BodyRecord b;
        b.id = impl.idOfSlot(uint32_t(body->getUserIndex()));
        b.entry = proxy->m_uniqueId;
        b.lo = proxy->m_aabbMin;
        b.hi = proxy->m_aabbMax;
        b.shape = const_cast<btCollisionShape*>(body->getCollisionShape());
        record.shapes.push_back(impl.slots[size_t(body->getUserIndex())].shape);
        b.transform = body->getWorldTransform();
        b.group = proxy->m_collisionFilterGroup;
        b.mask = proxy->m_collisionFilterMask;
        b.flags = body->getCollisionFlags();
        b.mass = body->getInvMass() > 0.0f ? 1.0f / body->getInvMass() : 0.0f;
        const btVector3 inv = body->getInvInertiaDiagLocal();
        for (int k = 0; k < 3; ++k) b.inertia[k] = inv[k] > 0.0f ? 1.0f / inv[k] : 0.0f;
        b.friction = body->getFriction();
        b.restitution = body->getRestitution();
        record.bodies.push_back(b);
    }
    return record;
}

// The blast's changes to the world, from the records before and after it. The
// entries (new bodies and re-entries) keep the order the broadphase numbered
// them in; bodies that left for good and swapped shapes come first (the blast
// carves objects before it knocks people down).
struct BlastChanges {
    std::vector<BodyRecord> left;       // in the world before, gone after
    std::vector<BodyRecord> reshaped;   // the same entry, another shape
    struct Entry {
        BodyRecord body;
        bool reentry = false;  // a body of the world before that left and came back
    };
    std::vector<Entry> entries;
    int transient = 0;  // entries of bodies that were gone again by the end
};

BlastChanges blastChanges(const WorldRecord& before, const WorldRecord& after) {
    std::unordered_map<BodyId, const BodyRecord*> old;
    for (const BodyRecord& b : before.bodies) old[b.id] = &b;
    BlastChanges changes;
    std::unordered_map<BodyId, bool> present;
    for (const BodyRecord& b : after.bodies) {
        present[b.id] = true;
        const auto found = old.find(b.id);
        if (found == old.end()) {
            changes.entries.push_back({b, false});
        } else if (b.entry != found->second->entry) {
            changes.entries.push_back({b, true});
        } else if (b.shape != found->second->shape) {
            changes.reshaped.push_back(b);
        }
    }
    for (const BodyRecord& b : before.bodies)
        if (!present.count(b.id)) changes.left.push_back(b);
    std::sort(changes.entries.begin(), changes.entries.end(),
              [](const BlastChanges::Entry& a, const BlastChanges::Entry& b) { return a.body.entry < b.body.entry; });
    changes.transient = (after.lastEntry - before.lastEntry) - int(changes.entries.size());
    return changes;
}

// The game draws between two states of its generator (at most `limit`).
int gameDraws(uint64_t from, uint64_t to, int limit = 10'000'000) {
    for (int n = 0; n < limit; ++n) {
        if (from == to) return n;
        rngStep(from);
    }
    return -1;
}

// One blast from a fresh scene, timed alone; with the records of the world
// before and after it when asked for.
struct BlastRun {
    WorldRecord before, after;
    int particles = 0, debrisChunks = 0, draws = 0, pairsBefore = 0, pairsAfter = 0;
};

double blastOnce(World& world, bool full, BlastRun* run) {
    const glm::vec3 point = buildScene(world, 0.5f, true);
    btOverlappingPairCache* pairs = world.physics.impl()->world->getPairCache();
    const uint64_t drawsFrom = rng();
    const int particlesFrom = int(world.particles.particles.size());
    const int chunksFrom = world.particles.debrisCubeCount();
    if (run != nullptr) {
        run->before = recordWorld(world.physics);
        run->pairsBefore = pairs->getNumOverlappingPairs();
    }
    const auto start = Clock::now();
    world.explode(point, 1.0f, full, 1.0f);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run != nullptr) {
        run->after = recordWorld(world.physics);
        run->pairsAfter = pairs->getNumOverlappingPairs();
        run->particles = int(world.particles.particles.size()) - particlesFrom;
        run->debrisChunks = world.particles.debrisCubeCount() - chunksFrom;
        run->draws = gameDraws(drawsFrom, rng());
    }
    return seconds;
}

// What blasts asked for, summed over the blasts of a run; reported per blast.
struct BlastCounts {
    double made = 0, reentries = 0, left = 0, reshaped = 0, transient = 0, pairs = 0, particles = 0, chunks = 0,
           draws = 0;

    void add(const BlastRun& run) {
        const BlastChanges changes = blastChanges(run.before, run.after);
        for (const BlastChanges::Entry& e : changes.entries) (e.reentry ? reentries : made) += 1;
        left += double(changes.left.size());
        reshaped += double(changes.reshaped.size());
        transient += changes.transient;
        pairs += run.pairsAfter - run.pairsBefore;
        particles += run.particles;
        chunks += run.debrisChunks;
        draws += run.draws;
    }
    void report(benchmark::State& state) const {
        const auto perBlast = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
        state.counters["bodies_made"] = perBlast(made);
        state.counters["reentries"] = perBlast(reentries);
        state.counters["bodies_left"] = perBlast(left);
        state.counters["reshaped"] = perBlast(reshaped);
        state.counters["transient"] = perBlast(transient);
        state.counters["new_pairs"] = perBlast(pairs);
        state.counters["particles"] = perBlast(particles);
        state.counters["debris_chunks"] = perBlast(chunks);
        state.counters["game_draws"] = perBlast(draws);
    }
};

// A world for a run of blasts. The game's generator starts where a fresh
// process starts it, so a run meets the same blasts whatever ran before it.
struct BlastWorld {
    Renderer renderer;
    World world;
    BlastWorld() {
        rng() = kGameRandomStart;
        world.scenario.mapKind = 2;
        world.init(renderer);
    }
    ~BlastWorld() { world.shutdown(); }
};

void runBlast(benchmark::State& state, bool full) {
    BlastWorld scene;
    BlastCounts counts;
    for (auto _ : state) {
        BlastRun run;
        state.SetIterationTime(blastOnce(scene.world, full, &run));
        counts.add(run);
    }
    counts.report(state);
}

void BM_FullBlastBesideWall(benchmark::State& state) { runBlast(state, true); }
BENCHMARK(BM_FullBlastBesideWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_PureBlastBesideWall(benchmark::State& state) { runBlast(state, false); }
BENCHMARK(BM_PureBlastBesideWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// ---------------------------------------------------------------------------
// The library-only baselines
// ---------------------------------------------------------------------------

std::unique_ptr<btRigidBody> makeBody(const BodyRecord& b, btCollisionShape* shape) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, b.inertia);
    info.m_startWorldTransform = b.transform;
    info.m_friction = b.friction;
    info.m_restitution = b.restitution;
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(b.flags);
    return body;
}

// A plain library world with the bodies of the scene before the blast.
struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unordered_map<BodyId, btRigidBody*> byId;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the copies made for new bodies

    explicit PlainWorld(const WorldRecord& scene) {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        bodies.reserve(scene.bodies.size() + 1024);
        for (const BodyRecord& b : scene.bodies) byId[b.id] = add(makeBody(b, b.shape), b);
    }
    // The game's world widens a body's bounds when it moves one (by the contact
    // margin, and by its motion when stepping): each time the broadphase
    // searches again for the pairs the wider bounds bring. A body whose bounds
    // in the game's world differ from those it entered with gets the same.
    void matchBounds(btRigidBody* body, const BodyRecord& b) {
        btBroadphaseProxy* proxy = body->getBroadphaseHandle();
        if (proxy->m_aabbMin == b.lo && proxy->m_aabbMax == b.hi) return;
        broadphase.setAabb(proxy, b.lo, b.hi, &dispatcher);
    }
    ~PlainWorld() {
        for (const auto& body : bodies)
            if (body->isInWorld()) world.removeRigidBody(body.get());
    }
    btRigidBody* add(std::unique_ptr<btRigidBody> body, const BodyRecord& b) {
        world.addRigidBody(body.get(), b.group, b.mask);
        matchBounds(body.get(), b);
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
};

// The blast's changes replayed on the plain world. With `built` empty the new
// bodies are built here from copies of their shapes; otherwise `built` holds
// them, one per new body in order, made beforehand.
__attribute__((noinline)) void enterBlastBodies(PlainWorld& plain, const BlastChanges& changes,
                                                std::vector<std::unique_ptr<btRigidBody>>& built) {
    const bool build = built.empty();
    std::unordered_map<const btCollisionShape*, btCollisionShape*> copies;
    for (const BodyRecord& b : changes.left) plain.world.removeRigidBody(plain.byId[b.id]);
    for (const BodyRecord& b : changes.reshaped) {
        btRigidBody* body = plain.byId[b.id];
        plain.world.getPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), &plain.dispatcher);
        body->setCollisionShape(build ? copyShape(b.shape, plain.shapes, copies) : b.shape);
        body->setMassProps(b.mass, b.inertia);
        body->updateInertiaTensor();
        plain.world.updateSingleAabb(body);
    }
    size_t next = 0;
    for (const BlastChanges::Entry& e : changes.entries) {
        const BodyRecord& b = e.body;
        if (e.reentry) {
            btRigidBody* body = plain.byId[b.id];
            plain.world.removeRigidBody(body);
            body->setCollisionShape(b.shape);
            body->setWorldTransform(b.transform);
            body->setInterpolationWorldTransform(b.transform);
            body->setCollisionFlags(b.flags);
            body->setMassProps(b.mass, b.inertia);
            body->updateInertiaTensor();
            body->forceActivationState(ACTIVE_TAG);
            plain.world.addRigidBody(body, b.group, b.mask);
            plain.matchBounds(body, b);
            continue;
        }
        plain.add(build ? makeBody(b, copyShape(b.shape, plain.shapes, copies)) : std::move(built[next++]), b);
    }
}

// The blasts of the pure blast benchmark (the same scenes and draws), each
// replayed on a plain world in turn.
void runLibraryOnly(benchmark::State& state, bool buildShapes) {
    std::vector<BlastRun> runs(size_t(state.max_iterations));
    std::vector<BlastChanges> changes;
    BlastWorld scene;
    BlastCounts counts;
    for (BlastRun& run : runs) {
        blastOnce(scene.world, false, &run);
        changes.push_back(blastChanges(run.before, run.after));
    }
    double pairs = 0;
    size_t blast = 0;
    for (auto _ : state) {
        const BlastRun& run = runs[blast];
        const BlastChanges& change = changes[blast];
        blast = (blast + 1) % runs.size();
        counts.add(run);
        auto plain = std::make_unique<PlainWorld>(run.before);
        std::vector<std::unique_ptr<btRigidBody>> built;
        if (!buildShapes)
            for (const BlastChanges::Entry& e : change.entries)
                if (!e.reentry) built.push_back(makeBody(e.body, e.body.shape));
        const int pairsFrom = plain->world.getPairCache()->getNumOverlappingPairs();
        const auto start = Clock::now();
        enterBlastBodies(*plain, change, built);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        pairs += plain->world.getPairCache()->getNumOverlappingPairs() - pairsFrom;
    }
    // The game's counts of the same blasts, and the pairs the plain world made.
    counts.report(state);
    state.counters["plain_new_pairs"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
}

void BM_PureBlastBodiesLibraryOnly(benchmark::State& state) { runLibraryOnly(state, false); }
BENCHMARK(BM_PureBlastBodiesLibraryOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_PureBlastBodiesAndShapesLibraryOnly(benchmark::State& state) { runLibraryOnly(state, true); }
BENCHMARK(BM_PureBlastBodiesAndShapesLibraryOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_RailgunThroughWall(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    for (auto _ : state) {
        buildScene(world, 3.0f, false);
        const glm::vec3 eye = world.eyePosition() - glm::vec3(0.0f, 0.3f, 0.0f);
        const auto start = Clock::now();
        world.fireRailgun(eye, glm::vec3(0.0f, 0.0f, -1.0f), eye);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    world.shutdown();
}
BENCHMARK(BM_RailgunThroughWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
