// Reproducible runs: the same start and the same input must give the same
// world frame after frame, bit for bit, so a scenario that passes on one
// machine passes on every other. Two worlds are built one after the other in
// the same process (their records land at other addresses, their worker
// threads finish in another order) and their traces are compared.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "voxel/FxRandom.h"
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

// The flat test map, a civilian, a soldier and a zombie ahead of the player and
// a few loose boxes between them; the player fires a shotgun and a pistol into
// them while the frames run. One trace entry per frame.
// `looks` is where the looks-only source starts: it may change how things look,
// never what happens.
std::vector<FrameTrace> runOnce(Renderer& renderer, uint64_t seed, int frames, uint64_t looks = 0) {
    const uint64_t saved = rng();
    const FxRng savedLooks = fxRng();
    rng() = seed;
    fxRng().counter = looks;
    std::vector<FrameTrace> trace;
    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;
    if (!world->init(renderer)) {
        ADD_FAILURE() << "the world did not start";
        rng() = saved;
        fxRng() = savedLooks;
        return trace;
    }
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
    rng() = saved;
    fxRng() = savedLooks;
    return trace;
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
