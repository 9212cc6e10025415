// Impacts by surface kind, the ricochet rule and what a bullet leaves on a
// surface through the World, with and without a sound engine.
#include <cmath>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "particle_fixture.h"
#include "voxel/FxRandom.h"
#include "world/world_test_support.h"

using namespace particletest;

namespace {

// Fires single impacts into a particle system or a whole World and checks what they leave:
// particles, flashes, stains, lights and sounds. The direct tests call spawnImpactEffect and boil
// the result down to a few tallies, which the case tables compare with exact numbers. The World
// tests go through shotSurfaceEffect, where a ricochet may add fast sparks or a second sound, so
// they tell the two apart by speed or by order. Particles, shapes and stains pile up in the shared
// system, so a count means one impact only after a clear.
struct Census {
    int particles = 0;
    int glowing = 0;
    int rising = 0;  // dust puffs and clouds
    int shapes = 0;
};

// Reads the state as spawned, with no update in between. One particle can count in several
// tallies, as they test separate fields, while shapes live in their own list and are not part of
// the particle total.
Census census(const ParticleSystem& ps) {
    Census c;
    c.particles = ps.particleCount();
    for (const Particle& p : ps.particles) {
        c.glowing += p.emissive ? 1 : 0;
        c.rising += p.gravityFactor < 0.0f ? 1 : 0;
    }
    c.shapes = int(ps.fxShapes.size());
    return c;
}

const glm::vec3 kStone(0.5f, 0.5f, 0.5f);

}  // namespace

using ImpactEffects = ParticleRoom;

