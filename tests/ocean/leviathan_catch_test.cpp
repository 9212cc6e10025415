// The scenario start of the sea monster and its catch: the jaws hold the player
// at the snout, the bite at 0.3 s kills a mortal player and spares an immortal
// one, and the jaws let go after 1.2 s.
#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "world/world_test_support.h"

namespace {

class LeviathanCatch : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->scenario.mapKind = 21;
        world->generateMap();
        run(30);  // the player settles on the trawler's deck
    }
    Leviathan& monster() { return leviathanState(*world); }
    void seconds(float s) { run(int(s * 60.0f + 0.5f)); }
};

TEST_F(LeviathanCatch, ScenarioStartPlacesItByStateAroundThePlayer) {
    struct Case {
        LeviathanState state;
        float offset;
        glm::vec3 fromPlayer;  // head minus the player's position, y absolute
        glm::vec3 dir;
        float speed;
        int passes;
        bool hunting;
    };
    const Case cases[] = {
        {LeviathanState::Ram, 30.0f, {1.5f, 390.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 2, true},
        {LeviathanState::Dive, 12.0f, {1.5f, 408.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 2, true},
        {LeviathanState::Pass, 20.0f, {20.0f, 411.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 8.0f, 1, true},
        {LeviathanState::Circle, -15.0f, {-15.0f, 411.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 8.0f, 2, true},
        {LeviathanState::Stalk, 40.0f, {40.0f, 411.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 8.0f, 2, false},
    };
    const glm::vec3 p = world->playerPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << int(c.state));
        monster().hits = 4;
        spawnLeviathan(*world, c.state, c.offset);
        const Leviathan& m = monster();
        EXPECT_TRUE(m.active);
        EXPECT_EQ(m.state, c.state);
        EXPECT_EQ(m.hits, 0);
        EXPECT_FLOAT_EQ(m.timer, 90.0f);
        EXPECT_NEAR(m.head.x, p.x + c.fromPlayer.x, 1e-4f);
        EXPECT_FLOAT_EQ(m.head.y, c.fromPlayer.y);
        EXPECT_NEAR(m.head.z, p.z + c.fromPlayer.z, 1e-4f);
        EXPECT_EQ(m.dir, c.dir);
        EXPECT_FLOAT_EQ(m.speed, c.speed);
        EXPECT_EQ(m.passes, c.passes);
        EXPECT_EQ(m.hunting, c.hunting);
        EXPECT_EQ(m.spine.size(), size_t(kLeviathanSpinePoints));
        EXPECT_EQ(m.segments.size(), size_t(kLeviathanSegments));
    }
    // No sea, no monster.
    world->scenario.mapKind = 2;
    world->generateMap();
    spawnLeviathan(*world, LeviathanState::Ram, 30.0f);
    EXPECT_FALSE(monster().active);
}

TEST_F(LeviathanCatch, TheBiteAtAThirdOfASecondKillsAMortalAndSparesAnImmortal) {
    for (const bool immortal : {false, true}) {
        SCOPED_TRACE(immortal ? "immortal" : "mortal");
        world->options.immortal = immortal;
        world->player.dead = false;
        world->player.hudHealth = 100.0f;
        boardBoatByIndex(*world, 0);
        ASSERT_TRUE(boatState(*world).boarded);
        spawnLeviathan(*world, LeviathanState::Ram, 6.0f);
        catchPlayer(*world);
        EXPECT_FALSE(boatState(*world).boarded);  // torn off the helm
        EXPECT_TRUE(monster().playerCaught);
        EXPECT_GT(world->view.cameraShake, 0.9f);

        seconds(0.2f);
        EXPECT_FALSE(world->player.dead);
        EXPECT_FALSE(monster().killDealt);
        // Held at the snout.
        const Leviathan& m = monster();
        const glm::vec3 mouth = m.head + 4.6f * m.dir - glm::vec3(0.0f, 1.0f, 0.0f);
        EXPECT_LT(glm::length(world->playerPosition() - mouth), 0.5f);

        seconds(0.3f);
        EXPECT_TRUE(m.killDealt);
        EXPECT_EQ(world->player.dead, !immortal);
        if (immortal) EXPECT_GT(world->player.hudHealth, 0.0f);
        else EXPECT_FLOAT_EQ(world->player.hudHealth, 0.0f);
        EXPECT_GE(m.catchTime, 0.0f);

        // The jaws let go 1.2 s of game time after the bite (a death slows the game).
        for (int frame = 0; frame < 600 && m.catchTime >= 0.0f; ++frame) {
            EXPECT_LE(m.catchTime, 1.2f + 1e-3f);
            run(1);
        }
        EXPECT_FLOAT_EQ(m.catchTime, -1.0f);
        EXPECT_TRUE(m.playerCaught);
    }
}

}  // namespace
