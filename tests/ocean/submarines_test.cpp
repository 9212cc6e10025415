// Submarines in a headless World over the flat test map (its floor at y = 0),
// with an open sea at 420 m laid over it: spawning afloat and on land, the
// ballast trim at rest (also under low gravity), diving at the commanded rate,
// and pruning the boarded submarine.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "aircraft/Seaplane.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class Submarines : public HeadlessWorld {
protected:
    void openSea() { world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f); }
    Submarine& spawn(const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f), float heading = 0.0f) {
        Submarine* sub = spawnSubmarine(*world, at, heading);
        EXPECT_NE(sub, nullptr);
        return *sub;
    }
    BodyId body(const Submarine& sub) const { return sub.hullObject->body; }
    glm::vec3 position(const Submarine& sub) const { return glm::vec3(world->physics.bodyTransform(body(sub))[3]); }
    float up(const Submarine& sub) const { return glm::normalize(glm::vec3(world->physics.bodyTransform(body(sub))[1])).y; }
    void seconds(float s) { run(int(s * 60.0f + 0.5f)); }
    // A fresh World on the open sea with the player settled at the helm of its one submarine.
    Submarine& freshPilotAtSea() {
        TearDown();
        SetUp();
        openSea();
        Submarine& sub = spawn();
        boardSubmarine(*world, 0);
        run(10);
        return sub;
    }
};

}  // namespace

TEST_F(Submarines, ASpawnedSubmarineTrimsToHalfAndFloatsAtItsRestDepthAlsoUnderLowGravity) {
    for (const bool lowGravity : {false, true}) {
        if (lowGravity) {  // a fresh World for the second round
            TearDown();
            SetUp();
        }
        openSea();
        if (lowGravity) world->setMutators(Mutator::LowGravity);
        Submarine& sub = spawn();
        EXPECT_NEAR(position(sub).y, kSea - kSubmarineRestDepth, 1e-3f);
        seconds(1.0f);
        EXPECT_NEAR(sub.systems.ballast, 0.5f, 1e-5f) << "low gravity " << lowGravity;
        seconds(7.0f);
        EXPECT_NEAR(position(sub).y, kSea - kSubmarineRestDepth, 0.12f) << "low gravity " << lowGravity;
        EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, 0.0f, 0.05f) << "low gravity " << lowGravity;
        EXPECT_GT(up(sub), 0.99f) << "low gravity " << lowGravity;
        EXPECT_EQ(sub.systems.battery, 1.0f);  // unmanned: nothing spent
    }
}

TEST_F(Submarines, ADiveCommandTakesItDownAtTheCommandedRate) {
    openSea();
    Submarine& sub = spawn();
    sub.externalControl = true;
    sub.diveInput = -1.0f;
    seconds(6.0f);
    // Fully flooded tanks command a 2.3 m/s sink once under.
    EXPECT_EQ(sub.systems.ballast, 1.0f);
    EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, -2.3f, 0.25f);
    EXPECT_NEAR(sub.systems.verticalSpeed, -2.3f, 0.25f);
    const float before = position(sub).y;
    seconds(2.0f);
    EXPECT_NEAR(before - position(sub).y, 4.6f, 0.5f);
    EXPECT_GT(up(sub), 0.97f);
    EXPECT_LT(sub.systems.battery, 1.0f);  // a pilot's script spends the battery

    // Neutral tanks hold it at its depth.
    sub.diveInput = 0.0f;
    seconds(4.0f);
    EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, 0.0f, 0.15f);
}

TEST_F(Submarines, OnLandItRestsOnTheFirstGroundBelow) {
    Submarine& sub = spawn(glm::vec3(0.0f, 0.0f, 30.0f), 0.7f);
    EXPECT_NEAR(position(sub).y, 1.41f, 0.02f);
    seconds(3.0f);
    EXPECT_NEAR(position(sub).y, 1.36f, 0.06f);
    EXPECT_GT(up(sub), 0.99f);
    EXPECT_EQ(sub.systems.depth, 0.0f);
}

