// The particle system's budgets and what each list does when full, the guards
// against broken input, and the blood that flies at the camera.
#include <cmath>
#include <limits>

#include "particle_fixture.h"
#include "world/WorldRules.h"

using namespace particletest;

namespace {

// Fills the particle system's lists up to and past their caps, feeds it broken numbers and fires
// blood bursts, then reads the lists back. A full particle or ember budget drops the newcomer,
// while a full debris list gives up its oldest chunk along with that chunk's physics body. The
// tests run on the ParticleRoom fixture, which seeds the random draws and sets up physics and
// terrain. None of them advances time, so they see the state right after a spawn or a clear and
// nothing has aged or moved.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void applyGore(ParticleSystem& ps, int level) {
    const GoreBudget budget = goreBudget(level);
    ps.particleCap = budget.particleCap;
    ps.debrisCap = budget.debrisCap;
    ps.stainCap = budget.stainCap;
}

void spawnDust(ParticleSystem& ps, int n) {
    for (int i = 0; i < n; ++i) ps.spawnParticle({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.02f, false, 1.0f, false, 1.0f);
}

}  // namespace

using ParticleBudgets = ParticleRoom;

TEST_F(ParticleBudgets, AtGoreLevelZeroThe4201stParticleIsDropped) {
    applyGore(ps, 0);
    spawnDust(ps, 4201);
    EXPECT_EQ(ps.particleCount(), 4200);
    // The 4200 live particles stay when the cap is raised, so only 3599 of the next 4000 fit.
    applyGore(ps, 1);
    spawnDust(ps, 4000);
    EXPECT_EQ(ps.particleCount(), 7799);  // not 7800: the budget is truncated in single precision
}

TEST_F(ParticleBudgets, FillingTheBudgetNeverMovesTheList) {
    // Spray spawned every sub-step must not reallocate (nor copy the live
    // particles) on its way to the cap; a second init keeps the live ones.
    ASSERT_GE(ps.particles.capacity(), size_t(ps.particleCap));
    spawnDust(ps, 10);
    // A vector that reallocates moves its storage, so an unchanged address after filling up shows
    // that the reserved room was enough. The last ten spawns go beyond the cap and are dropped.
    const Particle* first = ps.particles.data();
    spawnDust(ps, ps.particleCap);
    EXPECT_EQ(ps.particles.data(), first);
    EXPECT_EQ(ps.particleCount(), ps.particleCap);
    ps.clear();
    spawnDust(ps, 3);
    // Changing the cap only sets a number; the second init has to reserve the larger room while
    // keeping the three live particles.
    ps.particleCap = 20000;
    ps.init(renderer, physics);
    EXPECT_EQ(ps.particleCount(), 3);
    EXPECT_GE(ps.particles.capacity(), 20000u);
}

