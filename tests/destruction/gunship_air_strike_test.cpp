// The enemy gunship (its line of sight, bursts, being shot down and its crash)
// and the air strike call, on the small hand-built terrain of the structure
// tests. The player stands at (7, 0, 7); the gunship hovers 12 m away along -z.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "destruction/Disasters.h"
#include "structure_fixture.h"

using namespace objecttest;

namespace {

// Puts the enemy gunship and the air strikes through chosen moments and checks the state they
// leave behind. GunshipWorld steps updateGunship and Barrage steps updateAirStrikes without the
// full world update, so timers can be read at exact frames; AirStrikeCall makes calls and steps
// nothing. The tests write cooldowns, burst timers and strike clocks straight into
// world->disasters to reach the moment of interest at once. Results are read back from that same
// state and from the stats, HUD messages, kill feed and recorded sounds.
class GunshipWorld : public StructureWorld {
protected:
    // The base setup runs first because the lines after it use the world. Recording is switched on
    // so that stat() has counts to read, and the player is invulnerable so that a burst cannot end
    // the scene. A fatal failure here makes gtest skip the test body, which would otherwise use a
    // gunship that was not spawned.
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
        // Yaw 0 faces +z, since atan2 takes x first: from (7, 6, -5) to a player at (7, 0, 7) it
        // is atan2(0, 12) = 0. The physics body gets the same position and yaw below, so the
        // record and the body agree before the next step.
        g.yaw = std::atan2(p.x - at.x, p.z - at.z);
        g.state = 1;
        // With no cooldown left the very next step decides about a burst, so one call of steps(1)
        // is enough to see the answer.
        g.burstCooldown = 0.0f;
        world->physics.setPositionAndRotation(g.body->body, at, glm::angleAxis(g.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    // A concrete wall 12 m high across the map between the gunship and the eye (z = 2 m).
    void wall() { build({0, 1, 40}, {63, 47, 41}, MatConcrete); }
    // Runs the gunship's update alone; bodies, people and sounds waiting for the full world update
    // stay as they are.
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
    // 45 frames are 0.75 s, so the loop passes the retry at 0.6 s (36 frames). The cooldown must
    // stay above 0 even there: the refused retry sets it back within the same step.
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
    // Moving the gunship through hover() also clears the 0.6 s left by the refusal, so the clear
    // view is judged in the next step and not 36 frames later.
    hover(glm::vec3(7.0f, 6.0f, -5.0f));
    steps(1);
    // One frame has already been taken off: 0.8 - 1/60 is about 0.783, which is why the bound is
    // 0.75 and not 0.8.
    EXPECT_GT(ship().windup, 0.75f) << "0.8 s, counting down from this step";
    EXPECT_EQ(heardCount(Sfx::minigun_spin), 1);
    // One second outlasts the rest of the spin-up, leaving about 0.2 s for the first shots.
    steps(60);
    EXPECT_GT(world->gunshipShotCount(), 0) << "the burst follows the spin-up";
}

TEST_F(GunshipWorld, ABurstStopsTheMomentAWallComesBetween) {
    wall();
    // The burst is started by hand with a shot due at once, so a count of 0 shots shows that the
    // view is checked before the gun fires. The pause afterwards is the long one of 3 to 5.5 s,
    // not the 0.6 s of a burst that never began.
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
    // Only 400 of the 700 points are left, so 500 overshoots and health has to stop at exactly 0.
    world->damageGunship(500.0f);
    EXPECT_EQ(ship().state, 2);
    EXPECT_FLOAT_EQ(ship().health, 0.0f);
    EXPECT_EQ(stat("helicopteros"), 1.0);
    ASSERT_EQ(world->feedback.killFeed.size(), 1u);
    EXPECT_EQ(world->feedback.killFeed[0].detail, "DERRIBADO");
    EXPECT_TRUE(world->view.hitMarkerKill);
    // The wreck is still falling and still counts as active, so it can be hit again; neither the
    // kill stat nor the kill feed may grow from that.
    world->damageGunship(500.0f);
    world->damageGunship(1.0f);
    EXPECT_EQ(stat("helicopteros"), 1.0);
    EXPECT_EQ(world->feedback.killFeed.size(), 1u);
    EXPECT_TRUE(world->isGunshipActive());
}

TEST_F(GunshipWorld, AFallingGunshipCrashesNineSecondsAfterBeingShotDown) {
    // From 2000 m the ground is out of reach: nine seconds of free fall cover about 400 m. The
    // crash can therefore come only from the time limit.
    hover(glm::vec3(7.0f, 2000.0f, -5.0f));
    world->damageGunship(1000.0f);
    // The pointer is taken before the crash so that the body's destroyed flag can be checked once
    // the gunship is no longer active.
    VoxelObject* body = ship().body;
    for (int i = 0; i < int(8.9f / kFrame); ++i) world->updateGunship(kFrame);
    EXPECT_TRUE(world->isGunshipActive()) << "still falling";
    // Twelve frames add 0.2 s to the 8.9 s already run, which carries the fall past nine seconds
    // with a margin for rounding.
    for (int i = 0; i < 12; ++i) world->updateGunship(kFrame);
    EXPECT_FALSE(world->isGunshipActive());
    EXPECT_TRUE(body->destroyed);
    EXPECT_EQ(world->firePuddleCount(), 4);
}

TEST_F(GunshipWorld, ItCrashesWhenItMeetsTheGround) {
    hover(glm::vec3(0.0f, 3.0f, 0.0f));
    world->damageGunship(1000.0f);
    // Two seconds at most, far short of the nine-second limit, so a crash within the loop must
    // come from meeting the ground.
    for (int i = 0; i < 120 && world->isGunshipActive(); ++i) world->updateGunship(kFrame);
    EXPECT_FALSE(world->isGunshipActive());
}

// ---------------------------------------------------------------------------
// Air strike call
// ---------------------------------------------------------------------------
namespace {

// Fixture for the call itself: the player stands in a corner with open floor ahead along +x +z,
// and no barrage update runs, so a cooldown or a recorded strike stays just as the call left it.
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
        // Dividing by the square root of 2 splits the distance evenly over x and z. From (-6, -6),
        // 10 m adds 7.07 to each and aims at about (1.07, 0, 1.07).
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

    // With the cooldown cleared, the empty stock is the one thing left that could refuse the call.
    // It is accepted and the stock stays at 0 instead of going negative.
    world->disasters.airStrikeCooldown = 0.0f;
    world->weapons.airStrikeStock = 0;
    EXPECT_TRUE(world->callAirStrike()) << "no stock needed outside zombie modes";
    EXPECT_EQ(world->weapons.airStrikeStock, 0);
}

// Strikes bought in the shop and strikes earned by a kill chain are one stock
// to the call: a call takes exactly one, the bought ones first.
TEST_F(AirStrikeCall, ACallSpendsOneStrikeBoughtOrEarnedTheBoughtFirst) {
    struct Case {
        int bought, earned;
        int boughtAfter, earnedAfter;
    };
    // In the first row one bought and one earned become 0 and 1, so the earned strike is kept. The
    // last row has neither, yet the call is accepted and both counts stay at 0.
    const Case cases[] = {{1, 1, 0, 1}, {2, 0, 1, 0}, {0, 2, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bought " << c.bought << ", earned " << c.earned);
        // The accepted call of the previous row left a cooldown that would refuse this one.
        world->disasters.airStrikeCooldown = 0.0f;
        world->weapons.airStrikeStock = c.bought;
        world->kills.airStrikeStock = c.earned;
        aimAtFloor(10.0f);
        ASSERT_TRUE(world->callAirStrike());
        EXPECT_EQ(world->weapons.airStrikeStock, c.boughtAfter);
        EXPECT_EQ(world->kills.airStrikeStock, c.earnedAfter);
    }
}

TEST_F(AirStrikeCall, RefusedCallsChangeNothing) {
    world->weapons.airStrikeStock = 3;
    // One reason for refusal: set brings it about, undo removes it so the next row fails for its
    // own reason alone, and a null message means that the refusal must be silent.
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
        // Read after set, because the cooldown row puts 0.5 there itself; the check is that the
        // refused call leaves the value alone.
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

// ---------------------------------------------------------------------------
// Air strike barrage
// ---------------------------------------------------------------------------
namespace {

// Fixture for the shells: it keeps its own clock, advances the strikes alone, and notes where and
// when sounds are placed.
class Barrage : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        // Assigning the hook replaces the one before it, so it must fill heard as well as placed.
        // Sounds without a position go into heard only. The time stored is the clock before the
        // current frame, as runUntil adds the frame after the update.
        audio.hook = [this](Sfx id, std::optional<glm::vec3> at, float volume, bool) {
            heard.push_back({id, volume});
            if (at) placed.push_back({id, *at, elapsed});
        };
    }
    struct PlacedSound {
        Sfx id;
        glm::vec3 at;
        float when;
    };
    // Runs the barrage frame by frame up to `until` seconds, noting when shells fall.
    void runUntil(float until) {
        // The small tolerance keeps rounding in the summed frames from adding one frame too many.
        while (elapsed < until - 1e-4f) {
            // An empty list counts as all six shells fired, so the frame that removes a finished
            // strike adds no times. Only the first strike is watched; a test should run one at a
            // time.
            const int before = strikes().empty() ? 6 : strikes()[0].shellsFired;
            world->updateAirStrikes(kFrame);
            elapsed += kFrame;
            const int after = strikes().empty() ? 6 : strikes()[0].shellsFired;
            for (int n = before; n < after; ++n) shellTimes.push_back(elapsed);
        }
    }
    std::vector<AirStrike>& strikes() { return world->disasters.airStrikes; }
    // Where the blasts went off: the bang, played at once or delayed by distance.
    std::vector<glm::vec3> blasts() const {
        // Bangs already played come before the delayed ones, so the order matches the shells as
        // long as they all end up in the same list.
        std::vector<glm::vec3> out;
        for (const PlacedSound& s : placed)
            if (s.id == Sfx::explosion) out.push_back(s.at);
        for (const DelayedSound& s : world->feedback.delayedSounds)
            if (s.sound == int(Sfx::explosion)) out.push_back(s.position);
        return out;
    }
    std::vector<PlacedSound> placed;
    std::vector<float> shellTimes;
    float elapsed = 0.0f;
};

}  // namespace

TEST_F(Barrage, SixShellsFallOnTimeAroundThePointAndTheStrikeEndsAfterSixSeconds) {
    const glm::vec3 target(-2.0f, 0.0f, -2.0f);
    strikes().push_back(AirStrike{target, 0.0f, 0, true});
    // Starting at 1 s shows that the cooldown does not stop at 0: after 5.9 s it is about -4.9.
    world->disasters.airStrikeCooldown = 1.0f;
    runUntil(5.9f);
    ASSERT_EQ(shellTimes.size(), 6u);
    for (size_t n = 0; n < 6; ++n) {
        // The shells are due at 2.2, 2.55, 2.9, 3.25, 3.6 and 3.95 s. Each may come up to one
        // frame late, never early.
        const float due = 2.2f + 0.35f * float(n);
        EXPECT_GE(shellTimes[n], due - 1e-4f) << "shell " << n;
        EXPECT_LT(shellTimes[n], due + kFrame + 1e-4f) << "shell " << n;
    }
    EXPECT_LT(world->disasters.airStrikeCooldown, -4.8f) << "counted down past 0";
    ASSERT_EQ(strikes().size(), 1u) << "kept until 6 s";
    runUntil(6.05f);
    EXPECT_TRUE(strikes().empty());

    const std::vector<glm::vec3> points = blasts();
    ASSERT_EQ(points.size(), 6u);
    EXPECT_NEAR(points[0].x, target.x, 1e-3f) << "the first shell on the point";
    EXPECT_NEAR(points[0].z, target.z, 1e-3f);
    EXPECT_NEAR(points[0].y, 0.2f, 0.05f) << "on the ground below, raised 0.2 m";
    for (size_t n = 1; n < points.size(); ++n) {
        // Measured on the ground plane, as height is not part of the scatter. Every shell after
        // the first keeps at least 1.5 m from the point.
        const float r = glm::length(glm::vec2(points[n].x - target.x, points[n].z - target.z));
        EXPECT_GE(r, 1.5f - 1e-3f) << "shell " << n;
        EXPECT_LT(r, 6.5f) << "shell " << n;
    }
}

TEST_F(Barrage, OneWhistleAtOnePointTwoSecondsHighAboveThePoint) {
    const glm::vec3 target(1.0f, 0.0f, -3.0f);
    strikes().push_back(AirStrike{target, 0.0f, 0, true});
    // Stops 0.1 s before the first shell is due, so only the approach is recorded.
    runUntil(2.1f);
    std::vector<PlacedSound> whistles;
    for (const PlacedSound& s : placed)
        if (s.id == Sfx::artillery_whistle) whistles.push_back(s);
    ASSERT_EQ(whistles.size(), 1u);
    const float start = whistles[0].when;  // the clock before the frame that played it
    // The two bounds hold the whistle to the frame in which the clock reaches 1.2 s.
    EXPECT_LE(start, 1.2f + 1e-4f);
    EXPECT_GT(start + kFrame, 1.2f);
    EXPECT_NEAR(glm::distance(whistles[0].at, target + glm::vec3(0.0f, 25.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_GT(world->particles.particleCount(), 10) << "red signal smoke rises meanwhile";
}

TEST_F(Barrage, OnlyThePlayersOwnStrikeCreditsHimWithItsVictims) {
    const struct {
        bool playerOwned;
        int source;
    } rows[] = {{true, 100}, {false, -1}};
    for (const auto& row : rows) {
        Person* victim = world->spawnPerson(false, glm::vec3(-1.0f, 0.0f, -1.0f), false, 0, -1);
        ASSERT_NE(victim, nullptr);
        // A strike that is not the player's must leave this value as it was, whatever it is on a
        // fresh person.
        const int before = victim->playerHitSource;
        strikes().clear();
        // The strike's clock starts at 2.19 s, so one frame takes it to about 2.207 s, past the
        // first shell's 2.2 s. Clearing the list first drops the previous row's strike, which
        // still has shells to fire.
        strikes().push_back(AirStrike{glm::vec3(-1.0f, 0.0f, -1.5f), 2.19f, 0, row.playerOwned});
        // An arbitrary value that differs from both expected sources, so a source that is not put
        // back after the shell shows up.
        world->weapons.damageSource = 4;
        world->updateAirStrikes(kFrame);
        EXPECT_EQ(world->weapons.damageSource, 4) << "restored after the shell";
        EXPECT_EQ(victim->playerHitSource, row.playerOwned ? row.source : before) << "owned " << row.playerOwned;
        world->weapons.damageSource = -1;
    }
}