TEST_F(Submarines, PruningTheBoardedSubmarineLeavesNoneBoardedAndRemovalEmptiesTheList) {
    openSea();
    Submarine& gone = spawn(glm::vec3(0.0f, 0.0f, 30.0f));
    Submarine& kept = spawn(glm::vec3(20.0f, 0.0f, 30.0f));
    submarineState(*world).boarded = Ref<Submarine>(&gone);
    gone.hullObject->destroyed = true;
    seconds(0.1f);
    ASSERT_EQ(submarineState(*world).list.size(), 1u);
    EXPECT_EQ(submarineState(*world).list[0].get(), &kept);
    EXPECT_FALSE(submarineState(*world).boarded);
    removeSubmarines(*world);
    EXPECT_TRUE(submarineState(*world).list.empty());
}

// ---------------------------------------------------------------------------
// The helm and the harpoon
// ---------------------------------------------------------------------------
TEST(SubmarineLights, FlickerWhileTheSystemsRestartAfterARamAndGoDarkWithoutPower) {
    struct Case { float hitTimer; bool lit; };
    const Case cases[] = {
        {0.0f, true},   {3.7f, false}, {3.65f, true},  // fast flicker just after the blow
        {2.9f, false},  {2.0f, false}, {1.3f, false},  // dark while the systems restart
        {1.0f, true},   {1.1f, false}, {0.05f, true},  // slow flicker coming back
    };
    for (const Case& c : cases) {
        Submarine sub;
        sub.hitTimer = c.hitTimer;
        EXPECT_EQ(submarineLightsVisible(sub), c.lit) << "hit timer " << c.hitTimer;
    }
    Submarine off, flat, wreck, lost;
    off.systems.lightsOn = false;
    flat.systems.battery = 0.0f;
    wreck.systems.wrecked = true;
    lost.lost = true;
    for (const Submarine* sub : {&off, &flat, &wreck, &lost}) EXPECT_FALSE(submarineLightsVisible(*sub));
}

TEST_F(Submarines, ThePromptReachesNineteenDecimetresAndTheFirstOfTwoEqualHullsIsBoarded) {
    ASSERT_TRUE(world->player.character);
    const glm::vec3 feet = world->playerPosition();
    spawn(feet + glm::vec3(3.5f, 0.0f, 0.0f));   // 2.2 m from the hull box: out of reach
    spawn(feet + glm::vec3(-3.5f, 0.0f, 0.0f));
    run(1);
    EXPECT_NE(world->player.prompt, "[E] Entrar al submarino");
    EXPECT_FALSE(world->aboardSubmarine());

    removeSubmarines(*world);
    Submarine& first = spawn(feet + glm::vec3(3.0f, 0.0f, 0.0f));  // 1.7 m each side
    spawn(feet + glm::vec3(-3.0f, 0.0f, 0.0f));
    run(1);
    EXPECT_EQ(world->player.prompt, "[E] Entrar al submarino");
    PlayerInput interact;
    interact.interactPressed = true;
    run(1, kFrame, interact);
    ASSERT_TRUE(world->aboardSubmarine());
    EXPECT_TRUE(submarineState(*world).boarded.refersTo(&first));
    run(30);
    const glm::vec3 seat = glm::vec3(world->physics.bodyTransform(body(first)) * glm::vec4(kSubmarineSeat, 1.0f));
    EXPECT_LT(glm::length(world->playerPosition() - seat), 0.3f);

    // E again climbs out on top of the hull.
    run(1, kFrame, interact);
    EXPECT_FALSE(world->aboardSubmarine());
    EXPECT_GT(world->playerPosition().y, position(first).y);
}

