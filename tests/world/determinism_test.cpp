// Reproducible runs: the same start and the same input must give the same
// world frame after frame, bit for bit, so a scenario that passes on one
// machine passes on every other. Two worlds are built one after the other in
// the same process (their records land at other addresses, their worker
// threads finish in another order) and their traces are compared.
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/PhysicsDigest.h"
#include "world/World.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kShotgun = 1;
constexpr int kPistol = 0;

struct FrameTrace {
    uint64_t random = 0;
    uint64_t bodies = 0;
    int people = 0;
    bool operator==(const FrameTrace&) const = default;
};

// Puts the game's generator and the looks-only source back as they were when
// the run began, however the run ends.
struct KeepGenerators {
    uint64_t game = rng();
    FxRng looks = fxRng();
    ~KeepGenerators() {
        rng() = game;
        fxRng() = looks;
    }
};

// A world on the flat test map, started with the generators where the caller
// set them; null, with a failure added, when it does not start.
std::unique_ptr<World> startFlatWorld(Renderer& renderer) {
    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;
    if (!world->init(renderer)) {
        ADD_FAILURE() << "the world did not start";
        return nullptr;
    }
    return world;
}

// The flat test map, a civilian, a soldier and a zombie ahead of the player and
// a few loose boxes between them; the player fires a shotgun and a pistol into
// them while the frames run. One trace entry per frame.
// `looks` is where the looks-only source starts: it may change how things look,
// never what happens.
std::vector<FrameTrace> runOnce(Renderer& renderer, uint64_t seed, int frames, uint64_t looks = 0) {
    const KeepGenerators kept;
    rng() = seed;
    fxRng().counter = looks;
    std::vector<FrameTrace> trace;
    auto world = startFlatWorld(renderer);
    if (!world) return trace;
    const PlayerInput idle;
    for (int i = 0; i < 20; ++i) world->update(kStep, idle);

    const glm::vec3 P = world->playerPosition();
    const glm::vec3 target = P + glm::vec3(0.0f, 0.0f, -5.0f);
    world->placePlayerLookingAt(P, target + glm::vec3(0.0f, 1.2f, 0.0f));
    world->spawnPerson(false, target + glm::vec3(-0.6f, 0.0f, 0.0f), false, 0, -1);
    world->spawnPerson(false, target + glm::vec3(0.6f, 0.0f, 0.0f), true, 0, -1);
    world->spawnPerson(true, target + glm::vec3(0.0f, 0.0f, -2.0f), false, 0, -1);
    for (int k = 0; k < 4; ++k) {
        VoxelObjectPtr box = makeVoxelObject();
        box->model.voxelSize = 0.1f;
        box->model.init(3, 3, 3);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                for (int z = 0; z < 3; ++z) box->model.setVoxel(x, y, z, 1, glm::vec3(0.6f));
        BodySpec spec;
        spec.position = P + glm::vec3(-1.0f + 0.7f * float(k), 0.5f + 0.4f * float(k), -3.0f);
        world->addObject(std::move(box), spec);
    }

    for (int f = 0; f < frames; ++f) {
        if (f == 10 || f == 70) world->fireWeaponAs(kShotgun);
        if (f == 40 || f == 100) world->fireWeaponAs(kPistol);
        world->update(kStep, idle);
        trace.push_back(FrameTrace{rng(), physicsStateHash(world->physics), int(world->people.list.size())});
    }
    world->shutdown();
    world.reset();
    return trace;
}

