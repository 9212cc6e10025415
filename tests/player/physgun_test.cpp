// The physics gun on the flat test map: grabbing, the hold distance and the
// pull's cap, freezing and unfreezing, and stretching a person held elsewhere.
#include <cmath>

#include "app/localization.h"
#include "ocean/Submarines.h"
#include "player_test_support.h"

namespace {

// Drives the gravity-style gun one frame at a time through updatePhysgun, without a full world
// update, and reads the outcome from world->physgun, the physics bodies, the HUD messages and the
// sounds played. Most tests set a box on the view ray with crate, press fire to take it, then feed
// held, aim, wheel or reload input. The stretch tests skip the buttons: they fill held and frozen
// by hand and call physgunStretch with chosen times and points. Steps within a test build on each
// other, since hold, frozen list and tear carry over from call to call.
class PhysgunWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        world->weapons.weaponId = 21;
        // Read once, after the base SetUp has made the world; crate and the aim points are all
        // measured from it, so a test that moves the player must place its boxes first.
        eye = world->eyePosition();
    }
    // A loose box on the view ray (the player looks along -z), `ahead` metres off.
    VoxelObject& crate(float ahead, bool dynamic = true, float side = 0.0f) {
        VoxelObject& o = taggedObject(eye + glm::vec3(side, 0.0f, -ahead), dynamic);
        o.tint = glm::vec4(0.6f, 0.5f, 0.4f, 1.0f);
        // Turns the view onto the box too, so a box set to one side is still met by the ray.
        world->lookAtPoint(eye + glm::vec3(side, 0.0f, -ahead));
        return o;
    }
    PlayerInput pressFire() const {
        PlayerInput in;
        in.firePressed = in.fireHeld = true;
        return in;
    }
    PlayerInput holdFire() const {
        PlayerInput in;
        in.fireHeld = true;
        return in;
    }
    // The input is taken by value, so buttons the gun consumes are cleared in the copy and a test
    // can pass the same PlayerInput again.
    void frame(PlayerInput in) { world->updatePhysgun(kFrame, in); }
    bool showed(const std::string& text) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
    int heardCount(Sfx id) const { return int(std::count(played.begin(), played.end(), id)); }
    glm::vec3 eye{0.0f};
};

}  // namespace

TEST_F(PhysgunWorld, TheHoldDistanceStaysBetweenOneAndAHalfAndEightyMetres) {
    VoxelObject& box = crate(4.0f);
    frame(pressFire());
    ASSERT_EQ(world->physgun.held, &box);
    // The box's centre is 4 m off, but the hold starts at the ray's hit on its near face, about
    // 0.2 m closer: 3.8.
    EXPECT_NEAR(world->physgun.holdDistance, 4.0f - 0.2f, 0.05f) << "where the ray met it";
    const struct {
        float wheel;
        float expected;
    } rows[] = {{-10.0f, 1.5f}, {1.0f, 3.0f}, {1000.0f, 80.0f}, {-1.0f, 78.5f}};
    // Each row starts from the distance the last one left, so their order matters. A wheel step is
    // 1.5 m: -10 stops at 1.5, +1 gives 3.0, 1000 stops at 80, -1 gives 78.5.
    for (const auto& row : rows) {
        PlayerInput in = holdFire();
        in.wheel = row.wheel;
        world->updatePhysgun(kFrame, in);
        EXPECT_FLOAT_EQ(world->physgun.holdDistance, row.expected) << "wheel " << row.wheel;
    }
}

TEST_F(PhysgunWorld, ThePullIsCappedAtSixtyMetresASecond) {
    VoxelObject& box = crate(3.0f);
    frame(pressFire());
    PlayerInput in = holdFire();
    // Sends the held point out to 80 m, a gap of some 77 m; at 14 times the gap the pull would
    // pass 1000 m/s, so only the cap can give 60.
    in.wheel = 1000.0f;
    frame(in);
    EXPECT_NEAR(glm::length(world->physics.linearVelocity(box.body)), 60.0f, 1e-3f);
    // The cap sets in at a gap of 60 / 14, about 4.3 m; bringing the held point back near the box
    // leaves a gap below that.
    world->physgun.holdDistance = 3.0f;
    frame(holdFire());
    EXPECT_LT(glm::length(world->physics.linearVelocity(box.body)), 60.0f) << "a short pull is 14 x the gap";
    frame(PlayerInput{});
    EXPECT_EQ(world->physgun.held, nullptr) << "letting go of fire drops it";
}