// Left at 10 m while diving, the empty submarine trims to neutral and holds
// its depth while the swimmer floats up off it (the swimming rise of 0.8 m/s);
// swimming back down at it, the prompt stands within reach of the hull and E
// takes him back in, at the fixed step and at a few frames a second.
TEST_F(Submarines, LeftAtDepthItHoldsThereAndTheSwimmerGetsBackIn) {
    for (const float dt : {kFrame, 0.25f}) {
        SCOPED_TRACE(dt);
        TearDown();
        SetUp();
        openSea();
        Submarine& sub = spawn();
        boardSubmarine(*world, 0);
        ASSERT_TRUE(world->aboardSubmarine());
        PlayerInput dive;
        dive.crouchHeld = true;
        for (int i = 0; i < 1200 && kSea - position(sub).y < 10.0f; ++i) run(1, kFrame, dive);
        ASSERT_GT(kSea - position(sub).y, 10.0f);
        PlayerInput interact;
        interact.interactPressed = true;
        run(1, dt, interact);
        ASSERT_FALSE(world->aboardSubmarine());
        const float leftAt = position(sub).y;
        const auto physicsSeconds = [&](float seconds, const PlayerInput& in) {
            for (int steps = 0; steps < int(60.0f * seconds); steps += std::max(world->time.subStepsThisFrame, 1)) {
                const glm::vec3 hatch(world->physics.bodyTransform(body(sub)) * glm::vec4(0.0f, 1.0f, -0.75f, 1.0f));
                world->lookAtPoint(hatch);
                if (in.moveZ != 0.0f && world->player.prompt == "[E] Entrar al submarino") return true;
                run(1, dt, in);
            }
            return false;
        };
        physicsSeconds(4.0f, PlayerInput{});
        EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, 0.0f, 0.2f) << "holding its depth";
        EXPECT_GT(position(sub).y, leftAt - 4.0f);
        EXPECT_NE(world->player.prompt, "[E] Entrar al submarino") << "floated up out of reach";
        EXPECT_GE(world->effects.frameLights.size(), 2u) << "its floodlight and top light show where it is";
        PlayerInput swim;
        swim.moveZ = 1.0f;
        EXPECT_TRUE(physicsSeconds(6.0f, swim)) << "back within reach";
        run(1, dt, interact);
        EXPECT_TRUE(world->aboardSubmarine());
    }
}

TEST_F(Submarines, LeavingCarriesTheHullsVelocityAndALostHullCannotBeBoarded) {
    openSea();
    Submarine& sub = spawn();
    boardSubmarine(*world, 0);
    ASSERT_TRUE(world->aboardSubmarine());
    world->physics.setLinearVelocity(body(sub), glm::vec3(2.0f, 0.0f, 3.0f));
    leaveSubmarine(*world, false);
    EXPECT_FALSE(world->aboardSubmarine());
    const glm::vec3 v = world->player.character->linearVelocity();
    EXPECT_NEAR(v.x, 2.0f, 1e-3f);
    EXPECT_NEAR(v.z, 3.0f, 1e-3f);
    EXPECT_EQ(world->waterEffects.breath, 1.0f);

    sub.lost = true;
    boardSubmarine(*world, 0);
    EXPECT_FALSE(world->aboardSubmarine());
    boardSubmarine(*world, 5);  // no such submarine
    EXPECT_FALSE(world->aboardSubmarine());
}

