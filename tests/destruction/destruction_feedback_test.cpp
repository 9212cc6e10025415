// What the player hears and sees when things go all at once and when the enemy
// gunship comes and goes: the sound of each burst, torn hinge and mine pin at
// the place it happens, a gas tank's hiss, a mine under a car, and the
// gunship's arrival, its shooting down (the word, the marker, the style and
// the kill feed) and its crash (two late blasts, wreckage, the shake). On the
// small hand-built terrain of the structure tests; the player stands at (7, 0, 7).
#include <functional>
#include <optional>

#include "destruction/Disasters.h"
#include "structure_fixture.h"
#include "terrain/IndoorMaps.h"

using namespace objecttest;

namespace {

// One sound the World started, with where.
struct Placed {
    Sfx id;
    // Empty for a sound played without a place, such as the gunship's radio beep, so the tests
    // check has_value() before they read it.
    std::optional<glm::vec3> at;
    float volume;
};

// Runs each scene in the structure world with a hook on the audio, so a test can ask which sounds
// were started, where and how loud. The tests act on the world directly, then look at the recorded
// sounds, the HUD messages, the queued explosions and the debris.
class Feedback : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        world->feedback.recordStats = true;
        world->selfTest.playerInvulnerable = true;
        // The hook captures this fixture and appends each sound in the order it was started. The
        // last argument is left unnamed because no test looks at it.
        audio.hook = [this](Sfx id, std::optional<glm::vec3> at, float volume, bool) {
            placed.push_back({id, at, volume});
        };
    }
    // Returns the earliest recorded sound with that id, or null when there is none. The pointer
    // goes into `placed`, so it must not be used after the list is cleared or another sound is
    // recorded.
    const Placed* first(Sfx id) const {
        for (const Placed& p : placed)
            if (p.id == id) return &p;
        return nullptr;
    }
    // Matches the whole text exactly, accents and punctuation included, among the messages the HUD
    // list holds at the moment of the call.
    bool showed(const std::string& text) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
    Gunship& ship() { return world->disasters.gunship; }
    // Tells the gunship's pieces from other debris by colour alone. The random shade scales all
    // three channels alike, so their ratios survive it: a shade of 0.8 gives (0.128, 0.136,
    // 0.136), which divided by 0.16 is (0.8, 0.85, 0.85), and 0.85 is 1.0625 times 0.8.
    int wreckage() const {
        int n = 0;
        for (const std::unique_ptr<DebrisChunk>& c : world->particles.debris) {
            const glm::vec3 k = c->color / 0.16f;  // the gunship's grey (0.16, 0.17, 0.17) times 0.6..1.2
            const float g = c->color.r / 0.16f;
            const bool grey = std::fabs(k.g - 1.0625f * g) < 1e-3f && std::fabs(k.b - 1.0625f * g) < 1e-3f;
            if (g >= 0.6f && g < 1.2f && grey) ++n;
        }
        return n;
    }

    // Grows over the whole test, setup included, so a test clears it just before the action whose
    // sounds it wants to check.
    std::vector<Placed> placed;
};

}  // namespace

