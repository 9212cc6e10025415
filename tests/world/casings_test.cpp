// Shell casings and barrel smoke in the headless World on the flat test map (its
// floor, a terrain chunk body, at y = 0): the newest 60, brass and shotgun shells,
// landing and clinks, sleep, their life, and the smoke of a hot barrel. Casings
// are dropped away from the seams between chunk bodies (every 8 m from x = 0 and
// z = 0), where a box lying across two bodies may sink into the floor.
#include <optional>
#include <vector>

#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

class Casings : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float volume, bool) {
            if (id == Sfx::shell_clink) clinks.push_back(world->time.clock + float(world->time.subStepsThisFrame) / 60.0f);
        };
        world->setAudio(&audio);
    }
    void TearDown() override {
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    void drop(const glm::vec3& at, bool large = false) { world->ejectShellCasing(at, glm::vec3(0.0f, -4.0f, 0.0f), large); }

    Audio audio;  // silent; the hook counts the clinks
    std::vector<float> clinks;
};

}  // namespace

TEST_F(Casings, TheSixtyFirstCasingRemovesTheFirstOnesBody) {
    for (int i = 0; i < 60; ++i) world->ejectShellCasing({0.1f * float(i), 1.0f, 3.0f}, glm::vec3(0.0f), false);
    const BodyId first = world->casings.shellCasings.front().bodyId;
    const BodyId second = world->casings.shellCasings[1].bodyId;
    ASSERT_TRUE(world->physics.isValid(first));
    world->ejectShellCasing({0.0f, 1.0f, 4.0f}, glm::vec3(0.0f), false);
    EXPECT_FALSE(world->physics.isValid(first));
    EXPECT_EQ(world->casingBodyCount(), 60);
    EXPECT_EQ(world->casingCount(), 61);
    EXPECT_EQ(world->casings.shellCasings.front().bodyId, second);  // the order is kept
}

TEST_F(Casings, ShotgunShellsAreRedAndTwiceTheSizeOfBrassCasings) {
    struct Case {
        bool large;
        glm::vec3 color;
        glm::vec3 half;
    };
    for (const Case c : {Case{false, {0.82f, 0.63f, 0.26f}, {0.005f, 0.005f, 0.014f}},
                         Case{true, {0.7f, 0.1f, 0.08f}, {0.009f, 0.009f, 0.028f}}}) {
        world->ejectShellCasing({0.0f, 1.0f, 3.0f}, {1.0f, 2.0f, 0.0f}, c.large);
        const ShellCasing& casing = world->casings.shellCasings.back();
        EXPECT_EQ(casing.color, c.color) << c.large;
        EXPECT_EQ(casing.halfExtents, c.half) << c.large;
        EXPECT_FLOAT_EQ(casing.life, 20.0f);
        EXPECT_FLOAT_EQ(world->physics.mass(casing.bodyId), 0.012f);
        EXPECT_EQ(world->physics.objectLayer(casing.bodyId), Layers::DEBRIS);
        EXPECT_NEAR(glm::length(world->physics.angularVelocity(casing.bodyId)), 25.0f, 1e-3f);
    }
}

TEST_F(Casings, ACasingDroppedOnTheGroundRestsOnItAsleepAndClinksOnce) {
    drop({0.4f, 0.6f, 3.0f});
    run(480);
    const ShellCasing& casing = world->casings.shellCasings.front();
    const float y = casing.transform[3].y;
    EXPECT_GT(y, 0.002f);  // on the floor, not sunk into it
    EXPECT_LT(y, 0.02f);
    EXPECT_TRUE(casing.landed);
    EXPECT_FALSE(world->physics.isActive(casing.bodyId));
    EXPECT_EQ(clinks.size(), 1u);
    run(60);
    EXPECT_EQ(clinks.size(), 1u);  // lying still, it never clinks again
}

TEST_F(Casings, ManyLandingTogetherClinkOnceAndThenAtMostEverySeventyMilliseconds) {
    for (int i = 0; i < 20; ++i) drop({0.5f, 0.6f, 1.0f + 0.2f * float(i)});
    run(120);
    ASSERT_FALSE(clinks.empty());
    EXPECT_LT(clinks.size(), 5u);  // all twenty landed within a few sub-steps
    for (size_t i = 1; i < clinks.size(); ++i) EXPECT_GE(clinks[i] - clinks[i - 1], 0.07f - 1e-4f);
    for (const ShellCasing& casing : world->casings.shellCasings) EXPECT_TRUE(casing.landed);
}

TEST_F(Casings, TheNewestSixtyFallAsleepOnTheGround) {
    for (int i = 0; i < 60; ++i) {
        world->ejectShellCasing({0.4f + 0.3f * float(i % 10), 0.5f + 0.05f * float(i / 10), 1.0f + 0.5f * float(i / 10)},
                                {1.5f, 1.0f, 0.3f}, i % 3 == 0);
    }
    run(720);
    int awake = 0;
    for (const ShellCasing& casing : world->casings.shellCasings) awake += world->physics.isActive(casing.bodyId) ? 1 : 0;
    EXPECT_EQ(awake, 0);
}

TEST_F(Casings, BrassAndShellsSleepWithinASecondOfLanding) {
    // Dropped from 0.6 m they land within 0.3 s; the library's own 2 s at rest
    // would keep them awake past 2 s, and sixty of them under gunfire cost a step.
    for (const bool large : {false, true}) {
        drop({large ? 1.4f : 0.4f, 0.6f, 3.0f}, large);
        run(80);
        const ShellCasing& casing = world->casings.shellCasings.back();
        EXPECT_FALSE(world->physics.isActive(casing.bodyId)) << (large ? "shell" : "brass");
        EXPECT_LT(casing.transform[3].y, 0.04f);  // asleep on the floor, not in the air
    }
}

TEST_F(Casings, ACasingGoesAfterTwentySecondsWithItsBody) {
    drop({0.4f, 0.6f, 3.0f});
    const BodyId body = world->casings.shellCasings.front().bodyId;
    run(1190);
    EXPECT_EQ(world->casingBodyCount(), 1);
    run(20);
    EXPECT_EQ(world->casingBodyCount(), 0);
    EXPECT_FALSE(world->physics.isValid(body));
    EXPECT_EQ(world->casingCount(), 1);
}

TEST_F(Casings, AHotBarrelSmokesAboveHeatPointFourAndCoolsByPointFourFiveASecond) {
    struct Case {
        float heat;
        bool smokes;
        float after;
    };
    for (const Case c : {Case{0.4f, false, 0.0f}, Case{1.5f, true, 1.05f}}) {
        world->particles.particles.clear();
        world->weapons.barrelHeat = c.heat;
        run(60);
        EXPECT_EQ(world->particleCount() > 0, c.smokes) << c.heat;
        EXPECT_NEAR(world->weapons.barrelHeat, c.after, 0.01f) << c.heat;
        for (const Particle& p : world->particles.particles) EXPECT_LT(p.gravityFactor, 0.0f);  // it rises
    }
}

TEST_F(Casings, ALevelResetRemovesEveryCasingBody) {
    drop({0.4f, 0.6f, 3.0f});
    const BodyId body = world->casings.shellCasings.front().bodyId;
    world->resetLevel();
    EXPECT_EQ(world->casingBodyCount(), 0);
    EXPECT_FALSE(world->physics.isValid(body));
}
