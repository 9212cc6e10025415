// One sub-step of the particle system on the small room: where a particle ends
// and what it leaves, smoke and embers, debris that sticks to walls and the
// chunks a shot discards.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "particle_fixture.h"

using namespace particletest;

namespace {

// What one blood drop's first step leaves.
struct Fate {
    bool ends = false;
    int stains = 0;
    int landings = 0;
    bool landingInWater = false;
    glm::vec3 normal{0.0f};   // of the first stain
    glm::vec3 contact{0.0f};  // the first stain's centre (lifted off the surface by under 4 mm)
    glm::vec3 landing{0.0f};
};

enum class Scene { Room, Lake, FullLake, Box, NoTerrain };

}  // namespace

class ParticleFate : public ParticleRoom {
protected:
    Fate drop(Scene scene, const glm::vec3& from, const glm::vec3& velocity) {
        ps.particles.clear();
        ps.stains.clear();
        ps.bloodLandings.clear();
        ps.terrain = scene == Scene::NoTerrain ? nullptr : &terrain;
        Water lake;
        if (scene == Scene::Lake || scene == Scene::FullLake) lake.setupOpenSea(1.5f, 0.5f, 2.0f, 2.0f);
        ps.water = &lake;
        if (scene == Scene::FullLake) ps.bloodLandings.resize(kBloodLandingCap);
        std::vector<ObstacleBox> boxes;
        if (scene == Scene::Box) {
            boxes.push_back(ObstacleBox{{0.5f, 1.5f, 0.5f}, {1.5f, 2.5f, 1.5f}, false});  // not solid: passed through
            boxes.push_back(ObstacleBox{{0.5f, 1.5f, 0.5f}, {1.5f, 2.5f, 1.5f}, true});
        }
        ps.spawnParticle(from, velocity, kRed, 0.02f, true, 1.0f, false, 2.0f);
        ps.update(kStep, boxes);
        ps.water = nullptr;

        Fate f;
        f.ends = ps.particles.empty();
        f.stains = int(ps.stains.size());
        f.landings = int(ps.bloodLandings.size()) - (scene == Scene::FullLake ? kBloodLandingCap : 0);
        if (!ps.stains.empty()) {
            f.normal = stainNormal(ps.stains[0]);
            f.contact = stainCentre(ps.stains[0]);
        }
        if (f.landings > 0) {
            f.landing = ps.bloodLandings.back().position;
            f.landingInWater = ps.bloodLandings.back().inWater;
        }
        return f;
    }
};