// ---------------------------------------------------------------------------
// Things that go all at once
// ---------------------------------------------------------------------------
TEST_F(Feedback, EachBurstTornHingeAndMinePinSoundsWhereItHappens) {
    struct Case {
        const char* name;
        Sfx sound;
        // The place is returned by the action itself because some places are known only once the
        // scene is built, and must be read before the burst or the break changes it.
        std::function<glm::vec3()> act;  // does it, returns where it should sound
    };
    const Case cases[] = {
        {"a pane bursts at the bullet", Sfx::glass_break,
         [&] {
             VoxelObjectPtr pane = makeVoxelObject();
             buildPaneModel(pane->model, 1.25f, 1.25f);
             pane->glassPane = true;
             BodySpec spec;
             spec.position = glm::vec3(0.0f, 1.5f, 0.0f);
             spec.motionType = Motion::Static;
             VoxelObject* object = world->addObject(std::move(pane), spec);
             // Off the pane's centre by 0.2 m in x and y, so a sound placed at the centre would
             // miss the 1e-4 m tolerance below.
             const glm::vec3 hit(0.2f, 1.7f, 0.0f);
             world->shatterObject(*object, hit, glm::vec3(0.0f, 0.0f, -1.0f));
             return hit;
         }},
        {"a frozen person bursts a metre above the feet", Sfx::ice_shatter,
         [&] {
             Person& ice = spawnAt(glm::vec3(-3.0f, 0.0f, 2.0f));
             ice.frozen = true;
             // Copied before the burst, so the expected place does not depend on what happens to
             // the person afterwards.
             const glm::vec3 feet = ice.position;
             world->shatterFrozenPerson(ice, glm::vec3(0.0f, 0.0f, 1.0f));
             return feet + glm::vec3(0.0f, 1.0f, 0.0f);
         }},
        {"a hinge tears at the leaf", Sfx::hinge_break,
         [&] {
             Door door = hangLeaf();
             const glm::vec3 leaf = world->physics.bodyPosition(door.object->body);
             world->breakDoorHinge(door);
             return leaf;
         }},
        {"a mine's pin clicks on the mine", Sfx::grenade_pin,
         [&] {
             // The mine's centre is 5 cm above the ground. The person is spawned 5 cm lower, with
             // the feet at height 0 right on the mine, and a single step must be enough for the
             // click.
             const glm::vec3 at(3.0f, 0.05f, -4.0f);
             VoxelObject& mine = add(block(6, 2, 6, MatMetal, 0.04f), at, true);
             mine.proximityMine = true;
             mine.explosive = true;
             mine.age = 2.0f;
             spawnAt(at - glm::vec3(0.0f, 0.05f, 0.0f));
             run(1);
             return at;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placed.clear();
        const glm::vec3 where = c.act();
        const Placed* sound = first(c.sound);
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->at.has_value());
        EXPECT_LT(glm::distance(*sound->at, where), 1e-4f);
        EXPECT_FLOAT_EQ(sound->volume, 1.0f);
    }
}

// A shot gas tank hisses where it was hit and alerts whoever is within 15 m.
TEST_F(Feedback, AGasTankHissesAtTheHitAndAlertsPeopleWithinFifteenMetres) {
    const glm::vec3 hit(0.0f, 1.0f, -5.0f);
    Person& near = spawnAt(hit + glm::vec3(-6.0f, -1.0f, 0.0f));   // about 6 m away
    Person& far = spawnAt(hit + glm::vec3(-6.0f, -1.0f, 16.0f));   // about 17 m away
    // Nobody is alert beforehand, so a positive time at the end can only come from the leak.
    ASSERT_LE(near.alertTime, 0.0f);
    // The tank's centre is 0.3 m beside the hit, which tells a hiss at the hit from one at the
    // tank.
    VoxelObject& tank = add(block(4, 6, 4, MatMetal), hit + glm::vec3(0.3f, 0.0f, 0.0f));
    tank.gasLeak = true;
    world->startGasLeak(&tank, hit);
    const Placed* hiss = first(Sfx::gas_leak);
    ASSERT_NE(hiss, nullptr);
    ASSERT_TRUE(hiss->at.has_value());
    EXPECT_LT(glm::distance(*hiss->at, hit), 1e-5f);
    EXPECT_FLOAT_EQ(hiss->volume, 1.0f);
    EXPECT_GT(near.alertTime, 0.0f);
    EXPECT_LE(far.alertTime, 0.0f);
}

TEST_F(Feedback, AMineGoesOffUnderACarWithinTwoMetresOfItsBody) {
    auto* jeep = world->spawnScriptJeep(glm::vec3(-2.0f, 0.0f, -2.0f), 0.0f, 0);
    ASSERT_NE(jeep, nullptr);
    const glm::vec3 body = world->physics.bodyPosition(jeep->bodyId);
    struct Case {
        float aside;  // along x from under the body's centre
        bool fires;
    };
    // The mine that must stay quiet goes first. It is removed at the end of its case, so the
    // second case starts with no other mine about.
    for (const Case c : {Case{4.0f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.aside);
        world->objectDamage.pendingExplosions.clear();
        VoxelObject& mine = add(block(6, 2, 6, MatMetal, 0.04f), glm::vec3(body.x + c.aside, 0.05f, body.z), true);
        mine.proximityMine = true;
        mine.explosive = true;
        mine.age = 2.0f;
        // Measured in three dimensions, height included, and kept 0.2 m clear of the 2 m limit on
        // either side. With 1 m aside, the body's centre may be up to about 1.5 m above the mine
        // before 1.8 m is passed.
        const float reach = glm::distance(glm::vec3(mine.transform[3]), body);
        ASSERT_TRUE(c.fires ? reach < 1.8f : reach > 2.2f) << reach;
        run(1);
        EXPECT_EQ(world->objectDamage.pendingExplosions.size(), c.fires ? 1u : 0u);
        // The reference is touched again only when the mine did not fire, since one that fired no
        // longer exists after the step.
        if (!c.fires) {
            EXPECT_TRUE(mine.explosive);
            world->destroyObject(mine);  // one that went off is swept already
            world->purgeRemovedObjects();
        }
    }
}

// ---------------------------------------------------------------------------
// Meteors
// ---------------------------------------------------------------------------
// Each meteor whooshes where it will strike: on the ground inside the map, on
// the meteor's straight line down from 70 m up and about 45 m off.
TEST_F(Feedback, EachMeteorWhooshesOnTheGroundWhereItWillStrike) {
    world->scenario.halfMapSize = 8.0f;
    ASSERT_TRUE(world->startMeteorShower());
    const float h = world->scenario.halfMapSize;
    int whooshes = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Cleared every frame, so a whoosh found below belongs to this update and its meteor has
        // hardly left its start.
        placed.clear();
        world->updateMeteors(kFrame);
        const Placed* whoosh = first(Sfx::meteor_whoosh);
        if (whoosh == nullptr) continue;
        ++whooshes;
        ASSERT_TRUE(whoosh->at.has_value());
        const glm::vec3 target = *whoosh->at;
        EXPECT_LE(std::fabs(target.x), h);
        EXPECT_LE(std::fabs(target.z), h);
        EXPECT_NEAR(target.y, world->terrain.heightAt(target.x, target.z), 1e-4f);
        // The new one is the meteor still near its start and aimed at the point.
        const Meteor* aimed = nullptr;
        // Several meteors can be in the air at once. The new one is picked by two tests together:
        // more than 60 m above the target, and flying within about 0.8 degrees of the line to it
        // (a cosine above 0.9999).
        for (const Meteor& m : world->disasters.meteors.meteors) {
            const glm::vec3 toTarget = target - m.position;
            const bool high = m.position.y - target.y > 60.0f;
            if (high && glm::dot(glm::normalize(toTarget), glm::normalize(m.velocity)) > 0.9999f) aimed = &m;
        }
        ASSERT_NE(aimed, nullptr) << "a meteor on its way there";
        const glm::vec3 toTarget = target - aimed->position;
        EXPECT_NEAR(glm::length(glm::vec2(toTarget.x, toTarget.z)), 45.0f, 6.5f);
    }
    // The worst case still gives three: 300 frames are about 5 s, and the 4 s after the first one
    // hold three gaps of 1.3 s.
    EXPECT_GE(whooshes, 3) << "one every 0.4 to 1.3 s after the first second";
}

// ---------------------------------------------------------------------------
// The enemy gunship
// ---------------------------------------------------------------------------
TEST_F(Feedback, AGunshipArrivesSeventyMetresOutAndTwentyFourUpFacingThePlayer) {
    // Only this flag changes between the two spawns, so the refusal is due to the menu scene and
    // to nothing else.
    world->scenario.menuScene = true;
    EXPECT_FALSE(world->spawnGunship()) << "never in the menu scene";
    world->scenario.menuScene = false;
    ASSERT_TRUE(world->spawnGunship());
    const Gunship& g = ship();
    const glm::vec3 p = world->playerPosition();
    EXPECT_NEAR(glm::length(glm::vec2(g.position.x - p.x, g.position.z - p.z)), 70.0f, 1e-3f);
    EXPECT_NEAR(g.position.y, p.y + 24.0f, 1e-4f);
    // A yaw of 0 looks along +z and a quarter turn along +x. The height is left out of both
    // directions, as the gunship turns level while it is 24 m above the player.
    const glm::vec3 forward(std::sin(g.yaw), 0.0f, std::cos(g.yaw));
    EXPECT_GT(glm::dot(forward, glm::normalize(glm::vec3(p.x - g.position.x, 0.0f, p.z - g.position.z))), 0.9999f);
    EXPECT_FLOAT_EQ(g.health, 700.0f);
    EXPECT_FLOAT_EQ(g.maxHealth, 700.0f);
    EXPECT_FLOAT_EQ(g.burstCooldown, 4.0f);
    EXPECT_EQ(g.state, 0);
    ASSERT_NE(g.body, nullptr);
    EXPECT_TRUE(g.body->gunshipBody);
    EXPECT_FALSE(g.body->destructible);
    EXPECT_FALSE(world->physics.isDynamic(g.body->body)) << "moved by the update, not by the physics";
    EXPECT_TRUE(showed("¡HELICOPTERO ENEMIGO!"));
    const Placed* beep = first(Sfx::radio_beep);
    ASSERT_NE(beep, nullptr);
    EXPECT_FALSE(beep->at.has_value()) << "the radio is heard everywhere";
    EXPECT_FLOAT_EQ(beep->volume, 0.8f);
}

TEST_F(Feedback, ShootingTheGunshipDownShowsTheWordMarksTheKillAndPaysStyle) {
    for (const bool announcer : {true, false}) {
        SCOPED_TRACE(announcer);
        // A fresh world for each setting, so the style, the kill feed and the markers of the first
        // kill cannot pass for those of the second. The test framework makes the first SetUp and
        // the last TearDown, which keeps the pairs matched.
        TearDown();
        SetUp();
        world->options.announcerOn = announcer;
        ASSERT_TRUE(world->spawnGunship());
        // The arrival has its own beep and message; both lists are emptied so that only the
        // shooting down is seen.
        placed.clear();
        world->feedback.hudMessages.clear();
        const float style = world->feedback.styleMeter;
        world->weapons.damageSource = 2;
        // More than the full health of 700, so one call brings it down.
        world->damageGunship(1000.0f);
        // The announcer setting governs only the word. The marker, the style and the kill feed
        // below are expected either way.
        EXPECT_EQ(showed("¡LO DERRIBASTE!"), announcer);
        const Placed* clang = first(Sfx::metal_hit);
        ASSERT_NE(clang, nullptr);
        ASSERT_TRUE(clang->at.has_value());
        EXPECT_LT(glm::distance(*clang->at, ship().position), 1e-4f);
        EXPECT_NE(first(Sfx::kill_marker), nullptr);
        EXPECT_FLOAT_EQ(world->view.hitMarker, 1.0f);
        EXPECT_TRUE(world->view.hitMarkerKill);
        EXPECT_FLOAT_EQ(world->feedback.styleMeter - style, 400.0f);
        ASSERT_EQ(world->feedback.killFeed.size(), 1u);
        EXPECT_EQ(world->feedback.killFeed[0].victim, "Helicoptero");
        EXPECT_EQ(world->feedback.killFeed[0].detail, "DERRIBADO");
        EXPECT_FLOAT_EQ(world->kills.lastKillTime, world->time.clock);
    }
}

TEST_F(Feedback, TheCrashBlastsTwiceMoreLeavesWreckageAndShakesTheCamera) {
    ASSERT_TRUE(world->spawnGunship());
    Gunship& g = ship();
    g.position = glm::vec3(0.0f, 0.5f, 0.0f);  // at the ground: it crashes at the next step
    world->damageGunship(1000.0f);
    // Reset after the shooting down and before the crash, so the shake and the late blasts checked
    // below come from the crash alone.
    world->view.cameraShake = 0.0f;
    world->objectDamage.pendingExplosions.clear();
    // Only the gunship is stepped, not the whole world, so the queued blasts can be checked with
    // their full delays.
    world->updateGunship(kFrame);
    EXPECT_FALSE(world->isGunshipActive());
    // The point the two late blasts are measured from: half a metre above the ground under the
    // gunship.
    const glm::vec3 I(0.0f, world->terrain.heightAt(0.0f, 0.0f) + 0.5f, 0.0f);
    const std::vector<PendingExplosion>& late = world->objectDamage.pendingExplosions;
    ASSERT_EQ(late.size(), 2u);
    EXPECT_LT(glm::distance(late[0].position, I + glm::vec3(2.0f, 0.5f, 0.0f)), 0.05f);
    EXPECT_FLOAT_EQ(late[0].delay, 0.35f);
    EXPECT_LT(glm::distance(late[1].position, I + glm::vec3(-2.0f, 0.5f, 1.0f)), 0.05f);
    EXPECT_FLOAT_EQ(late[1].delay, 0.6f);
    for (const PendingExplosion& e : late) EXPECT_FLOAT_EQ(e.size, 1.4f);
    EXPECT_EQ(wreckage(), 40);
    EXPECT_EQ(world->firePuddleCount(), 4);
    EXPECT_GE(world->view.cameraShake, 1.0f);
}