TEST_F(Submarines, AllZeroScriptControlsHandTheHelmBackToThePilot) {
    openSea();
    Submarine& sub = spawn();
    boardSubmarine(*world, 0);
    setSubmarineControls(*world, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(sub.externalControl);
    PlayerInput back;
    back.moveZ = -1.0f;
    run(1, kFrame, back);
    EXPECT_EQ(sub.throttleInput, 1.0f);  // the script drives
    setSubmarineControls(*world, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(sub.externalControl);
    run(1, kFrame, back);
    EXPECT_EQ(sub.throttleInput, -1.0f);  // the pilot's keys again
}

TEST_F(Submarines, TheEyeSettlesIntoTheHelmExactly) {
    // The eye's slide from where it stood into the seat eases away every frame;
    // once below the smallest normal float it is zero, not stuck a few
    // subnormal steps above it.
    openSea();
    spawn();
    boardSubmarine(*world, 0);
    ASSERT_TRUE(world->aboardSubmarine());
    run(1);
    world->player.viewOffset = glm::vec3(2.0e-37f, -2.0e-37f, 1.0e-37f);
    run(40);
    EXPECT_EQ(world->player.viewOffset, glm::vec3(0.0f));

    // A whole offset still slides in at the same pace: 1 - 8 dt a frame.
    world->player.viewOffset = glm::vec3(0.6f, -0.3f, 0.0f);
    run(1);
    EXPECT_NEAR(world->player.viewOffset.x, 0.6f * (1.0f - 8.0f / 60.0f), 1e-6f);
    EXPECT_NEAR(world->player.viewOffset.y, -0.3f * (1.0f - 8.0f / 60.0f), 1e-6f);
}

// Climbing in by the hatch the eye starts where it stood and slides into the
// cabin; a pilot who lay prone on the deck sits up, and one flying the seaplane
// gets out of it first.
TEST_F(Submarines, BoardingGlidesTheEyeInFromWhereItStoodAndLeavesStanceAndPlaneBehind) {
    ASSERT_TRUE(world->player.character);
    const glm::vec3 feet = world->playerPosition();
    spawn(feet + glm::vec3(3.0f, 0.0f, 0.0f));
    run(1);
    world->moves.prone = true;
    const glm::vec3 stood = world->eyePosition();
    PlayerInput interact;
    interact.interactPressed = true;
    run(1, kFrame, interact);
    ASSERT_TRUE(world->aboardSubmarine());
    EXPECT_FALSE(world->moves.prone);
    glm::vec3 pilot;
    ASSERT_TRUE(submarinePointToWorld(*world, pilot));
    const float way = glm::distance(stood, pilot);
    ASSERT_GT(way, 1.0f);
    EXPECT_LT(glm::distance(world->eyePosition(), stood), 0.2f * way) << "the first frame still sees from the deck";
    run(60);
    ASSERT_TRUE(submarinePointToWorld(*world, pilot));
    EXPECT_LT(glm::distance(world->eyePosition(), pilot), 0.01f) << "settled at the helm";

    leaveSubmarine(*world, false);
    ASSERT_NE(spawnPlane(*world, 0, feet + glm::vec3(0.0f, 0.0f, -20.0f), 0.0f), nullptr);
    ASSERT_TRUE(enterPlane(*world, 0));
    ASSERT_TRUE(world->flyingPlane());
    boardSubmarine(*world, 0);
    EXPECT_TRUE(world->aboardSubmarine());
    EXPECT_FALSE(world->flyingPlane());
}

// The helm takes the pilot's keys: the click fires the harpoon, not the gun in
// hand as well.
TEST_F(Submarines, ThePilotsKeysWorkTheHelmAndNotTheGunInHand) {
    Submarine& sub = freshPilotAtSea();
    world->weapons.weaponId = 0;
    world->weapons.magazine[0] = 7;
    PlayerInput fire;
    fire.firePressed = fire.fireHeld = true;
    run(1, kFrame, fire);
    run(5);
    EXPECT_EQ(sub.systems.harpoonsLeft, 5) << "the harpoon flew";
    EXPECT_EQ(world->weapons.magazine[0], 7) << "the pistol stayed quiet";
}

TEST_F(Submarines, TheHarpoonReloadsAndAnEmptyLauncherOnlyClicks) {
    openSea();
    Submarine& sub = spawn();
    fireSubmarineHarpoon(*world, sub);
    EXPECT_EQ(sub.systems.harpoonsLeft, 5);
    EXPECT_FLOAT_EQ(sub.harpoonReload, 1.3f);
    fireSubmarineHarpoon(*world, sub);  // still reloading
    EXPECT_EQ(sub.systems.harpoonsLeft, 5);
    sub.harpoonReload = 0.0f;
    sub.systems.harpoonsLeft = 0;
    fireSubmarineHarpoon(*world, sub);
    EXPECT_EQ(sub.systems.harpoonsLeft, 0);
    EXPECT_FLOAT_EQ(sub.harpoonReload, 0.4f);
}

// The harpoon's shot jolts the pilot's view a little and lets it settle, at
// the fixed step and at a few frames a second: never more than about ten degrees.
TEST_F(Submarines, TheHarpoonJoltsThePilotsViewAFewDegreesAtMost) {
    for (const float dt : {kFrame, 0.25f}) {
        SCOPED_TRACE(dt);
        Submarine& sub = freshPilotAtSea();
        PlayerInput fire;
        fire.firePressed = fire.fireHeld = true;
        run(1, dt, fire);
        EXPECT_EQ(sub.systems.harpoonsLeft, 5);
        float most = std::fabs(world->view.kickPitch);
        for (int i = 0; i < 30; ++i) {
            run(1, dt);
            most = std::max(most, std::fabs(world->view.kickPitch));
        }
        EXPECT_GT(most, 0.0f) << "a jolt";
        EXPECT_LT(most, 0.2f) << "rad";
    }
}

TEST_F(Submarines, AHarpoonIntoTheMonsterAheadCountsAsStuck) {
    openSea();
    Submarine& sub = spawn();
    const glm::mat4 m = world->physics.bodyTransform(body(sub));
    const glm::vec3 bow = glm::vec3(m * glm::vec4(0.0f, -0.98f, 2.35f, 1.0f));
    const glm::vec3 aim = glm::normalize(0.15f * glm::normalize(glm::vec3(m[2])) + world->viewDirection());
    Leviathan& monster = leviathanState(*world);
    monster.active = true;
    monster.state = LeviathanState::Far;
    monster.timer = 20.0f;
    monster.head = bow + 25.0f * aim;
    monster.dir = -aim;
    monster.right = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), monster.dir));
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
    fireSubmarineHarpoon(*world, sub);
    EXPECT_EQ(sub.harpoonsStuck, 1);
    EXPECT_EQ(sub.systems.harpoonsLeft, 5);
    // Out of the launcher's 80 m: the next one is spent and sticks nowhere.
    monster.head = bow + 200.0f * aim;
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
    sub.harpoonReload = 0.0f;
    fireSubmarineHarpoon(*world, sub);
    EXPECT_EQ(sub.harpoonsStuck, 1);
    EXPECT_EQ(sub.systems.harpoonsLeft, 4);
}

