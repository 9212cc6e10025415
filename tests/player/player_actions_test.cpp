// The action keys in a running World, with fake weapon rows where the rule
// reads the table: the trigger's magazine and reload rules, the minigun's
// spin-up, throwing a grabbed body, cooked grenades, the kick's timing, the
// weapon keys, the laser, the interaction prompt and the light switches with the
// lamps of their circuit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/localization.h"
#include "player/PlayerRules.h"
#include "player/player_test_support.h"
#include "terrain/PlateBody.h"

using PlayerActions = PlayerWorld;

namespace {

constexpr int kFake = 40;  // a custom weapon id for the fake rows

PlayerInput fireFrame(bool pressed) {
    PlayerInput in;
    in.fireHeld = true;
    in.firePressed = pressed;
    return in;
}

}  // namespace

TEST_F(PlayerActions, EachShotTakesACartridgeAndTheLastQuarterClicks) {
    holdFakeWeapon(kFake, 12, false);
    world->weapons.magazine[kFake] = 5;
    world->update(kFrame, fireFrame(true));
    EXPECT_EQ(world->weapons.magazine[kFake], 4);
    EXPECT_FALSE(heard(Sfx::empty_click));
    world->update(kFrame, fireFrame(false));  // a semi-automatic row wants a new press
    EXPECT_EQ(world->weapons.magazine[kFake], 4);
    world->update(kFrame, fireFrame(true));
    EXPECT_EQ(world->weapons.magazine[kFake], 3);
    EXPECT_TRUE(heard(Sfx::empty_click));  // 3 of 12 left
}

TEST_F(PlayerActions, AnEmptyMagazineClicksWithoutReserveAndReloadsWithIt) {
    holdFakeWeapon(kFake, 12, true);
    world->weapons.magazine[kFake] = 0;
    world->weapons.reserve[kFake] = 0;
    world->update(kFrame, fireFrame(true));
    EXPECT_TRUE(heard(Sfx::empty_click));
    EXPECT_FALSE(world->weapons.reloading);
    EXPECT_NEAR(world->weapons.fireCooldown, 0.25f, 1e-6f);
    // Four clicks a second at most: the next press within 0.25 s does nothing.
    played.clear();
    world->update(kFrame, fireFrame(true));
    EXPECT_FALSE(heard(Sfx::empty_click));

    world->weapons.reserve[kFake] = -1;
    world->weapons.fireCooldown = 0.0f;
    world->update(kFrame, fireFrame(true));
    EXPECT_TRUE(world->weapons.reloading);
    EXPECT_TRUE(world->weapons.emptyReload);
    EXPECT_FLOAT_EQ(world->weapons.reloadTime, 0.0f);
}

TEST_F(PlayerActions, TheMinigunFiresOnlyAfterSpinningUpFor0_58s) {
    world->setWeaponId(kMinigunId);
    world->weapons.magazine[kMinigunId] = 250;
    int frames = 0;
    while (world->weapons.magazine[kMinigunId] == 250 && frames < 120) {
        world->update(kFrame, fireFrame(frames == 0));
        ++frames;
    }
    EXPECT_NEAR(float(frames) * kFrame, 0.58f, 1.5f * kFrame);
    // Let go: it spins down at 0.7 a second.
    const float spin = world->weapons.minigunSpin;
    run(30);
    EXPECT_NEAR(world->weapons.minigunSpin, spin - 0.35f, 0.02f);
    // Another weapon stops it at once.
    world->setWeaponId(0);
    run(1);
    EXPECT_FLOAT_EQ(world->weapons.minigunSpin, 0.0f);
}