// What a run of blasts left behind: everything that can move, count or be carved.
struct BlastOutcome {
    uint64_t bodies = 0;     // physicsStateHash
    uint64_t random = 0;     // the game's generator
    uint64_t voxels = 0;     // terrain and every object's cells
    uint64_t looks = 0;      // the particles' places and colours
    uint64_t looksDraws = 0; // the looks-only source's counter
    int objects = 0;
    int people = 0;
    int particles = 0;
    int chunks = 0;
    bool operator==(const BlastOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BlastOutcome& o) {
    return out << std::hex << "{0x" << o.bodies << "ull, 0x" << o.random << "ull, 0x" << o.voxels << "ull, 0x"
               << o.looks << "ull, 0x" << o.looksDraws << "ull, " << std::dec << o.objects << ", " << o.people << ", "
               << o.particles << ", " << o.chunks << "}";
}

uint64_t fnv(uint64_t h, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// The flat test map with a brick wall 3 m ahead of the player, eight people
// standing within 5 m of a point before it and forty loose wooden crates around:
// two pure blasts and a full one a second apart among them, then three seconds.
BlastOutcome runBlasts(Renderer& renderer) {
    const KeepGenerators kept;
    rng() = kGameRandomStart;
    resetFxRng();
    BlastOutcome outcome;
    auto world = startFlatWorld(renderer);
    if (!world) return outcome;
    const PlayerInput idle;
    for (int i = 0; i < 30; ++i) world->update(kStep, idle);
    Terrain& t = world->terrain;
    const glm::vec3 feet = world->playerPosition();
    const glm::ivec3 a = t.worldToCell(feet + glm::vec3(-3.0f, 0.05f, -3.5f));
    const glm::ivec3 b = t.worldToCell(feet + glm::vec3(3.0f, 3.0f, -3.0f));
    for (int y = a.y; y <= b.y; ++y)
        for (int z = a.z; z <= b.z; ++z)
            for (int x = a.x; x <= b.x; ++x)
                if (t.isCellValid(x, y, z)) t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
    t.rebuildAllChunks(world->physics, 1);
    const glm::vec3 point = feet + glm::vec3(0.0f, 0.5f, -2.0f);
    for (int i = 0; i < 8; ++i) {
        const float angle = 6.2831f * float(i) / 8.0f;
        world->spawnPerson(false, point + glm::vec3(2.0f + 2.5f * std::cos(angle), -0.48f, 2.0f * std::abs(std::sin(angle))),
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
        world->addObject(std::move(crate), spec);
    }
    for (int i = 0; i < 5; ++i) world->update(kStep, idle);

    // The particles are looked at right after the first blast, while its blood
    // flies, and at the end.
    uint64_t looks = 1469598103934665603ull;
    const auto lookAtParticles = [&] {
        for (const Particle& p : world->particles.particles) {
            const float values[] = {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y,
                                    p.velocity.z, p.color.r, p.color.g, p.color.b, p.size, p.life};
            looks = fnv(looks, values, sizeof values);
        }
    };
    world->explode(point, 1.0f, false, 1.0f);
    lookAtParticles();
    for (int i = 0; i < 60; ++i) world->update(kStep, idle);
    world->explode(point + glm::vec3(2.0f, 0.0f, 1.5f), 1.0f, false, 1.0f);
    for (int i = 0; i < 60; ++i) world->update(kStep, idle);
    world->explode(point + glm::vec3(-2.5f, 0.0f, 1.0f), 1.0f, true, 1.0f);
    for (int i = 0; i < 180; ++i) world->update(kStep, idle);

    outcome.bodies = physicsStateHash(world->physics);
    outcome.random = rng();
    uint64_t h = fnv(1469598103934665603ull, t.voxels.data(), t.voxels.size());
    for (const VoxelObjectPtr& object : world->objects) {
        if (!object || object->destroyed) continue;
        const VoxelModel& m = object->model;
        const int size[3] = {m.nx, m.ny, m.nz};
        h = fnv(h, size, sizeof size);
        h = fnv(h, m.voxels.data(), m.voxels.size() * sizeof(Voxel));
        ++outcome.objects;
    }
    outcome.voxels = h;
    lookAtParticles();
    outcome.looks = looks;
    outcome.looksDraws = fxRng().counter;
    for (const auto& person : world->people.list)
        if (!person->removed) ++outcome.people;
    outcome.particles = world->particles.particleCount();
    outcome.chunks = world->particles.debrisCubeCount();
    world->shutdown();
    world.reset();
    return outcome;
}

// The first frame at which two traces part, or -1.
int firstDifference(const std::vector<FrameTrace>& a, const std::vector<FrameTrace>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return int(i);
    return a.size() == b.size() ? -1 : int(n);
}

}  // namespace

TEST(ReproducibleRun, TwoWorldsStartedAlikeAndFedAlikeStayIdenticalEveryFrame) {
    Renderer renderer;
    constexpr int kFrames = 150;
    const std::vector<FrameTrace> first = runOnce(renderer, 0xC0FFEE, kFrames);
    const std::vector<FrameTrace> second = runOnce(renderer, 0xC0FFEE, kFrames);
    ASSERT_EQ(first.size(), size_t(kFrames));
    EXPECT_EQ(firstDifference(first, second), -1) << "the runs parted at that frame";

    // The trace is not trivially constant: things moved and chance was drawn.
    EXPECT_NE(first.front().bodies, first.back().bodies);
    EXPECT_NE(first.front().random, first.back().random);
    EXPECT_GE(first.back().people, 3);

    // Sparks, dust, smoke and blood spray drawn differently change nothing that happens.
    const std::vector<FrameTrace> otherLooks = runOnce(renderer, 0xC0FFEE, kFrames, 0x5EEDF00Dull);
    EXPECT_EQ(firstDifference(first, otherLooks), -1) << "the looks-only source changed what happened at that frame";

    // Another seed is another run, and the trace sees it.
    const std::vector<FrameTrace> other = runOnce(renderer, 0xBADC0DE, kFrames);
    EXPECT_NE(firstDifference(first, other), -1);
}

// Blasts are made cheaper again and again; every such change must leave what
// they do exactly as it was. These values were taken from runs of the code
// before such a change. A change meant to alter what a blast, the people, the
// debris or the physics do takes new values and says so where it is committed.
// The first such world in a process must come out as every later one: the
// second run checks that nothing the first left behind process-wide (the
// contact rules, say) changes what the next world does.
TEST(PinnedBlastRun, ThreeBlastsAmongPeopleAndCratesLeaveTheRecordedWorld) {
    Renderer renderer;
    const BlastOutcome recorded{0xdfa7aad5c782880eull, 0x5c7f23bbc9e52f82ull, 0x18607409bd9e91ddull,
                                0x4e9573218b755228ull, 0x1ca7a6411704f34dull, 181, 8, 53, 421};
    const BlastOutcome first = runBlasts(renderer);
    EXPECT_EQ(first, recorded);
    const BlastOutcome second = runBlasts(renderer);
    EXPECT_EQ(second, recorded);
    // The fixture shows a blast at work: people and crates carved into loose
    // pieces, chunks flying, blood still about.
    EXPECT_GT(second.objects, 150);
    EXPECT_GT(second.chunks, 300);
    EXPECT_GT(second.particles, 0);
}

TEST(PhysicsDigest, FollowsEveryBodyBitForBit) {
    const auto build = [](Physics& physics) {
        EXPECT_TRUE(physics.init());
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        BodyId first = kInvalidBodyId;
        for (int i = 0; i < 3; ++i) {
            spec.position = glm::vec3(float(i), 2.0f, 0.0f);
            const BodyId id = physics.createBody(spec);
            if (i == 0) first = id;
        }
        for (int i = 0; i < 30; ++i) physics.step(kStep);
        return first;
    };
    Physics a, b;
    build(a);
    build(b);
    EXPECT_EQ(physicsStateHash(a), physicsStateHash(b)) << "the same steps give the same digest";

    struct Case {
        const char* name;
        void (*change)(Physics&, BodyId);
    };
    const Case cases[] = {
        {"a position moved by one float step",
         [](Physics& p, BodyId id) {
             glm::vec3 at = p.bodyPosition(id);
             at.x = std::nextafter(at.x, 10.0f);
             p.setPosition(id, at, false);
         }},
        {"a velocity changed", [](Physics& p, BodyId id) { p.setAngularVelocity(id, glm::vec3(0.0f, 1e-3f, 0.0f)); }},
        {"a body removed", [](Physics& p, BodyId id) { p.removeBody(id); }},
    };
    for (const Case& c : cases) {
        Physics changed;
        const BodyId body = build(changed);
        const uint64_t before = physicsStateHash(changed);
        c.change(changed, body);
        EXPECT_NE(physicsStateHash(changed), before) << c.name;
        changed.shutdown();
    }
    a.shutdown();
    b.shutdown();
}