TEST_F(Submarines, ThePartsDrawnFollowTheLightsAndThePower) {
    openSea();
    Submarine& sub = spawn();
    world->time.clock = 0.5f;  // the beacon between flashes
    struct Case {
        const char* name;
        float battery, hitTimer;
        bool lost;
        size_t parts;       // 3 blades, 4 floodlamps, the beacon; 2 navigation lights; 33 panel boxes
        float lampAlpha;    // 3 glowing, 1 dark
    };
    const Case cases[] = {
        {"lit and powered", 1.0f, 0.0f, false, 43, 3.0f},
        {"empty battery", 0.0f, 0.0f, false, 8, 1.0f},
        {"systems restarting, lamps dark", 1.0f, 2.0f, false, 8, 1.0f},
        {"systems restarting, lamps flickering on", 1.0f, 1.0f, false, 10, 3.0f},
        {"lost", 1.0f, 0.0f, true, 8, 1.0f},
    };
    for (const Case& c : cases) {
        sub.systems.battery = c.battery;
        sub.hitTimer = c.hitTimer;
        sub.lost = c.lost;
        std::vector<ModelInstance> parts;
        appendSubmarineParts(*world, parts);
        ASSERT_EQ(parts.size(), c.parts) << c.name;
        EXPECT_EQ(parts[3].color.a, c.lampAlpha) << c.name;  // the first floodlamp
        EXPECT_EQ(parts[7].color.a, 1.0f) << c.name;         // the beacon, between flashes
    }
    // The blades turn with the propeller.
    sub.lost = false;
    sub.propellerAngle = 0.0f;
    std::vector<ModelInstance> before, after;
    appendSubmarineParts(*world, before);
    sub.propellerAngle = 1.0f;
    appendSubmarineParts(*world, after);
    EXPECT_NE(before[0].model, after[0].model);
    EXPECT_EQ(before[3].model, after[3].model);
}