TEST_F(ParticleFate, ABloodDropsEndAndWhatItLeaves) {
    struct Case {
        const char* name;
        Scene scene;
        glm::vec3 from, velocity;
        bool ends;
        int stains;  // the splat (a wall splat may add a streak: at least this many)
        int landings;
        glm::vec3 normal;
    };
    const Case cases[] = {
        {"in the air", Scene::Room, {1.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, false, 0, 0, {}},
        {"onto the floor", Scene::Room, {1.0f, 1.02f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 1, 1, {0, 1, 0}},
        {"into the wall", Scene::Room, {2.97f, 2.1f, 1.0f}, {3.0f, 0.0f, 0.0f}, true, 1, 0, {-1, 0, 0}},
        {"diagonally into a voxel", Scene::Room, {2.98f, 1.02f, 1.0f}, {3.0f, -3.0f, 0.0f}, true, 1, 1, {0, 1, 0}},
        {"into a lake", Scene::Lake, {1.0f, 1.52f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 0, 1, {}},
        {"into a lake with 4000 queued", Scene::FullLake, {1.0f, 1.52f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 0, 0, {}},
        {"onto a solid box", Scene::Box, {1.0f, 2.55f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 1, 0, {0, 1, 0}},
        {"into a box's side", Scene::Box, {0.48f, 2.0f, 1.0f}, {3.0f, 0.0f, 0.0f}, true, 1, 0, {-1, 0, 0}},
        {"below the grid", Scene::Room, {-1.0f, 0.02f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 0, 0, {}},
        {"onto the plane without terrain", Scene::NoTerrain, {1.0f, 0.02f, 1.0f}, {0.0f, -3.0f, 0.0f}, true, 1, 0, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fate f = drop(c.scene, c.from, c.velocity);
        EXPECT_EQ(f.ends, c.ends);
        EXPECT_GE(f.stains, c.stains);
        if (c.stains == 0) {
            EXPECT_EQ(f.stains, 0);
        }
        EXPECT_EQ(f.landings, c.landings);
        if (c.stains > 0) {
            EXPECT_NEAR(glm::length(f.normal - c.normal), 0.0f, 1e-4f);
        }
    }
}

TEST_F(ParticleFate, SplatsAndLandingsSitOnTheFaceThatStoppedTheDrop) {
    Fate f = drop(Scene::Room, {1.0f, 1.02f, 1.0f}, {0.0f, -3.0f, 0.0f});
    EXPECT_FLOAT_EQ(f.landing.y, kFloorTop);  // the top face of the voxel it entered
    EXPECT_GT(f.contact.y, kFloorTop);
    EXPECT_LT(f.contact.y, kFloorTop + 0.004f);

    f = drop(Scene::Room, {2.97f, 2.1f, 1.0f}, {3.0f, 0.0f, 0.0f});
    EXPECT_LT(f.contact.x, kWallFace);
    EXPECT_GT(f.contact.x, kWallFace - 0.004f);

    f = drop(Scene::Lake, {1.0f, 1.52f, 1.0f}, {0.0f, -3.0f, 0.0f});
    EXPECT_TRUE(f.landingInWater);
    EXPECT_LT(f.landing.y, 1.5f);  // where the drop was, in the water

    f = drop(Scene::Box, {0.48f, 2.0f, 1.0f}, {3.0f, 0.0f, 0.0f});
    EXPECT_LT(f.contact.x, 0.5f);  // on the face nearest to where it came from
    EXPECT_GT(f.contact.x, 0.5f - 0.004f);

    f = drop(Scene::NoTerrain, {1.0f, 0.02f, 1.0f}, {0.0f, -3.0f, 0.0f});
    EXPECT_LT(f.contact.y, 0.004f);
}

TEST_F(ParticleFate, DustThatHitsSomethingEndsWithoutAStain) {
    ps.spawnParticle({1.0f, 1.02f, 1.0f}, {0.0f, -3.0f, 0.0f}, glm::vec3(0.5f), 0.02f, false, 1.0f, false, 2.0f);
    ps.update(kStep, {});
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.stains.empty());
    EXPECT_TRUE(ps.bloodLandings.empty());
}

TEST_F(ParticleRoom, SmokeRisesGrowsAndSurvivesWater) {
    Water lake;
    lake.setupOpenSea(3.0f, 2.5f, 2.0f, 2.0f);  // the whole room's air is under water
    ps.water = &lake;
    ps.spawnParticle({1.0f, 1.5f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.6f), 0.1f, false, -0.1f, false, 5.0f);
    step(60);
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles[0];
    EXPECT_GT(p.position.y, 1.5f);
    EXPECT_NEAR(p.size, 0.15f, 1e-4f);  // 0.05 m a second
    ps.water = nullptr;
}

TEST_F(ParticleRoom, AParticleEndsWithItsLife) {
    ps.spawnParticle({1.0f, 3.0f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.6f), 0.02f, false, 0.0f, false, 0.1f);
    step(5);
    EXPECT_EQ(ps.particleCount(), 1);
    step(2);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleRoom, AnEmberRunsItsColourRampGrowsFourfoldAndDies) {
    ps.terrain = nullptr;
    const float life = 1.0f;
    ps.spawnEmber({0.0f, 50.0f, 0.0f}, glm::vec3(0.0f), 0.02f, life);
    struct Sample {
        float t;
        glm::vec3 colour;
        bool emissive;
    };
    std::vector<Sample> samples;
    while (ps.particleCount() > 0) {
        ps.update(kStep, {});
        if (ps.particleCount() == 0) break;
        const Particle& p = ps.particles[0];
        const float t = 1.0f - p.life / life;
        samples.push_back({t, p.color, p.emissive});
        EXPECT_NEAR(p.size, (1.0f + 3.0f * std::clamp(t, 0.0f, 1.0f)) * 0.02f, 1e-5f);
    }
    EXPECT_EQ(ps.liveEmbers, 0);
    ASSERT_GT(samples.size(), 50u);
    for (const Sample& s : samples) {
        if (s.t < 0.2f) {
            EXPECT_EQ(s.colour, glm::vec3(1.0f, 0.06f, 0.02f)) << s.t;
        }
        if (s.t > 0.5f) {
            EXPECT_LT(s.colour.r, 0.12f + 1e-5f) << s.t;
            EXPECT_GE(s.colour.g, 0.03f - 1e-5f) << s.t;
        }
        EXPECT_EQ(s.emissive, s.t < 0.42f) << s.t;
    }
    const Sample& last = samples.back();
    EXPECT_NEAR(last.colour.r, 0.03f, 0.01f);  // dark grey at the end
    EXPECT_NEAR(last.colour.g, 0.03f, 0.01f);
    // Half way through the cooling from orange to dim red.
    for (const Sample& s : samples) {
        if (std::fabs(s.t - 0.35f) < 0.008f) {
            EXPECT_NEAR(s.colour.r, 0.675f, 0.02f);
        }
    }
}

TEST_F(ParticleRoom, AnEmberBouncesOffTheGround) {
    ps.spawnEmber({1.0f, 1.01f, 1.0f}, {2.0f, -6.0f, 0.0f}, 0.02f, 2.0f);
    const float damping = 1.0f - 2.4f * kStep;
    ps.update(kStep, {});
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles[0];
    EXPECT_FLOAT_EQ(p.position.y, 1.01f);  // put back where it was
    EXPECT_GE(p.velocity.y, 0.6f);
    EXPECT_NEAR(p.velocity.x, 2.0f * damping * 0.7f, 1e-3f);  // a newborn ember barely flickers
}

TEST_F(ParticleRoom, HotEmbersMarkSomeOfTheirLandingsForTheFire) {
    for (int i = 0; i < 70; ++i) ps.spawnEmber({0.5f + 0.03f * float(i), 1.01f, 1.0f}, {0.0f, -6.0f, 0.0f}, 0.02f, 2.0f);
    ps.update(kStep, {});
    EXPECT_EQ(ps.emberLandings.size(), 10u);  // one ember in seven
    ps.update(kStep, {});
    EXPECT_TRUE(ps.emberLandings.empty());  // only the latest update's
}

TEST_F(ParticleRoom, EffectShapesEndWithTheirLife) {
    ps.spawnBlastFlash({1.0f, 2.0f, 1.0f}, 1.0f);  // 0.04 s
    ps.addLongShotTrail({0.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f});  // 0.9 s
    step(2);
    EXPECT_EQ(ps.fxShapes.size(), 4u);
    step(1);
    EXPECT_EQ(ps.fxShapes.size(), 1u);  // the flash went at the third sub-step
}

// ---------------------------------------------------------------------------
// Debris chunks
// ---------------------------------------------------------------------------
class DebrisInTheRoom : public ParticleRoom {
protected:
    void SetUp() override {
        ParticleRoom::SetUp();
        buildBodies();
    }
    DebrisChunk& throwChunk(const glm::vec3& from, const glm::vec3& velocity) {
        ps.spawnDebris(from, velocity, kRed, 0.05f, true);
        return *ps.debris.back();
    }
    // Steps until the chunk sticks or the time runs out; the seconds it took.
    float stepUntilStuck(const DebrisChunk& chunk, float seconds) {
        float t = 0.0f;
        while (chunk.stuckTimer < 0.0f && t < seconds) {
            step();
            t += kStep;
        }
        return t;
    }
};

TEST_F(DebrisInTheRoom, ABloodyChunkThrownIntoAWallSticksDripsAndFallsFree) {
    DebrisChunk& chunk = throwChunk({2.0f, 2.5f, 2.0f}, {8.0f, 0.0f, 0.0f});
    stepUntilStuck(chunk, 1.0f);
    ASSERT_GE(chunk.stuckTimer, 0.0f);
    EXPECT_EQ(physics.motionType(chunk.bodyId), Motion::Static);
    EXPECT_GE(chunk.stuckTimer, 4.0f - 2.0f * kStep);
    EXPECT_LT(chunk.stuckTimer, 12.0f);
    const glm::vec3 at(chunk.transform[3]);
    EXPECT_NEAR(at.x, kWallFace - 0.6f * 0.05f, 0.01f);  // held just off the wall
    bool wallSplat = false;
    for (const Stain& s : ps.stains) wallSplat |= glm::length(stainNormal(s) - glm::vec3(-1.0f, 0.0f, 0.0f)) < 1e-3f;
    EXPECT_TRUE(wallSplat);

    // Stuck for the rest of its time, dripping: a drip leaves the chunk's bottom at
    // 0.2 m/s straight down (the update after it has moved it on).
    int drips = 0;
    float held = 0.0f;
    while (chunk.stuckTimer >= 0.0f && held < 13.0f) {
        step();
        held += kStep;
        for (const Particle& p : ps.particles) drips += p.blood && p.velocity == glm::vec3(0.0f, -0.2f, 0.0f) ? 1 : 0;
        EXPECT_NEAR(glm::vec3(chunk.transform[3]).y, at.y, 1e-4f);
    }
    EXPECT_GT(held, 3.9f);
    EXPECT_LT(held, 12.1f);
    EXPECT_GT(drips, 0);
    EXPECT_TRUE(physics.isDynamic(chunk.bodyId));
    step(30);
    EXPECT_LT(glm::vec3(chunk.transform[3]).y, at.y - 0.1f);  // falling free
}

TEST_F(DebrisInTheRoom, AChunkThrownOntoTheFloorDoesNotStick) {
    DebrisChunk& chunk = throwChunk({1.0f, 1.6f, 1.0f}, {0.0f, -8.0f, 0.0f});
    stepUntilStuck(chunk, 1.0f);
    EXPECT_LT(chunk.stuckTimer, 0.0f);
    EXPECT_TRUE(physics.isDynamic(chunk.bodyId));
}

TEST_F(DebrisInTheRoom, NoMoreThanSixtyChunksStickAtOnce) {
    // Sixty chunks already stuck elsewhere (bare stone, parked in the air).
    for (int i = 0; i < 60; ++i) {
        ps.spawnDebris({0.2f + 0.05f * float(i), 3.8f, 3.6f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.01f, false);
        ps.debris.back()->stuckTimer = 100.0f;
    }
    DebrisChunk& refused = throwChunk({2.0f, 2.5f, 2.0f}, {8.0f, 0.0f, 0.0f});
    stepUntilStuck(refused, 0.6f);
    EXPECT_LT(refused.stuckTimer, 0.0f);

    ps.debris.front()->stuckTimer = -1.0f;  // one lets go: there is room again
    DebrisChunk& accepted = throwChunk({2.0f, 2.5f, 1.0f}, {8.0f, 0.0f, 0.0f});
    stepUntilStuck(accepted, 0.6f);
    EXPECT_GE(accepted.stuckTimer, 0.0f);
}

TEST_F(DebrisInTheRoom, ADiscardedChunkGoesWithItsBodyAtTheNextUpdate) {
    for (int i = 0; i < 3; ++i) ps.spawnDebris({0.5f + float(i), 2.0f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    DebrisChunk* first = ps.debris[0].get();
    DebrisChunk* last = ps.debris[2].get();
    const BodyId middle = ps.debris[1]->bodyId;
    ps.discardDebris(*ps.debris[1]);
    EXPECT_EQ(ps.debrisCubeCount(), 3);
    step();
    ASSERT_EQ(ps.debrisCubeCount(), 2);
    EXPECT_FALSE(physics.isValid(middle));
    EXPECT_EQ(ps.debris[0].get(), first);
    EXPECT_EQ(ps.debris[1].get(), last);
}

TEST_F(DebrisInTheRoom, ABleedingChunkSmearsTheFloorAsItSlides) {
    DebrisChunk& chunk = throwChunk({1.0f, 1.06f, 0.2f}, {0.0f, 0.0f, 6.0f});
    chunk.bleedTime = 10.0f;
    step(60);
    int floorStains = 0;
    for (const Stain& s : ps.stains) floorStains += stainNormal(s).y > 0.9f && stainCentre(s).y < kFloorTop + 0.01f ? 1 : 0;
    EXPECT_GT(floorStains, 0);
}

// A chunk that fell below the bottom of the grid left the map and goes with its
// body; one above the grid, beside it or on the floor stays until it gets there.
TEST_F(DebrisInTheRoom, AChunkBelowTheGridLeavesWithItsBody) {
    struct Case {
        const char* name;
        glm::vec3 from;
        bool afterOneStep, afterOneSecond;  // still in the list
    };
    const Case cases[] = {
        {"below the grid", {1.0f, -0.3f, 1.0f}, false, false},
        {"on the floor", {1.0f, 1.06f, 1.0f}, true, true},
        {"above the grid", {1.0f, 4.5f, 1.0f}, true, true},      // lands on the floor
        {"beside the grid, falling off it", {-1.0f, 0.5f, 1.0f}, true, false},
        {"far beside the grid, high up", {-10.0f, 30.0f, 1.0f}, true, true},
    };
    std::vector<BodyId> bodies;
    for (const Case& c : cases) {
        ps.spawnDebris(c.from, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
        physics.setAngularVelocity(ps.debris.back()->bodyId, glm::vec3(0.0f));
        bodies.push_back(ps.debris.back()->bodyId);
    }
    auto check = [&](bool Case::*expected, const char* when) {
        std::vector<BodyId> kept;
        for (const auto& chunk : ps.debris) kept.push_back(chunk->bodyId);
        std::vector<BodyId> expectedKept;
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + ", " + when);
            EXPECT_EQ(physics.isValid(bodies[i]), cases[i].*expected);
            if (cases[i].*expected) expectedKept.push_back(bodies[i]);
        }
        EXPECT_EQ(kept, expectedKept) << when;  // the others keep their order
    };
    step();
    check(&Case::afterOneStep, "after one step");
    step(60);
    check(&Case::afterOneSecond, "after one second");
}

// A chunk stuck to a wall is held there, not part of what lies below: it is not
// awake while it hangs, and the crumbs on the floor under it sleep. When it lets
// go it falls onto them, wakes them, and within a second or two of its landing
// it and they are asleep again.
TEST_F(DebrisInTheRoom, ACrumbBedUnderAStuckChunkSleepsAndSleepsAgainAfterItFalls) {
    DebrisChunk& chunk = throwChunk({2.0f, 2.0f, 2.0f}, {8.0f, 0.0f, 0.0f});
    stepUntilStuck(chunk, 1.0f);
    ASSERT_GE(chunk.stuckTimer, 0.0f);
    const glm::vec3 at(chunk.transform[3]);
    // Crumbs of stone on the floor just under it: 3 × 3, 6 cm apart.
    std::vector<BodyId> bed;
    for (int i = 0; i < 9; ++i) {
        ps.spawnDebris({at.x - 0.06f * float(i % 3), 1.02f, at.z + 0.06f * float(i / 3 - 1)}, glm::vec3(0.0f),
                       glm::vec3(0.5f), 0.02f, false);
        bed.push_back(ps.debris.back()->bodyId);
    }
    step(60);
    ASSERT_GE(chunk.stuckTimer, 0.0f) << "it sticks at least 4 s";
    EXPECT_FALSE(physics.isActive(chunk.bodyId)) << "a stuck chunk is not awake";
    for (const BodyId id : bed) EXPECT_FALSE(physics.isActive(id)) << "the bed sleeps under the stuck chunk";

    float held = 0.0f;
    while (chunk.stuckTimer >= 0.0f && held < 13.0f) {
        step();
        held += kStep;
    }
    ASSERT_TRUE(physics.isDynamic(chunk.bodyId)) << "it let go";
    // Down about a metre (under half a second), then the settling.
    bool woke = false, anyAwake = true;
    int steps = 0;
    for (; steps < 60 * 4 && anyAwake; ++steps) {
        step();
        anyAwake = physics.isActive(chunk.bodyId);
        for (const BodyId id : bed) {
            woke = woke || physics.isActive(id);
            anyAwake = anyAwake || physics.isActive(id);
        }
    }
    EXPECT_TRUE(woke) << "it lands on the bed";
    EXPECT_FALSE(anyAwake);
    EXPECT_LE(steps, 60 * 5 / 2) << "steps from letting go until all sleep (the fall takes under 30)";
}