TEST_F(PlayerActions, FiringWhileHoldingABodyThrowsItInstead) {
    holdFakeWeapon(kFake, 30, true);
    VoxelObject& crate = taggedObject(P + glm::vec3(0.0f, 1.2f, -2.0f), true);
    world->lookAtPoint(P + glm::vec3(0.0f, 1.2f, -2.0f));
    PlayerInput grab;
    grab.grabPressed = grab.grabHeld = true;
    world->update(kFrame, grab);
    ASSERT_EQ(world->weapons.grab.bodyId, crate.body);
    EXPECT_TRUE(heard(Sfx::grab));
    EXPECT_GE(world->weapons.grab.distance, 1.2f);

    PlayerInput fire = fireFrame(true);
    fire.grabHeld = true;
    world->update(kFrame, fire);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);
    EXPECT_EQ(world->weapons.magazine[kFake], 30);
    const glm::vec3 v = world->physics.linearVelocity(crate.body);
    EXPECT_GT(glm::dot(v, world->viewDirection()), 5.0f);

    // Letting go of the grab key lets go of the body.
    world->update(kFrame, grab);
    ASSERT_NE(world->weapons.grab.bodyId, kInvalidBodyId);
    run(1);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);
}

TEST_F(PlayerActions, TheGrabsSpringHoldsABodyInFrontOfTheEye) {
    VoxelObject& crate = taggedObject(P + glm::vec3(0.0f, 0.2f, -3.0f), true);
    world->weapons.grab.bodyId = crate.body;
    world->weapons.grab.distance = 2.0f;
    PlayerInput hold;
    hold.grabHeld = true;
    for (int i = 0; i < 120; ++i) world->update(kFrame, hold);
    const glm::vec3 held = world->eyePosition() + world->viewDirection() * 2.0f;
    EXPECT_LT(glm::length(world->physics.bodyPosition(crate.body) - held), 0.3f);
    // The wheel moves the held point, within 1.2 .. 10 m.
    hold.wheel = -10.0f;
    world->update(kFrame, hold);
    EXPECT_FLOAT_EQ(world->weapons.grab.distance, 1.2f);
    // A static body is not pulled.
    VoxelObject& post = taggedObject(P + glm::vec3(2.0f, 0.5f, -3.0f), false);
    world->weapons.grab.bodyId = post.body;
    run(1, kFrame, hold);
    EXPECT_EQ(world->physics.bodyPosition(post.body), P + glm::vec3(2.0f, 0.5f, -3.0f));
}

TEST_F(PlayerActions, AGrenadeCookedFor2_2sGoesOffInTheHand) {
    world->weapons.grenades = 2;
    PlayerInput held;
    held.grenadeHeld = true;
    PlayerInput press = held;
    press.grenadePressed = true;
    hold(60, held, &press);
    EXPECT_TRUE(world->weapons.grenadeCooking);
    EXPECT_TRUE(heard(Sfx::grenade_pin));
    EXPECT_TRUE(heard(Sfx::ui_click));
    hold(73, held);  // 2.2 s in all
    EXPECT_FALSE(world->weapons.grenadeCooking);
    EXPECT_EQ(world->weapons.grenades, 1);
    ASSERT_FALSE(world->feedback.hudMessages.empty());
    EXPECT_EQ(world->feedback.hudMessages.back().text, tr("TE EXPLOTO EN LA MANO"));

    // Let go earlier: thrown with its cook time. On a raid map it leaves at once.
    hold(10, held, &press);
    world->update(kFrame, PlayerInput{});
    EXPECT_FALSE(world->weapons.grenadeCooking);
    EXPECT_EQ(world->weapons.grenades, 0);
    world->update(kFrame, press);
    EXPECT_FALSE(world->weapons.grenadeCooking);  // none left

    world->weapons.grenades = -1;
    world->scenario.mapKind = 4;
    world->update(kFrame, press);
    EXPECT_FALSE(world->weapons.grenadeCooking);
    EXPECT_EQ(world->weapons.grenades, -1);  // unlimited is never spent
}

TEST_F(PlayerActions, TheKickLandsAt0_15sEndsAt0_5sAndRestsFor0_7s) {
    PlayerInput kick;
    kick.kickPressed = true;
    world->update(kFrame, kick);
    EXPECT_TRUE(heard(Sfx::blunt_swing));
    run(7);  // 0.13 s
    EXPECT_FALSE(world->weapons.kickHitDone);
    run(2);  // 0.17 s
    EXPECT_TRUE(world->weapons.kickHitDone);
    run(21);  // 0.52 s
    EXPECT_FLOAT_EQ(world->weapons.kickTime, -1.0f);
    world->update(kFrame, kick);  // 0.52 s after the first: still resting
    EXPECT_FLOAT_EQ(world->weapons.kickTime, -1.0f);
    run(12);
    world->update(kFrame, kick);
    EXPECT_GE(world->weapons.kickTime, 0.0f);
}