TEST_F(ParticleBudgets, The316thChunkEvictsTheOldestWithItsBody) {
    applyGore(ps, 0);
    for (int i = 0; i < 315; ++i) ps.spawnDebris({0.1f * float(i % 30), 5.0f, 0.1f * float(i / 30)}, glm::vec3(0.0f), glm::vec3(0.5f), 0.03f, false);
    ASSERT_EQ(ps.debrisCubeCount(), 315);
    // The id is copied because the chunk's record goes away with the eviction. The pointer to the
    // second chunk stays good, since the list holds its chunks by pointer.
    const BodyId oldest = ps.debris.front()->bodyId;
    const DebrisChunk* second = ps.debris[1].get();
    const int bodies = physics.bodyCount();

    ps.spawnDebris({2.0f, 6.0f, 2.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.03f, false);
    EXPECT_EQ(ps.debrisCubeCount(), 315);
    EXPECT_FALSE(physics.isValid(oldest));
    // One body leaves and one arrives, so a body left behind by the evicted chunk would show up as
    // one too many.
    EXPECT_EQ(physics.bodyCount(), bodies);
    EXPECT_EQ(ps.debris.front().get(), second);  // the others keep their order
}

TEST_F(ParticleBudgets, AChunkIsADebrisLayerBodyTaggedWithItsRecord) {
    ps.spawnDebris({1.0f, 2.0f, 1.0f}, {3.0f, 0.0f, 0.0f}, glm::vec3(0.5f), 0.05f, true);
    ASSERT_EQ(ps.debrisCubeCount(), 1);
    const DebrisChunk& chunk = *ps.debris.front();
    EXPECT_EQ(physics.objectLayer(chunk.bodyId), Layers::DEBRIS);
    EXPECT_TRUE(physics.isDynamic(chunk.bodyId));
    // The size passed in is half the cube's edge: 8 × 0.05³ m³ at 1000 kg/m³ gives 1 kg.
    EXPECT_NEAR(physics.mass(chunk.bodyId), 8.0f * 0.05f * 0.05f * 0.05f * 1000.0f, 1e-4f);
    const BodyTag* tag = tagOfKind(physics.userData(chunk.bodyId), BodyKind::DebrisChunk);
    ASSERT_NE(tag, nullptr);
    // The tag points back at the record itself, so a chunk's record must keep its address for as
    // long as its body lives.
    EXPECT_EQ(tag->owner, &chunk);
    EXPECT_NEAR(physics.linearVelocity(chunk.bodyId).x, 3.0f, 1e-4f);
    const float spin = glm::length(physics.angularVelocity(chunk.bodyId));
    EXPECT_GE(spin, 5.0f - 1e-3f);
    EXPECT_LT(spin, 25.0f + 1e-3f);
    EXPECT_GE(chunk.bleedTime, 0.5f);
    EXPECT_LT(chunk.bleedTime, 2.5f);
    EXPECT_EQ(chunk.stuckTimer, -1.0f);
}

TEST_F(ParticleBudgets, The3501stEmberIsDroppedWhileParticlesAreFarBelowBudget) {
    for (int i = 0; i < 3501; ++i) ps.spawnEmber({1.0f, 3.0f, 1.0f}, glm::vec3(0.0f), 0.02f, 1.0f);
    EXPECT_EQ(ps.liveEmbers, 3500);
    EXPECT_EQ(ps.particleCount(), 3500);
    // The serial counts embers that were accepted, so the dropped one does not advance it.
    EXPECT_EQ(ps.emberSerial, 3500);
    // The ember limit is separate from the particle cap, though embers also take up room in the
    // particle list.
    spawnDust(ps, 10);  // ordinary particles still fit
    EXPECT_EQ(ps.particleCount(), 3510);
}

TEST_F(ParticleBudgets, ClearEmptiesTheListsButKeepsBudgetsAndPendingLandings) {
    applyGore(ps, 3);
    spawnDust(ps, 5);
    ps.spawnEmber({1.0f, 3.0f, 1.0f}, glm::vec3(0.0f), 0.02f, 1.0f);
    ps.spawnDebris({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.5f), 0.05f, false);
    const BodyId body = ps.debris.front()->bodyId;
    ps.addSplat({1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.2f);
    ps.spawnBlastFlash({1.0f, 2.0f, 1.0f}, 0.5f);
    ps.bloodLandings.push_back(BloodLanding{});

    ps.clear();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(ps.liveEmbers, 0);
    EXPECT_EQ(ps.debrisCubeCount(), 0);
    EXPECT_FALSE(physics.isValid(body));
    EXPECT_TRUE(ps.stains.empty());
    EXPECT_EQ(ps.stainCursor, 0u);
    EXPECT_TRUE(ps.stainsDirty);
    EXPECT_TRUE(ps.fxShapes.empty());
    EXPECT_EQ(ps.bloodLandings.size(), 1u);
    // The serial keeps running after a clear: it still holds the one ember spawned above, while
    // the live count is back to 0.
    EXPECT_EQ(ps.emberSerial, 1);
    EXPECT_EQ(ps.particleCap, 19200);
    EXPECT_EQ(ps.debrisCap, 1440);
    EXPECT_EQ(ps.stainCap, 12800);
}

// ---------------------------------------------------------------------------
// Guards
// ---------------------------------------------------------------------------
TEST_F(ParticleBudgets, NonFiniteInputIsDroppedSilently) {
    const glm::vec3 ok(1.0f, 2.0f, 1.0f);
    // Each vector has one broken component, on a different axis each time, so a guard that tests
    // only one axis would let something through.
    const glm::vec3 bad[] = {{kNaN, 2.0f, 1.0f}, {1.0f, kInf, 1.0f}, {1.0f, 2.0f, -kInf}};
    for (const glm::vec3& b : bad) {
        ps.spawnParticle(b, glm::vec3(0.0f), kRed, 0.02f, true, 1.0f, false, 1.0f);
        ps.spawnParticle(ok, b, kRed, 0.02f, true, 1.0f, false, 1.0f);
        ps.spawnDebris(b, glm::vec3(0.0f), kRed, 0.05f, true);
        ps.spawnDebris(ok, b, kRed, 0.05f, true);
        ps.spawnEmber(b, glm::vec3(0.0f), 0.02f, 1.0f);
        ps.addSplat(b, {0.0f, 1.0f, 0.0f}, 0.2f);
        ps.addSplat(ok, b, 0.2f);
    }
    ps.spawnParticle(ok, glm::vec3(0.0f), kRed, kNaN, true, 1.0f, false, 1.0f);
    ps.spawnDebris(ok, glm::vec3(0.0f), kRed, kInf, true);
    ps.spawnEmber(ok, glm::vec3(0.0f), 0.02f, kNaN);  // an ember that could never end
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(ps.debrisCubeCount(), 0);
    // No terrain bodies are built in this test, so a body found here could only come from a chunk
    // that should have been refused.
    EXPECT_EQ(physics.bodyCount(), 0);
    EXPECT_TRUE(ps.stains.empty());
}

TEST_F(ParticleBudgets, AParticleWithoutALifeLivesOneAndAHalfToThreeSeconds) {
    for (const float life : {0.0f, -1.0f, kNaN}) ps.spawnParticle({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), kRed, 0.02f, false, 1.0f, false, life);
    ASSERT_EQ(ps.particleCount(), 3);
    for (const Particle& p : ps.particles) {
        EXPECT_GE(p.life, 1.5f);
        EXPECT_LT(p.life, 3.0f);
        // The starting life and size are fixed values here; they follow neither the drawn life nor
        // the size of 0.02 passed in.
        EXPECT_EQ(p.initialLife, 1.0f);
        EXPECT_EQ(p.initialSize, 0.05f);
    }
}

// ---------------------------------------------------------------------------
// Blood bursts
// ---------------------------------------------------------------------------
TEST_F(ParticleBudgets, ScreenBloodCountsOnlyUncolouredBloodInFrontOfTheEyeWithin2_4m) {
    ps.eyePosition = {0.0f, 1.6f, 0.0f};
    ps.viewDirection = {0.0f, 0.0f, 1.0f};
    struct Case {
        glm::vec3 at;
        bool coloured;
        float expected;
    };
    // The amount falls off in a straight line with distance: 10 drops at 1 m give (1 - 1/2.4) ×
    // 10, about 5.83. The point beside the view is only about 1 m away, so it is its direction
    // that rules it out.
    const Case cases[] = {
        {{0.0f, 1.6f, 1.0f}, false, (1.0f - 1.0f / 2.4f) * 10.0f},  // 1 m ahead
        {{0.0f, 1.6f, -1.0f}, false, 0.0f},                        // behind
        {{0.0f, 1.6f, 1.0f}, true, 0.0f},                          // a person's own colour
        {{0.0f, 1.6f, 2.5f}, false, 0.0f},                         // too far
        {{1.0f, 1.6f, 0.1f}, false, 0.0f},                         // beside the view
        {{0.0f, 1.6f, 0.005f}, false, 0.0f},                       // on the eye itself
    };
    for (const Case& c : cases) {
        // Reset for each case, so that blood from the case before cannot show up in the result.
        ps.screenBlood = 0.0f;
        ps.spawnBlood(c.at, glm::vec3(0.0f), 10, 1.0f, 1.0f, 2.0f, c.coloured ? std::optional(kRed) : std::nullopt);
        EXPECT_NEAR(ps.screenBlood, c.expected, 1e-4f) << c.at.z;
    }
}

TEST_F(ParticleBudgets, EndlessBloodTriplesABurst) {
    ps.bloodMultiplier = 3;
    ps.spawnBlood({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), 10, 1.0f, 1.0f, 3.0f);
    // 10 drops times the multiplier of 3; the speed and size ranges below apply to the extra drops
    // as well.
    EXPECT_EQ(countBlood(), 30);
    for (const Particle& p : ps.particles) {
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LT(speed, 3.0f + 1e-4f);
        EXPECT_GE(p.size, 0.012f);
        EXPECT_LT(p.size, 0.03f);
    }
}

TEST_F(ParticleBudgets, RainbowBloodIsASaturatedHueAndCustomColoursStay) {
    ps.rainbowBlood = true;
    ps.spawnBlood({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), 200, 1.0f, 1.0f, 2.0f);
    for (const Particle& p : ps.particles) {
        const float hi = std::max({p.color.r, p.color.g, p.color.b});
        const float lo = std::min({p.color.r, p.color.g, p.color.b});
        EXPECT_NEAR(hi, 0.85f, 1e-5f);  // full brightness at 0.85
        EXPECT_NEAR(lo, 0.0f, 1e-5f);   // full saturation
    }
    ps.particles.clear();
    const glm::vec3 green(0.62f, 0.72f, 0.16f);
    // Rainbow blood is still switched on here, so this shows that a colour passed in wins over it.
    ps.spawnBlood({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), 100, 1.0f, 1.0f, 2.0f, green);
    for (const Particle& p : ps.particles) {
        // The factor is worked out from green and then checked on the other two channels, so only
        // the brightness may vary. A factor of 0.8 gives (0.496, 0.576, 0.128).
        const float m = p.color.g / green.g;  // one factor for all three channels
        EXPECT_GE(m, 0.8f - 1e-5f);
        EXPECT_LT(m, 1.15f + 1e-5f);
        EXPECT_NEAR(p.color.r, green.r * m, 1e-5f);
        EXPECT_NEAR(p.color.b, green.b * m, 1e-5f);
    }
}

TEST_F(ParticleBudgets, TheBloodRedStaysInItsRanges) {
    // The colour is drawn at random, so many draws are needed to come near the ends of the ranges;
    // the lower ends are allowed, the upper ones are not.
    for (int i = 0; i < 500; ++i) {
        const glm::vec3 c = randomBloodColor();
        EXPECT_GE(c.r, 0.58f);
        EXPECT_LT(c.r, 0.78f);
        EXPECT_GE(c.g, 0.0f);
        EXPECT_LT(c.g, 0.04f);
        EXPECT_GE(c.b, 0.02f);
        EXPECT_LT(c.b, 0.05f);
    }
}
