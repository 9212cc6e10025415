// The enemy gunship (its line of sight, bursts, being shot down and its crash)
// and the air strike call, on the small hand-built terrain of the structure
// tests. The player stands at (7, 0, 7); the gunship hovers 12 m away along -z.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "destruction/Disasters.h"
#include "structure_fixture.h"

using namespace objecttest;

namespace {

class GunshipWorld : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        world->feedback.recordStats = true;
        world->selfTest.playerInvulnerable = true;
        ASSERT_TRUE(world->spawnGunship());
        hover(glm::vec3(7.0f, 6.0f, -5.0f));
    }
    Gunship& ship() { return world->disasters.gunship; }
    // Puts the gunship at the point, facing the player, circling and ready to fire.
    void hover(const glm::vec3& at) {
        Gunship& g = ship();
        const glm::vec3 p = world->playerPosition();
        g.position = at;
        g.velocity = glm::vec3(0.0f);
        g.yaw = std::atan2(p.x - at.x, p.z - at.z);
        g.state = 1;
        g.burstCooldown = 0.0f;
        world->physics.setPositionAndRotation(g.body->body, at, glm::angleAxis(g.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    // A concrete wall 12 m high across the map between the gunship and the eye (z = 2 m).
    void wall() { build({0, 1, 40}, {63, 47, 41}, MatConcrete); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->updateGunship(kFrame);
    }
    double stat(const char* name) const { return world->feedback.stats.get(name); }
};

}  // namespace

TEST_F(GunshipWorld, ABlockedGunshipStartsNoBurstAndRetriesEverySixTenths) {
    EXPECT_FALSE(world->spawnGunship()) << "one at a time";
    wall();
    steps(1);
    EXPECT_LE(ship().windup, 0.0f);
    EXPECT_FLOAT_EQ(ship().burstCooldown, 0.6f);
    for (int i = 0; i < 45; ++i) {
        steps(1);
        EXPECT_LE(ship().windup, 0.0f);
        EXPECT_LE(ship().burstTime, 0.0f);
        EXPECT_GT(ship().burstCooldown, 0.0f);
        EXPECT_LE(ship().burstCooldown, 0.6f);
    }
    EXPECT_EQ(world->gunshipShotCount(), 0);
}

TEST_F(GunshipWorld, WithAClearViewItWindsUpOnlyWithinFiftyFiveMetres) {
    hover(glm::vec3(7.0f, 6.0f, 7.0f - 60.0f));
    steps(1);
    EXPECT_LE(ship().windup, 0.0f) << "60 m away";
    EXPECT_FLOAT_EQ(ship().burstCooldown, 0.6f);
    hover(glm::vec3(7.0f, 6.0f, -5.0f));
    steps(1);
    EXPECT_GT(ship().windup, 0.75f) << "0.8 s, counting down from this step";
    EXPECT_EQ(heardCount(Sfx::minigun_spin), 1);
    steps(60);
    EXPECT_GT(world->gunshipShotCount(), 0) << "the burst follows the spin-up";
}

TEST_F(GunshipWorld, ABurstStopsTheMomentAWallComesBetween) {
    wall();
    ship().burstTime = 1.5f;
    ship().shotTimer = 0.0f;
    steps(1);
    EXPECT_LE(ship().burstTime, 0.0f);
    EXPECT_EQ(world->gunshipShotCount(), 0);
    EXPECT_GE(ship().burstCooldown, 3.0f);
    EXPECT_LE(ship().burstCooldown, 5.5f);
}

TEST_F(GunshipWorld, ShotDownOnceAndDamageAfterwardsIsIgnored) {
    world->damageGunship(300.0f);
    EXPECT_NEAR(world->gunshipHealthFraction(), 400.0f / 700.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ship().hitFlash, 0.08f);
    world->damageGunship(500.0f);
    EXPECT_EQ(ship().state, 2);
    EXPECT_FLOAT_EQ(ship().health, 0.0f);
    EXPECT_EQ(stat("helicopteros"), 1.0);
    ASSERT_EQ(world->feedback.killFeed.size(), 1u);
    EXPECT_EQ(world->feedback.killFeed[0].detail, "DERRIBADO");
    EXPECT_TRUE(world->view.hitMarkerKill);
    world->damageGunship(500.0f);
    world->damageGunship(1.0f);
    EXPECT_EQ(stat("helicopteros"), 1.0);
    EXPECT_EQ(world->feedback.killFeed.size(), 1u);
    EXPECT_TRUE(world->isGunshipActive());
}

TEST_F(GunshipWorld, AFallingGunshipCrashesNineSecondsAfterBeingShotDown) {
    hover(glm::vec3(7.0f, 2000.0f, -5.0f));
    world->damageGunship(1000.0f);
    VoxelObject* body = ship().body;
    for (int i = 0; i < int(8.9f / kFrame); ++i) world->updateGunship(kFrame);
    EXPECT_TRUE(world->isGunshipActive()) << "still falling";
    for (int i = 0; i < 12; ++i) world->updateGunship(kFrame);
    EXPECT_FALSE(world->isGunshipActive());
    EXPECT_TRUE(body->destroyed);
    EXPECT_EQ(world->firePuddleCount(), 4);
}

TEST_F(GunshipWorld, ItCrashesWhenItMeetsTheGround) {
    hover(glm::vec3(0.0f, 3.0f, 0.0f));
    world->damageGunship(1000.0f);
    for (int i = 0; i < 120 && world->isGunshipActive(); ++i) world->updateGunship(kFrame);
    EXPECT_FALSE(world->isGunshipActive());
}

// ---------------------------------------------------------------------------
// Air strike call
// ---------------------------------------------------------------------------
namespace {

class AirStrikeCall : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        world->feedback.recordStats = true;
        world->placePlayerLookingAt(glm::vec3(-6.0f, 0.0f, -6.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // Looks at the floor `distance` metres from the player along +x +z.
    void aimAtFloor(float distance) {
        const glm::vec3 p = world->playerPosition();
        const glm::vec3 target(p.x + distance / std::sqrt(2.0f), 0.0f, p.z + distance / std::sqrt(2.0f));
        world->lookAtPoint(target);
    }
    bool showed(const std::string& text) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
};

}  // namespace

TEST_F(AirStrikeCall, AcceptedCallSpendsStockSetsTheCooldownAndRecordsTheStrike) {
    world->weapons.airStrikeStock = 2;
    aimAtFloor(10.0f);
    ASSERT_TRUE(world->callAirStrike());
    EXPECT_EQ(world->weapons.airStrikeStock, 1);
    EXPECT_FLOAT_EQ(world->disasters.airStrikeCooldown, 20.0f) << "outside zombie modes";
    ASSERT_EQ(world->disasters.airStrikes.size(), 1u);
    const AirStrike& strike = world->disasters.airStrikes[0];
    EXPECT_NEAR(strike.target.y, 0.0f, 0.05f) << "on the floor";
    EXPECT_TRUE(strike.playerOwned);
    EXPECT_EQ(strike.shellsFired, 0);
    EXPECT_EQ(world->feedback.stats.get("bombardeos"), 1.0);
    EXPECT_TRUE(showed("BOMBARDEO EN CAMINO"));
    EXPECT_EQ(heardCount(Sfx::radio_beep), 1);
    EXPECT_FALSE(world->callAirStrike()) << "the cooldown holds (the barrage runs it down)";

    world->disasters.airStrikeCooldown = 0.0f;
    world->weapons.airStrikeStock = 0;
    EXPECT_TRUE(world->callAirStrike()) << "no stock needed outside zombie modes";
    EXPECT_EQ(world->weapons.airStrikeStock, 0);
}

TEST_F(AirStrikeCall, RefusedCallsChangeNothing) {
    world->weapons.airStrikeStock = 3;
    struct Row {
        const char* name;
        std::function<void(World&)> set;
        std::function<void(World&)> undo;
        const char* message;
    };
    const Row rows[] = {
        {"too close", [&](World&) { aimAtFloor(5.9f); }, [](World&) {}, "MUY CERCA"},
        {"the sky", [](World& w) { w.lookAtPoint(w.eyePosition() + glm::vec3(0.0f, 10.0f, 1.0f)); }, [](World&) {},
         nullptr},
        {"dead", [&](World& w) { aimAtFloor(10.0f); w.player.dead = true; }, [](World& w) { w.player.dead = false; },
         nullptr},
        {"menu scene", [&](World& w) { aimAtFloor(10.0f); w.scenario.menuScene = true; },
         [](World& w) { w.scenario.menuScene = false; }, nullptr},
        {"cooldown", [&](World& w) { aimAtFloor(10.0f); w.disasters.airStrikeCooldown = 0.5f; },
         [](World& w) { w.disasters.airStrikeCooldown = 0.0f; }, nullptr},
    };
    for (const Row& r : rows) {
        world->feedback.hudMessages.clear();
        r.set(*world);
        const float cooldown = world->disasters.airStrikeCooldown;
        EXPECT_FALSE(world->callAirStrike()) << r.name;
        EXPECT_EQ(world->weapons.airStrikeStock, 3) << r.name;
        EXPECT_FLOAT_EQ(world->disasters.airStrikeCooldown, cooldown) << r.name;
        EXPECT_TRUE(world->disasters.airStrikes.empty()) << r.name;
        if (r.message) {
            EXPECT_TRUE(showed(r.message)) << r.name;
        } else {
            EXPECT_TRUE(world->feedback.hudMessages.empty()) << r.name;
        }
        r.undo(*world);
    }
}