TEST_F(PhysgunWorld, FreezingAndUnfreezingRestoreTintAndMotion) {
    VoxelObject& box = crate(4.0f);
    frame(pressFire());
    PlayerInput freeze = holdFire();
    freeze.aimPressed = freeze.aimHeld = true;
    frame(freeze);
    EXPECT_EQ(world->physgun.held, nullptr);
    ASSERT_EQ(world->frozenObjectCount(), 1);
    EXPECT_FALSE(world->physics.isDynamic(box.body));
    EXPECT_NEAR(box.tint.r, 0.48f, 1e-5f);
    EXPECT_NEAR(box.tint.b, 0.5f, 1e-5f);
    EXPECT_TRUE(heard(Sfx::grenade_pin));

    PlayerInput reload;
    reload.reloadPressed = true;
    frame(reload);  // aimed at it: that one only
    EXPECT_EQ(world->frozenObjectCount(), 0);
    EXPECT_TRUE(world->physics.isDynamic(box.body));
    EXPECT_NEAR(box.tint.r, 0.6f, 1e-5f);
    EXPECT_NEAR(box.tint.b, 0.4f, 1e-5f);
    // The count is reported only when everything is thawed at once, so its absence shows that the
    // aimed branch ran.
    EXPECT_FALSE(showed("DESCONGELADO TODO (1)"));
}

TEST_F(PhysgunWorld, ReloadAimingAtNothingFrozenUnfreezesAllAndSaysHowMany) {
    for (float side : {-1.0f, 1.0f}) {
        crate(4.0f, true, side);
        frame(pressFire());
        PlayerInput freeze = holdFire();
        freeze.aimPressed = true;
        frame(freeze);
        world->physgun.held = nullptr;
        frame(PlayerInput{});
    }
    ASSERT_EQ(world->frozenObjectCount(), 2);
    // Up and behind the player, clear of both boxes, so reload finds no frozen target and takes
    // the whole list.
    world->lookAtPoint(eye + glm::vec3(0.0f, 10.0f, 1.0f));
    played.clear();
    PlayerInput reload;
    reload.reloadPressed = true;
    frame(reload);
    EXPECT_EQ(world->frozenObjectCount(), 0);
    EXPECT_TRUE(showed("DESCONGELADO TODO (2)"));
    EXPECT_EQ(heardCount(Sfx::ui_click), 1);
    frame(reload);
    EXPECT_EQ(heardCount(Sfx::ui_click), 2) << "with nothing frozen it only clicks";

    // The report speaks the player's language.
    crate(4.0f, true, 0.0f);
    frame(pressFire());
    PlayerInput freeze = holdFire();
    freeze.aimPressed = true;
    frame(freeze);
    ASSERT_EQ(world->frozenObjectCount(), 1);
    world->lookAtPoint(eye + glm::vec3(0.0f, 10.0f, 1.0f));
    setLanguage(1);
    frame(reload);
    // Set back before the check, so a failure cannot leave the other language on for later tests.
    // The message still reads in English because its text was translated when it was posted.
    setLanguage(0);
    EXPECT_TRUE(showed("ALL UNFROZEN (1)"));
}

// What the grab does to what it takes: a frozen object thaws, a weapon leaves
// the hands that held it, a living person's limb stuns him.
TEST_F(PhysgunWorld, GrabbingThawsAFrozenObjectDisarmsAndStuns) {
    VoxelObject& box = crate(4.0f);
    frame(pressFire());
    PlayerInput freeze = holdFire();
    freeze.aimPressed = true;
    frame(freeze);
    ASSERT_EQ(world->frozenObjectCount(), 1);
    frame(pressFire());
    EXPECT_EQ(world->physgun.held, &box);
    EXPECT_EQ(world->frozenObjectCount(), 0) << "grabbed again, it thaws";
    EXPECT_TRUE(world->physics.isDynamic(box.body));
    world->releasePhysgunHold();

    Person& soldier = spawnAt(P + glm::vec3(2.0f, 0.02f, -5.0f), -1, false, 0, true);
    // Kept before the grab, which empties soldier.weaponBody while the gun itself lives on in the
    // physgun's hold.
    VoxelObject* gun = soldier.weaponBody;
    ASSERT_NE(gun, nullptr);
    RayHit hit;
    hit.point = world->physics.bodyPosition(gun->body);
    hit.distance = 5.0f;
    world->physgunGrab(*gun, hit);
    EXPECT_EQ(soldier.weaponBody, nullptr) << "pulled out of his hands";
    EXPECT_EQ(world->physgun.held, gun);
    world->releasePhysgunHold();

    VoxelObject* arm = soldier.parts[5];
    ASSERT_NE(arm, nullptr);
    hit.point = world->physics.bodyPosition(arm->body);
    world->physgunGrab(*arm, hit);
    EXPECT_GE(soldier.stun, 2.9f) << "a living person is stunned by the grab";
    world->releasePhysgunHold();
}

TEST_F(PhysgunWorld, AStaticObjectIsNotGrabbedAndTheGunConsumesItsButtons) {
    crate(4.0f, false);
    PlayerInput in = pressFire();
    // Called directly rather than through frame, whose copy would hide that the buttons were
    // cleared.
    world->updatePhysgun(kFrame, in);
    EXPECT_EQ(world->physgun.held, nullptr);
    EXPECT_FALSE(in.fireHeld || in.firePressed) << "the gun fires nothing else";
}