TEST_F(PlayerActions, NumberKeysPickOwnedWeaponsAndTheLaserKeyFollowsTheWeapon) {
    PlayerInput key;
    key.weaponSlot = 2;  // the rifle by default
    world->update(kFrame, key);
    EXPECT_EQ(world->weapons.weaponId, 2);
    EXPECT_TRUE(heard(Sfx::gun_cock));
    world->weapons.ownedWeapons[3] = false;
    key.weaponSlot = 3;
    world->update(kFrame, key);
    EXPECT_EQ(world->weapons.weaponId, 2);
    PlayerInput choose;
    choose.weaponId = 94;
    world->update(kFrame, choose);
    EXPECT_EQ(world->weapons.weaponId, 2);

    PlayerInput laser;
    laser.laserPressed = true;
    world->setWeaponId(28);  // the sling never
    world->update(kFrame, laser);
    EXPECT_FALSE(world->player.laserOn);
    world->setWeaponId(22);  // the fists do
    world->update(kFrame, laser);
    EXPECT_TRUE(world->player.laserOn);

    PlayerInput slow;
    slow.slowMotionPressed = true;
    world->update(kFrame, slow);
    EXPECT_TRUE(world->isSlowMotion());
}

TEST_F(PlayerActions, ThePromptNamesWhatTheEyeMeetsAndTheNameIsNeverAFormat) {
    VoxelObject& gun = taggedObject(P + glm::vec3(0.0f, 1.0f, -1.5f), false);
    gun.weaponId = kFake;
    gun.ammo = 24;
    holdFakeWeapon(kFake, 30, true, "%s%s%n%d");
    world->setWeaponId(0);
    world->lookAtPoint(P + glm::vec3(0.0f, 1.0f, -1.5f));
    run(1);
    char expected[128];
    std::snprintf(expected, sizeof expected, tr("[E] Agarrar %s (+%d)"), "%s%s%n%d", 24);
    EXPECT_EQ(world->player.prompt, expected);

    // A long name is cut, the prompt never passes 95 characters.
    static char longName[301];  // static: texts handed to the translation lookup live for the run
    std::fill(longName, longName + 300, 'x');
    weaponTable[kFake].name = longName;
    run(1);
    EXPECT_EQ(world->player.prompt.size(), 95u);

    gun.weaponId = -1;
    gun.ammoBox = true;
    run(1);
    EXPECT_EQ(world->player.prompt, tr("[E] Agarrar municion"));
    EXPECT_EQ(world->interactionPrompt(), tr("[E] Agarrar municion"));

    // Looking away: no prompt. In robot form none shows.
    world->lookAtPoint(P + glm::vec3(0.0f, 5.0f, 10.0f));
    run(1);
    EXPECT_TRUE(world->player.prompt.empty());
    weaponTable[kFake].name = "";
}

// ---------------------------------------------------------------------------
// Lamps and light switches
// ---------------------------------------------------------------------------
namespace {

RoomLight& addLamp(World& world, int circuit, const glm::vec3& at, bool on, bool broken) {
    auto lamp = std::make_unique<RoomLight>();
    lamp->tag = BodyTag{BodyKind::Lamp, lamp.get()};
    lamp->pos = at;
    lamp->room = circuit;
    lamp->on = on;
    lamp->broken = broken;
    lamp->bodyId = addPlateBody(world.physics, at, {0.18f, 0.05f, 0.18f}, lamp->tag);
    world.indoor.roomLights.push_back(std::move(lamp));
    return *world.indoor.roomLights.back();
}

}  // namespace