TEST_F(Submarines, TheCabinSuppliesAirWhileDryEnoughAndAirIsLeft) {
    openSea();
    Submarine& sub = spawn();
    EXPECT_FALSE(submarineSuppliesAir(*world));  // not boarded
    boardSubmarine(*world, 0);
    struct Case { float flooding; float air; bool supplies; };
    const Case cases[] = {{0.0f, 1.0f, true}, {0.9f, 0.5f, true}, {0.92f, 1.0f, false}, {0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        sub.systems.flooding = c.flooding;
        sub.systems.air = c.air;
        EXPECT_EQ(submarineSuppliesAir(*world), c.supplies) << c.flooding << " " << c.air;
    }
}

TEST_F(Submarines, TheFloodlightIsTheBoardedHullsAndATeleportLeavesTheHelm) {
    openSea();
    spawn();
    SpotLight spot;
    submarineSpotLight(*world, spot);
    EXPECT_FALSE(spot.on);  // none boarded: left as it was
    EXPECT_EQ(spot.range, 25.0f);
    boardSubmarine(*world, 0);
    submarineSpotLight(*world, spot);
    EXPECT_TRUE(spot.on);
    EXPECT_EQ(spot.range, 72.0f);
    EXPECT_TRUE(submarineLightsVisible(*world));

    world->teleportPlayer(glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_FALSE(world->aboardSubmarine());
    EXPECT_FALSE(submarineLightsVisible(*world));
}

// ---------------------------------------------------------------------------
// Rams and hull failure
// ---------------------------------------------------------------------------
TEST_F(Submarines, ARamThrowsTheHullOnceInFourSecondsAndOutOfReachChangesNothing) {
    openSea();
    Submarine& sub = spawn();
    const glm::vec3 centre = position(sub);
    EXPECT_FALSE(ramSubmarine(*world, centre + glm::vec3(3.8f, 0.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(sub.rams, 0);
    EXPECT_EQ(sub.systems.hull, 1.0f);

    ASSERT_TRUE(ramSubmarine(*world, centre + glm::vec3(3.5f, 0.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(sub.rams, 1);
    EXPECT_NEAR(sub.systems.hull, 0.62f, 1e-6f);
    EXPECT_FLOAT_EQ(sub.hitTimer, 3.7f);
    EXPECT_FLOAT_EQ(sub.ramCooldown, 4.0f);
    EXPECT_LT(world->physics.linearVelocity(body(sub)).x, -5.0f);  // thrown along the blow
    EXPECT_FALSE(ramSubmarine(*world, centre, glm::vec3(1.0f, 0.0f, 0.0f)));  // cooling down
    seconds(4.1f);
    EXPECT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(sub.rams, 2);
    EXPECT_FALSE(leviathanState(*world).catchBlocked) << "nobody aboard: the pilot is not behind this hull";
}

TEST_F(Submarines, ARamOnThePilotsHullKeepsTheJawsOffThePilot) {
    openSea();
    Submarine& sub = spawn();
    boardSubmarine(*world, 0);
    ASSERT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(leviathanState(*world).catchBlocked);
}

TEST_F(Submarines, ALostWreckIsOnlyPushedAndAnEmptyingRamSaysNothingOfAnImpact) {
    openSea();
    Submarine& sub = spawn();
    boardSubmarine(*world, 0);
    sub.systems.hull = 0.3f;
    world->feedback.hudMessages.clear();
    ASSERT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(sub.systems.hull, 0.0f);
    for (const HudMessage& m : world->feedback.hudMessages) EXPECT_NE(m.text, "IMPACTO EN EL CASCO");
    seconds(0.1f);  // the hull gives way in the next sub-step
    EXPECT_TRUE(sub.lost);
    EXPECT_TRUE(submarineState(*world).submarineLost);
    bool gaveWay = false;
    for (const HudMessage& m : world->feedback.hudMessages) gaveWay = gaveWay || m.text == "EL CASCO CEDIO";
    EXPECT_TRUE(gaveWay);
    EXPECT_FALSE(world->aboardSubmarine());

    sub.ramCooldown = 0.0f;
    sub.hitTimer = 0.0f;
    const int rams = sub.rams;
    EXPECT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(sub.rams, rams + 1);
    EXPECT_FLOAT_EQ(sub.hitTimer, 0.0f);  // no restart: nothing left to restart
}

// The pilot feels a ram and an implosion as a heavy-hit flash (capped at 12) and
// a kick of the view's spring that tips it a few degrees, never half over; the
// pilot is unhurt here so that only the blow's own kick is measured.
TEST_F(Submarines, ARamOrAnImplosionJoltsThePilotsViewAndTheLostHullsScreenGoesBlank) {
    for (const float dt : {kFrame, 0.25f}) {
        SCOPED_TRACE(dt);
        Submarine& sub = freshPilotAtSea();
        world->selfTest.playerInvulnerable = true;
        for (int ram = 0; ram < 6; ++ram) {
            SCOPED_TRACE(ram);
            sub.ramCooldown = 0.0f;
            sub.systems.hull = 1.0f;
            world->view.fovKick = 0.0f;
            world->recoilKickPeak() = 0.0f;
            const float before = world->view.cameraShake;
            ASSERT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
            EXPECT_FLOAT_EQ(world->view.fovKick, 7.0f);
            EXPECT_FLOAT_EQ(world->view.cameraShake, std::min(before + 1.0f, 1.0f));
            run(int(0.6f / dt) + 1, dt);
            EXPECT_GT(world->recoilKickPeak(), 0.0f) << "a jolt";
            EXPECT_LT(world->recoilKickPeak(), 0.3f) << "rad";
        }
        sub.ramCooldown = 0.0f;
        world->view.fovKick = 6.0f;
        ASSERT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
        EXPECT_FLOAT_EQ(world->view.fovKick, 12.0f) << "capped";

        sub.blips.push_back(SonarBlip{});
        world->view.fovKick = 1.0f;
        world->recoilKickPeak() = 0.0f;
        implodeSubmarine(*world, sub);
        EXPECT_TRUE(sub.lost);
        EXPECT_TRUE(sub.blips.empty());
        EXPECT_FLOAT_EQ(world->view.fovKick, 10.0f);
        EXPECT_FLOAT_EQ(world->view.cameraShake, 1.0f);
    }
}

// A hull nobody is aboard: the blows shake the onlooker's view a little and
// neither flash nor kick it; the lost hull's screen goes blank all the same.
TEST_F(Submarines, ARamOrAnImplosionOfAnEmptyHullOnlyShakesTheView) {
    openSea();
    Submarine& sub = spawn();
    world->view.cameraShake = 0.0f;
    ASSERT_TRUE(ramSubmarine(*world, position(sub), glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_FLOAT_EQ(world->view.cameraShake, 0.4f);
    EXPECT_EQ(world->view.fovKick, 0.0f);
    EXPECT_EQ(world->view.kickPitchVelocity, 0.0f);
    EXPECT_EQ(world->view.kickYawVelocity, 0.0f);
    sub.blips.push_back(SonarBlip{});
    implodeSubmarine(*world, sub);
    EXPECT_TRUE(sub.blips.empty());
    EXPECT_EQ(world->view.fovKick, 0.0f);
}

// The depth when the hull gives way decides: beyond 0.9 of the test depth the pilot dies.
TEST_F(Submarines, AnImplosionKillsThePilotOnlyBeyondTwoHundredTwentyFiveMetres) {
    struct Case { float depth; bool immortal; bool dies; };
    const Case cases[] = {{220.0f, false, false}, {230.0f, false, true}, {230.0f, true, false}};
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        openSea();
        Submarine& sub = spawn();
        boardSubmarine(*world, 0);
        world->options.immortal = c.immortal;  // the setting keeps the pilot alive
        sub.systems.depth = c.depth;
        implodeSubmarine(*world, sub);
        EXPECT_TRUE(sub.lost);
        EXPECT_EQ(world->player.dead, c.dies) << "depth " << c.depth;
        EXPECT_TRUE(world->player.flashlightOn);
        const glm::vec3 top = glm::vec3(world->physics.bodyTransform(body(sub)) * glm::vec4(0.0f, 1.7f, -0.75f, 1.0f));
        EXPECT_LT(glm::length(world->playerPosition() - top), 0.2f) << "depth " << c.depth;
        boardSubmarine(*world, 0);
        EXPECT_FALSE(world->aboardSubmarine());  // a lost hull is never boarded again
    }
}
