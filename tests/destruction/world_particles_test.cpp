// The particle system inside the World: options and resets, the sub-step and the
// frame, the lens blood, the landing dust of a dive, smoke clouds, transient
// lights and the scripts' accessors.
#include "app/settings.h"
#include "world/world_test_support.h"

using WorldParticles = HeadlessWorld;

namespace {

constexpr float kFloor = 0.0f;  // the flat test map's floor

}  // namespace

// Each level is applied to the same World in turn, so a budget must be set anew from the level and
// not scaled from the one before.
TEST_F(WorldParticles, TheGoreLevelSetsTheBudgets) {
    struct Case {
        int gore;
        int particles, debris, stains;
    };
    // Particles, debris and stains share one factor per level: 19200 / 4200, 1440 / 315 and 12800
    // / 2800 all come to about 4.57. The 7799 is one short of the 7800 this ratio gives, and the
    // comparison is exact, so a change in how the product is rounded shows here.
    for (const Case c : {Case{0, 4200, 315, 2800}, Case{1, 7799, 585, 5200}, Case{3, 19200, 1440, 12800}}) {
        Settings settings;
        settings.gore = c.gore;
        world->applySettings(settings);
        EXPECT_EQ(world->particles.particleCap, c.particles) << c.gore;
        EXPECT_EQ(world->particles.debrisCap, c.debris) << c.gore;
        EXPECT_EQ(world->particles.stainCap, c.stains) << c.gore;
        // The ember cap stays at 3500 at the three levels tried, outside the factor the other
        // budgets share.
        EXPECT_EQ(world->particles.emberCap, 3500) << c.gore;
    }
}