TEST_F(PhysgunWorld, APersonHeldByAFrozenPartIsStretchedWarnedOnceThenTorn) {
    Person& p = spawnAt(P + glm::vec3(0.0f, 0.02f, -4.0f));
    VoxelObject* chest = p.parts[2];
    VoxelObject* arm = p.parts[5];
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(arm, nullptr);
    world->physgun.held = arm;
    const glm::vec3 G(0.0f, 1.0f, 0.0f), pulled(0.0f, 1.0f, 1.35f);  // 1 m of stretch past the slack

    world->physgunStretch(0.1f, p, *arm, G, pulled);
    EXPECT_FLOAT_EQ(world->physgunTension(), 0.0f) << "nothing holds him yet";

    world->physgun.frozen.push_back(FrozenObject{chest, glm::vec3(1.0f)});
    // With 1 m past the slack the tear grows by 4.5 a second: 0.09 s gives 0.405, and the next
    // 0.05 s gives 0.63, past the warning at 0.45.
    world->physgunStretch(0.09f, p, *arm, G, pulled);
    EXPECT_NEAR(world->physgunTension(), 0.405f, 1e-4f);
    EXPECT_EQ(heardCount(Sfx::bone_crack), 0) << "warned only past 0.45";
    world->physgunStretch(0.05f, p, *arm, G, pulled);
    EXPECT_EQ(heardCount(Sfx::bone_crack), 1);
    world->physgunStretch(0.05f, p, *arm, G, pulled);
    EXPECT_EQ(heardCount(Sfx::bone_crack), 1) << "once";
    const float tear = world->physgunTension();
    world->physgunStretch(0.25f, p, *arm, G, G);
    EXPECT_NEAR(world->physgunTension(), tear - 0.3f, 1e-4f) << "falls back at 1.2 a second";
    // From 0.855 the rest took it to 0.555; 0.2 s more adds 0.9, which passes 1 and tears the arm
    // off.
    world->physgunStretch(0.2f, p, *arm, G, pulled);
    EXPECT_FALSE(p.isPartConnected(5)) << "torn off at 1";
    EXPECT_TRUE(heard(Sfx::gore_splat)) << "torn as any limb is torn, with its splash";
    EXPECT_FLOAT_EQ(world->physgunTension(), 0.0f);
    EXPECT_EQ(world->physgun.held, nullptr);
}

// The warning's burst of blood is the person's own: a bloater bleeds green.
TEST_F(PhysgunWorld, TheStretchWarningBleedsInThePersonsOwnColour) {
    const struct {
        const char* name;
        bool bloater;
    } rows[] = {{"a civilian", false}, {"a bloater", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world->particles.particles.clear();
        world->physgun.frozen.clear();
        Person& p = spawnAt(P + glm::vec3(0.0f, 0.02f, -4.0f), -1, row.bloater, ZombieBloater);
        world->physgun.frozen.push_back(FrozenObject{p.parts[2], glm::vec3(1.0f)});
        world->physgun.held = p.parts[5];
        const glm::vec3 G(0.0f, 1.0f, 0.0f), pulled(0.0f, 1.0f, 1.35f);
        // 0.12 s gives 0.54 in one call: past the warning at 0.45, short of the tear at 1.
        world->physgunStretch(0.12f, p, *p.parts[5], G, pulled);
        ASSERT_TRUE(world->physgun.tearWarned);
        int drops = 0, green = 0;
        for (const Particle& d : world->particles.particles) {
            if (!d.blood || glm::distance(d.position, G) > 0.05f) continue;
            drops += 1;
            green += d.color.g > d.color.r;
        }
        EXPECT_GE(drops, 12);
        EXPECT_EQ(green == drops, row.bloater) << green << " green of " << drops;
        // The check above would accept a civilian with a few green drops among the red; this one
        // demands none.
        EXPECT_EQ(green, row.bloater ? drops : 0);
        // The frozen list and the hold point at this person's parts, so they are emptied before he
        // is removed. The tear and its warned flag are reset as well, or the next row would start
        // part torn and already warned.
        world->physgun.frozen.clear();
        world->physgun.held = nullptr;
        world->physgun.tear = 0.0f;
        world->physgun.tearWarned = false;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

TEST_F(PhysgunWorld, AtTheSubmarinesHelmTheGunLetsGoAndGrabsNothing) {
    VoxelObject& box = crate(4.0f);
    frame(pressFire());
    ASSERT_EQ(world->physgun.held, &box);
    ASSERT_NE(spawnSubmarine(*world, eye + glm::vec3(9.0f, 0.0f, 6.0f), 0.0f), nullptr);
    boardSubmarine(*world, 0);
    ASSERT_TRUE(world->aboardSubmarine());
    // Fire is still held here, so the drop comes from being at the helm and not from letting go.
    frame(holdFire());
    EXPECT_EQ(world->physgun.held, nullptr);
    frame(pressFire());
    EXPECT_EQ(world->physgun.held, nullptr);
}