TEST_F(ImpactEffects, WhatEachSurfaceKindThrowsAtStrengthZero) {
    // The four numbers follow the order of the fields of Census. For glass that is 2 + 4 + 14 = 20
    // particles, 4 sparks + 5 glinting shards (the 1st, 4th, 7th, 10th and 13th) = 9 glowing, 2
    // rising and 1 shape.
    struct Case {
        uint32_t kind;
        Census expected;
    };
    // earth: 2 puffs, 6 clods, 6 clouds; stone: 2 puffs, 4 sparks, a flash, 3 chips, 3
    // clouds; metal: 2 puffs, 10 sparks and a flash, 12 hot sparks and a bright flash;
    // wood: 2 puffs, 5 chips, 3 splinters; glass: 2 puffs, 4 sparks and a flash, 14
    // shards, every third glinting; beyond: the puffs.
    const Case cases[] = {
        {SurfaceKind::Earth, {14, 0, 8, 0}}, {SurfaceKind::Stone, {12, 4, 5, 1}}, {SurfaceKind::Metal, {24, 22, 2, 2}},
        {SurfaceKind::Wood, {10, 0, 2, 0}},  {SurfaceKind::Glass, {20, 9, 2, 1}}, {5, {2, 0, 2, 0}},
        {17, {2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the exact counts would include the previous surface's particles and shapes.
        ps.clear();
        ps.spawnImpactEffect({1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, kStone, c.kind, 0.0f);
        const Census got = census(ps);
        EXPECT_EQ(got.particles, c.expected.particles);
        EXPECT_EQ(got.glowing, c.expected.glowing);
        EXPECT_EQ(got.rising, c.expected.rising);
        EXPECT_EQ(got.shapes, c.expected.shapes);
    }
}

// For earth the clods grow from 6 at strength 0 to 22 at 1 and 34 at 1.8, while the clouds stay at
// 6. Metal keeps its total of 24 even at strength 50, so a heavier hit must not eat further into
// the particle budget there.
TEST_F(ImpactEffects, StrengthAddsDebrisButAMetalHitAlwaysHasTwoPuffs) {
    ps.spawnImpactEffect({1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, kStone, SurfaceKind::Earth, 1.8f);
    EXPECT_EQ(census(ps).particles, 49);  // 9 puffs, 34 clods, 6 clouds
    for (const float strength : {0.0f, 1.0f, 1.8f, 50.0f}) {
        ps.clear();
        ps.spawnImpactEffect({1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, kStone, SurfaceKind::Metal, strength);
        EXPECT_EQ(census(ps).rising, 2) << strength;
        EXPECT_EQ(census(ps).particles, 24) << strength;
    }
}

TEST_F(ImpactEffects, EarthFliesUpwardsEvenFromAWall) {
    ps.spawnImpactEffect({2.9f, 2.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, kStone, SurfaceKind::Earth, 1.0f);
    int clods = 0;
    for (const Particle& p : ps.particles) {
        // Clods are the particles with full gravity; puffs and clouds have a negative factor and
        // are passed over.
        if (p.gravityFactor != 1.0f) continue;
        clods += 1;
        EXPECT_GT(p.velocity.y, 0.0f);
        // The comparison is exact, so clods start without any scatter in position: 2.9 along the
        // normal (-1, 0, 0) by 0.02 gives 2.88.
        EXPECT_EQ(p.position, glm::vec3(2.88f, 2.0f, 1.0f));  // 2 cm off the surface
    }
    // The count also keeps the loop from passing merely because no clod was found.
    EXPECT_EQ(clods, 22);
}

// An impact is looks only: it draws on the looks-only source and never moves
// the game's generator, whatever room the particle budget has. With the budget
// full nothing is spawned and the flashes still show; full halfway, the first
// particles are the same ones as with room for all.
TEST_F(ImpactEffects, TheBudgetDecidesWhatShowsButNeverMovesTheGameGenerator) {
    const uint32_t kinds[] = {SurfaceKind::Earth, SurfaceKind::Stone, SurfaceKind::Metal, SurfaceKind::Wood,
                              SurfaceKind::Glass, 5u};
    const float strengths[] = {0.0f, 0.35f, 1.0f, 1.4f};
    // Both generators outlive this test and are overwritten for each case, so their state is kept
    // here and put back at the end.
    const uint64_t saved = rng();
    const FxRng savedLooks = fxRng();
    const glm::vec3 normal = glm::normalize(glm::vec3(0.3f, 1.0f, -0.2f));
    for (const uint32_t kind : kinds) {
        for (const float strength : strengths) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " strength " << strength);
            // Each pair of kind and strength gets its own seed: the strengths give 0, 1, 4 and 5
            // after truncation, which fit below the step of 16 between kinds. Kind 5 at strength
            // 1.4 adds 80 + 5 = 85.
            const uint64_t seed = 0x5EED0000u + kind * 16u + uint64_t(strength * 4.0f);
            // Replays the same impact under a given budget. Both generators are set back to the
            // seed first, so the runs of one case can differ only through the cap.
            const auto impact = [&](int32_t cap) {
                ps.clear();
                ps.particleCap = cap;
                rng() = seed;
                fxRng().counter = seed;
                ps.spawnImpactEffect({1.0f, 1.0f, 1.0f}, normal, kStone, kind, strength);
                EXPECT_EQ(rng(), seed) << "budget " << cap;
            };
            // The reference run, with room for everything; the two runs after it are measured
            // against what it spawned.
            impact(12000);
            const int spawned = ps.particleCount();
            // Two or more are needed so that half of them is at least one particle, or the
            // comparison below would have nothing to check.
            ASSERT_GE(spawned, 2);
            // Shows that the impact really drew from the looks-only source, which gives the
            // unchanged game generator its meaning.
            EXPECT_NE(fxRng().counter, seed);
            // A copy, because the next run clears the list.
            const std::vector<Particle> first(ps.particles.begin(), ps.particles.begin() + spawned / 2);
            const int shapes = int(ps.fxShapes.size());

            impact(0);
            EXPECT_EQ(ps.particleCount(), 0);
            EXPECT_EQ(int(ps.fxShapes.size()), shapes);

            // A metal hit spawns 24, so the cap here is 12. The survivors must be the first 12 in
            // spawn order: a full budget cuts off the tail and does not thin out or reshuffle the
            // rest.
            impact(spawned / 2);
            ASSERT_EQ(ps.particleCount(), spawned / 2);
            for (size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(ps.particles[i].velocity, first[i].velocity) << i;
                EXPECT_EQ(ps.particles[i].color, first[i].color) << i;
                EXPECT_EQ(ps.particles[i].life, first[i].life) << i;
            }
            ps.particleCap = 12000;
        }
    }
    rng() = saved;
    fxRng() = savedLooks;
}

TEST_F(ImpactEffects, MaterialsChooseTheirSurfaceKind) {
    struct Case {
        uint8_t material;
        uint32_t kind;
    };
    // The input is a plain byte, so numbers without a kind of their own need an answer too: 0, 31
    // and even 255 come out as earth.
    const Case cases[] = {{11, SurfaceKind::Wood},  {25, SurfaceKind::Wood},  {12, SurfaceKind::Metal},
                          {27, SurfaceKind::Glass}, {13, SurfaceKind::Stone}, {18, SurfaceKind::Stone},
                          {30, SurfaceKind::Stone}, {17, SurfaceKind::Stone}, {14, SurfaceKind::Earth},
                          {23, SurfaceKind::Earth}, {0, SurfaceKind::Earth},  {31, SurfaceKind::Earth},
                          {255, SurfaceKind::Earth}};
    // The cast makes a failure print the number; a uint8_t would be streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(surfaceKindOfMaterial(c.material), c.kind) << int(c.material);
}

TEST(Ricochet, TheChanceGrowsWithTheGrazingAngleOffStoneAndMetalOnly) {
    const glm::vec3 wall(0.0f, 0.0f, 1.0f);
    const glm::vec3 straight(0.0f, 0.0f, -1.0f);
    // Against the wall's normal this direction has a dot product of about -0.01, almost parallel
    // to the surface, where the straight shot has -1. Between the two the chance rises by 0.45 for
    // stone and for metal alike.
    const glm::vec3 grazing = glm::normalize(glm::vec3(1.0f, 0.0f, -0.01f));
    struct Case {
        glm::vec3 direction;
        uint32_t kind;
        float chance;
    };
    const Case cases[] = {
        {straight, SurfaceKind::Stone, 0.06f}, {grazing, SurfaceKind::Stone, 0.51f},
        {straight, SurfaceKind::Metal, 0.18f}, {grazing, SurfaceKind::Metal, 0.63f},
        {grazing, SurfaceKind::Earth, 0.0f},   {grazing, SurfaceKind::Wood, 0.0f},
        {grazing, SurfaceKind::Glass, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ricochetChance(c.direction, wall, c.kind), c.chance, 0.01f) << c.kind;
}

// ---------------------------------------------------------------------------
// Through the World
// ---------------------------------------------------------------------------
using ShotSurfaceEffects = HeadlessWorld;

TEST_F(ShotSurfaceEffects, WithoutASoundEngineEveryVisualStillHappens) {
    ASSERT_EQ(world->audio, nullptr);
    ParticleSystem& ps = world->particles;
    const glm::vec3 point(0.0f, 1.0f, 3.0f), normal(0.0f, 0.0f, -1.0f), into(0.0f, 0.0f, 1.0f);
    world->shotSurfaceEffect(point, normal, into, 12, glm::vec3(0.6f), 1.0f, true, false);  // metal
    int impact = 0;  // a ricochet's sparks fly at 12 m/s and more
    // Even a straight shot at metal ricochets with a chance of about 0.18. Counting only the
    // slower particles keeps the expected 24 the same whether or not that happens.
    for (const Particle& p : ps.particles) impact += glm::length(p.velocity) < 12.0f ? 1 : 0;
    EXPECT_EQ(impact, 24);
    EXPECT_EQ(ps.fxShapes.size(), 2u);
    EXPECT_EQ(ps.stains.size(), 2u);  // the hole and its darker centre
    ASSERT_EQ(world->effects.transientLights.size(), 1u);
    EXPECT_FLOAT_EQ(world->effects.transientLights[0].light.radius, 2.5f);

    ps.clear();
    // The lights belong to the world's effects and not to the particle system, so they need a
    // clear of their own. The stains do go with ps.clear(), which is why two are expected again
    // below and not four.
    world->effects.transientLights.clear();
    world->shotSurfaceEffect(point, normal, into, 12, glm::vec3(0.6f), 1.0f, true, true);  // reduced
    // No speed filter is needed here, since the reduced form never ricochets.
    EXPECT_EQ(ps.particleCount(), 3);
    EXPECT_EQ(ps.stains.size(), 2u);
    EXPECT_TRUE(world->effects.transientLights.empty());  // the flash only in the full form

    ps.clear();
    world->shotSurfaceEffect(point, normal, into, 27, glm::vec3(0.6f), 1.0f, true, false);  // glass
    world->shotSurfaceEffect(point, normal, into, 27, glm::vec3(0.6f), 1.0f, true, true);
    EXPECT_TRUE(ps.stains.empty());  // glass keeps no hole
}

TEST_F(ShotSurfaceEffects, AGrazingShotOffMetalOftenRicochetsInBrightSparks) {
    rng() = 0x5EEDu;
    ParticleSystem& ps = world->particles;
    const glm::vec3 normal(0.0f, 1.0f, 0.0f);
    const glm::vec3 grazing = glm::normalize(glm::vec3(1.0f, -0.02f, 0.0f));
    int ricochets = 0;
    constexpr int kShots = 300;
    // One shot per round on an emptied system, so any fast spark belongs to this shot. A ricochet
    // shows itself by exactly three of them, and the rounds that have some are tallied.
    for (int i = 0; i < kShots; ++i) {
        ps.clear();
        world->shotSurfaceEffect({0.0f, 0.0f, 3.0f}, normal, grazing, 12, glm::vec3(0.6f), 1.0f, false, false);
        int fast = 0;
        for (const Particle& p : ps.particles) fast += glm::length(p.velocity) >= 12.0f ? 1 : 0;
        if (fast == 0) continue;
        EXPECT_EQ(fast, 3);
        ricochets += 1;
        for (const Particle& p : ps.particles) {
            if (glm::length(p.velocity) < 12.0f) continue;
            // Mirroring (1, -0.02, 0) at the floor gives (1, 0.02, 0), so the sparks keep
            // travelling towards positive x.
            EXPECT_GT(p.velocity.x, 0.0f);  // on along the mirrored ray
            EXPECT_EQ(p.gravityFactor, 0.3f);
            EXPECT_TRUE(p.emissive);
        }
    }
    // With a chance near 0.63, one deviation over 300 shots is about 0.028, so 0.09 allows a
    // little over three, or 27 shots either way.
    EXPECT_NEAR(float(ricochets) / kShots, ricochetChance(grazing, normal, SurfaceKind::Metal), 0.09f);

    ricochets = 0;
    for (int i = 0; i < kShots; ++i) {
        ps.clear();
        world->shotSurfaceEffect({0.0f, 0.0f, 3.0f}, normal, grazing, 11, glm::vec3(0.6f), 1.0f, false, false);  // wood
        // This adds up sparks and not shots, which is enough because the expected total is zero.
        for (const Particle& p : ps.particles) ricochets += glm::length(p.velocity) >= 12.0f ? 1 : 0;
    }
    EXPECT_EQ(ricochets, 0);
}

// Each surface sounds its own impact, leaves at a whisper; the reduced form
// next to a body plays the soft sound of metal, wood or anything else at 0.45.
// A shot straight on, whose first sound is the impact (a ricochet follows it).
TEST_F(ShotSurfaceEffects, EachSurfaceSoundsItsImpactAndTheReducedFormSoftly) {
    struct Heard {
        Sfx id;
        float volume;
    };
    std::vector<Heard> heard;
    Audio audio;
    // The hook stands in for hearing: it notes the id and volume of each sound in order and
    // ignores position and the last flag.
    audio.hook = [&heard](Sfx id, std::optional<glm::vec3>, float volume, bool) { heard.push_back({id, volume}); };
    world->setAudio(&audio);
    struct Case {
        const char* name;
        uint8_t material;
        Sfx full;
        float volume;
        Sfx reduced;
    };
    // Leaves share the sound of dirt but play it at 0.3 where dirt has 0.75, so volume depends on
    // the material and not just on its surface kind. In the reduced column concrete, bedrock and
    // glass fall back to the dirt sound.
    const Case cases[] = {
        {"dirt", 15, Sfx::imp_dirt, 0.75f, Sfx::imp_dirt},
        {"leaves", 23, Sfx::imp_dirt, 0.3f, Sfx::imp_dirt},
        {"concrete", 18, Sfx::imp_concrete, 0.8f, Sfx::imp_dirt},
        {"bedrock", 17, Sfx::imp_concrete, 0.8f, Sfx::imp_dirt},
        {"metal", 12, Sfx::imp_metal, 0.8f, Sfx::imp_metal},
        {"wood", 11, Sfx::imp_wood, 0.75f, Sfx::imp_wood},
        {"charcoal", 25, Sfx::imp_wood, 0.75f, Sfx::imp_wood},
        {"glass", 27, Sfx::imp_glass, 0.6f, Sfx::imp_dirt},
        {"past the table", 40, Sfx::imp_dirt, 0.75f, Sfx::imp_dirt},
    };
    const glm::vec3 point(0.0f, 1.0f, 3.0f), normal(0.0f, 0.0f, -1.0f), into(0.0f, 0.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reduced : {false, true}) {
            heard.clear();
            world->shotSurfaceEffect(point, normal, into, c.material, glm::vec3(0.6f), 1.0f, true, reduced);
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard[0].id, reduced ? c.reduced : c.full);
            EXPECT_FLOAT_EQ(heard[0].volume, reduced ? 0.45f : c.volume);
            if (reduced) {
                EXPECT_EQ(heard.size(), 1u) << "no ricochet next to a body";
            }
            // In the full form a ricochet is left to chance, so the number of sounds is not fixed;
            // only what may follow the impact is.
            for (size_t i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i].id, Sfx::ricochet);
        }
    }
    // The Audio is local to this test, so the world has to let go of it before it is destroyed.
    world->setAudio(nullptr);
}