TEST_F(WorldParticles, ItPointsAtTheWorldsTerrainAndWaterAndCountsForTheTitle) {
    ParticleSystem& ps = world->particles;
    EXPECT_EQ(ps.terrain, &world->terrain);
    EXPECT_EQ(ps.water, &world->water);
    EXPECT_EQ(ps.physics, &world->physics);
    ps.spawnParticle({0.0f, 3.0f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.02f, false, 1.0f, false, 1.0f);
    ps.spawnDebris({0.0f, 3.0f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    EXPECT_EQ(world->particleCount(), 1);
    EXPECT_EQ(world->debrisCubeCount(), 1);
    EXPECT_TRUE(world->isSolidAt({0.0f, kFloor - 0.1f, 0.0f}));
    EXPECT_FALSE(world->isSolidAt({0.0f, kFloor + 0.1f, 0.0f}));
}

TEST_F(WorldParticles, EveryNewMapStartsEmptyButKeepsTheBudgets) {
    ParticleSystem& ps = world->particles;
    // 500 matches none of the gore budgets checked above, so finding it after newGame shows that
    // the cap was kept and not worked out again.
    ps.particleCap = 500;
    ps.spawnParticle({0.0f, 3.0f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.02f, false, 1.0f, false, 1.0f);
    ps.spawnDebris({0.0f, 3.0f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    // The id is copied before newGame because the chunk's entry is gone afterwards. Asking physics
    // about it then shows that the rigid body was removed too, not just the list entry.
    const BodyId chunk = ps.debris.front()->bodyId;
    ps.addSplat({0.0f, kFloor, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f);
    world->newGame(2, false);
    EXPECT_EQ(world->particleCount(), 0);
    EXPECT_EQ(world->debrisCubeCount(), 0);
    EXPECT_FALSE(world->physics.isValid(chunk));
    EXPECT_TRUE(ps.stains.empty());
    EXPECT_EQ(ps.particleCap, 500);
    EXPECT_EQ(ps.terrain, &world->terrain);
}

TEST_F(WorldParticles, TheSubStepMovesParticlesAndChunks) {
    ParticleSystem& ps = world->particles;
    // The first flag is true here and false in the other spawns of these tests; this is the
    // particle that must leave a stain where it lands.
    ps.spawnParticle({0.0f, 5.0f, 2.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.02f, true, 1.0f, false, 5.0f);
    ps.spawnDebris({1.0f, 3.0f, 2.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    run(120);
    EXPECT_EQ(world->particleCount(), 0);  // it fell onto the floor
    EXPECT_EQ(ps.stains.size(), 1u);
    EXPECT_TRUE(ps.bloodLandings.empty());  // the blood-and-water step drained it
    // Column 3 of the transform is its translation, so this reads the chunk's height: it started
    // at 3 and has to be below 1.
    EXPECT_LT(glm::vec3(ps.debris.front()->transform[3]).y, 1.0f);
}

TEST_F(WorldParticles, BloodFlyingAtTheCameraSplashesTheLens) {
    run(1);
    const glm::vec3 eye = world->leanEyePosition();
    world->particles.spawnBlood(eye + 0.5f * world->viewDirection(), glm::vec3(0.0f), 30, 1.0f, 1.0f, 2.0f);
    // The spawn itself raises screenBlood when it happens this close to the eye. It is read before
    // the next frame, which turns it into lens drops and sets it back to zero.
    EXPECT_GT(world->particles.screenBlood, 0.5f);
    run(1);
    EXPECT_FALSE(world->view.lensBlood.empty());
    EXPECT_EQ(world->particles.screenBlood, 0.0f);  // taken by the frame
}

TEST_F(WorldParticles, ADiveStartsOnlyWhileWalkingAndItsLandingRaisesDust) {
    run(30);
    world->startDive();
    run(5);
    EXPECT_FALSE(world->isDiving());  // standing still: no dive
    // The refused request must also be cleared; left pending, it would set off a dive by itself as
    // soon as the player began to walk.
    EXPECT_FALSE(world->player.diveRequested);

    PlayerInput walk;
    walk.moveZ = 1.0f;
    // The walk runs for 20 frames before the request, and the same input goes into the frame that
    // handles it, so the player is still moving when the dive is decided.
    run(20, kFrame, walk);
    world->startDive();
    run(1, kFrame, walk);
    EXPECT_TRUE(world->isDiving());
    EXPECT_LT(world->eyeHeight(), 1.62f);
    int frames = 0;
    // The limit of 300 frames turns a dive that never ends into a failed check below instead of a
    // hung test.
    while (world->isDiving() && frames < 300) {
        run(1);
        frames += 1;
    }
    EXPECT_FALSE(world->isDiving());
    EXPECT_GE(world->particleCount(), 10);  // the landing's dust
    // A negative gravity factor makes dust rise instead of fall. The loop covers the whole
    // particle list, so it also shows that nothing but dust was spawned on the way.
    for (const Particle& p : world->particles.particles) EXPECT_LT(p.gravityFactor, 0.0f);
}

TEST_F(WorldParticles, SmokeCloudsBreatheSmokeParticles) {
    world->addSmokeCloud({0.0f, kFloor, -4.0f});
    EXPECT_EQ(world->smokeCloudCount(), 1);
    // Read before a frame has run, so this is the age the cloud is created with.
    EXPECT_FLOAT_EQ(world->effects.smokePuffs[0].age, 2.5f);  // already thick
    run(30);
    EXPECT_GT(world->particleCount(), 0);
    world->setGrenadeType(1);
    EXPECT_EQ(world->weapons.grenadeType, 1);
}

TEST_F(WorldParticles, TheNewestTwentyFiveLightsAreKept) {
    // The x coordinate carries the index, so the ends of the list tell which light was dropped: of
    // 0 to 25, x = 0 goes and 1 to 25 remain in order.
    for (int i = 0; i < 26; ++i) world->addLight({float(i), 1.0f, 0.0f}, glm::vec3(1.0f), 3.0f, 0.5f);
    const std::vector<TransientLight>& lights = world->effects.transientLights;
    ASSERT_EQ(lights.size(), 25u);
    EXPECT_FLOAT_EQ(lights.front().light.pos.x, 1.0f);  // the first one went
    EXPECT_FLOAT_EQ(lights.back().light.pos.x, 25.0f);
    EXPECT_FLOAT_EQ(lights.back().maxLife, 0.5f);
    run(31);
    EXPECT_TRUE(lights.empty());
}

TEST_F(WorldParticles, TheRareParticleCheckSeesTheSystemsInstances) {
    std::string text;
    world->particles.addSplat({0.0f, kFloor, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f);
    EXPECT_EQ(world->countRareParticles(text), 0);
    // Column 0 of the model matrix is the x axis, so this stretches one stain a hundredfold and
    // makes it the single instance worth reporting.
    world->particles.stains[0].model[0] *= 100.0f;
    EXPECT_EQ(world->countRareParticles(text), 1);
    // rfind with position 0 can match at the start alone, so this asks whether the report begins
    // with the word.
    EXPECT_EQ(text.rfind("mancha ", 0), 0u);
}