TEST_F(PlayerActions, ASwitchReadsItsCircuitAndTurnsEveryWholeLampOfItToTheOpposite) {
    // Circuit 1: two whole lamps off and a broken one whose flag is on; circuit 2: one lamp on.
    RoomLight& a = addLamp(*world, 1, P + glm::vec3(-1.0f, 2.9f, -3.0f), false, false);
    RoomLight& b = addLamp(*world, 1, P + glm::vec3(1.0f, 2.9f, -3.0f), false, false);
    RoomLight& broken = addLamp(*world, 1, P + glm::vec3(0.0f, 2.9f, -4.0f), true, true);
    RoomLight& other = addLamp(*world, 2, P + glm::vec3(4.0f, 2.9f, -3.0f), true, false);
    auto switchRecord = std::make_unique<LightSwitch>();
    LightSwitch& plate = *switchRecord;
    plate.tag = BodyTag{BodyKind::LightSwitch, &plate};
    plate.pos = P + glm::vec3(0.0f, 1.5f, -1.0f);
    plate.normal = {0.0f, 0.0f, 1.0f};
    plate.room = 1;
    plate.bodyId = addPlateBody(world->physics, plate.pos, {0.06f, 0.09f, 0.02f}, plate.tag);
    world->indoor.lightSwitches.push_back(std::move(switchRecord));
    world->lookAtPoint(plate.pos);

    struct Click {
        std::optional<glm::vec3> at;
        float volume;
    };
    std::vector<Click> clicks;
    audio.hook = [&clicks](Sfx id, std::optional<glm::vec3> at, float volume, bool) {
        if (id == Sfx::grenade_pin) clicks.push_back({at, volume});
    };
    PlayerInput press;
    press.interactPressed = true;

    // A broken lamp and another circuit's lamp do not light this circuit.
    run(1);
    EXPECT_EQ(world->player.prompt, "[E] Prender la luz");

    struct Step {
        const char* what;
        const char* promptBefore;  // what the switch read when E was pressed
        bool lampsAfter;
    };
    const Step steps[] = {{"switched on", "[E] Prender la luz", true}, {"switched off", "[E] Apagar la luz", false}};
    for (const Step& s : steps) {
        clicks.clear();
        world->update(kFrame, press);
        EXPECT_EQ(world->player.prompt, s.promptBefore) << s.what;
        EXPECT_EQ(a.on, s.lampsAfter) << s.what;
        EXPECT_EQ(b.on, s.lampsAfter) << s.what;
        EXPECT_TRUE(broken.on) << s.what << ": a broken lamp is never switched";
        EXPECT_TRUE(other.on) << s.what << ": another circuit is left alone";
        ASSERT_EQ(clicks.size(), 1u) << s.what;
        ASSERT_TRUE(clicks[0].at.has_value()) << s.what << ": the click sounds at the switch";
        EXPECT_LT(glm::length(*clicks[0].at - plate.pos), 0.01f) << s.what;
        EXPECT_NEAR(clicks[0].volume, 0.6f, 1e-6f) << s.what;
        run(1);
        EXPECT_EQ(world->player.prompt, s.lampsAfter ? "[E] Apagar la luz" : "[E] Prender la luz") << s.what;
    }

    // Any whole lamp of the circuit on is enough to read lit, and E then puts the circuit out.
    a.on = true;
    run(1);
    EXPECT_EQ(world->player.prompt, "[E] Apagar la luz");
    world->update(kFrame, press);
    EXPECT_FALSE(a.on);
    EXPECT_FALSE(b.on);
}

TEST_F(PlayerActions, EveryLitWholeLampGivesAWarmLightUnderItself) {
    addLamp(*world, 1, {-1.0f, 2.9f, 5.0f}, true, false);
    addLamp(*world, 1, {1.0f, 2.9f, 5.0f}, false, false);  // off
    addLamp(*world, 1, {0.0f, 2.9f, 6.0f}, true, true);    // broken
    addLamp(*world, 2, {4.0f, 2.6f, 5.0f}, true, false);
    std::vector<PointLight> lights;
    world->appendLampLights(lights);
    ASSERT_EQ(lights.size(), 2u);
    const glm::vec3 expected[] = {{-1.0f, 2.75f, 5.0f}, {4.0f, 2.45f, 5.0f}};
    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_LT(glm::length(lights[i].pos - expected[i]), 1e-5f) << i;
        EXPECT_LT(glm::length(lights[i].color - glm::vec3(2.4f, 1.968f, 1.32f)), 1e-5f) << i;
        EXPECT_FLOAT_EQ(lights[i].radius, 7.5f) << i;
    }
}
