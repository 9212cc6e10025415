// The player's moves on foot in a running World: the slide's speed and length,
// prone on a double tap of crouch, the dash, the lean that a wall stops, the
// vault over and onto ledges, and what the health model forbids; the walking
// speed by keys, aim and water, the dive, the fall off the map, the splash into
// water, and the footsteps and fading prints of a walk.
#include <algorithm>
#include <cmath>

#include "player/PlayerRules.h"
#include "player/player_test_support.h"

using PlayerMovesWorld = PlayerWorld;

namespace {

PlayerInput forwardInput() {
    PlayerInput in;
    in.moveZ = 1.0f;
    in.sprintHeld = true;
    return in;
}

}  // namespace

TEST_F(PlayerMovesWorld, ADashingSlideFromSevenMetresASecondStartsAt12_7AndLastsAbout0_83s) {
    const glm::vec3 forward(std::sin(world->player.yaw), 0.0f, std::cos(world->player.yaw));
    world->player.velocity = forward * 7.0f;
    world->player.character->setLinearVelocity(forward * 7.0f);
    world->moves.dashing = true;
    world->moves.dashTime = 4.0f;
    PlayerInput press = forwardInput();
    press.crouchHeld = press.crouchPressed = true;

    world->update(kFrame, press);
    ASSERT_TRUE(world->isSliding());
    EXPECT_FLOAT_EQ(world->moves.slideSpeed, 11.5f);
    EXPECT_FALSE(world->moves.dashing);
    // 12.7 m/s at its start, a sub-step into the slide when the character moves.
    EXPECT_FLOAT_EQ(slideSpeedAt(world->moves.slideSpeed, 0.0f), 12.7f);
    EXPECT_NEAR(glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)),
                slideSpeedAt(world->moves.slideSpeed, kFrame), 0.05f);
    int frames = 1;
    while (world->isSliding() && frames < 200) {
        world->update(kFrame, forwardInput());
        ++frames;
    }
    EXPECT_NEAR(float(frames) * kFrame, 0.83f, 0.03f);
    EXPECT_FLOAT_EQ(world->moves.slideCooldown, 0.4f);
}

TEST_F(PlayerMovesWorld, TwoCrouchTapsLieDownAndOneTapGetsUp) {
    PlayerInput tap;
    tap.crouchPressed = tap.crouchHeld = true;
    world->update(kFrame, tap);
    EXPECT_FALSE(world->moves.prone);
    run(10);  // 0.17 s later
    world->update(kFrame, tap);
    EXPECT_TRUE(world->moves.prone);
    EXPECT_TRUE(heard(Sfx::body_fall));
    run(60);
    EXPECT_GT(world->moves.proneBlend, 0.9f);
    EXPECT_NEAR(world->eyeHeight(), 0.42f, 0.05f);
    world->update(kFrame, tap);
    EXPECT_FALSE(world->moves.prone);

    // Taps 0.4 s apart are two single taps.
    run(30);
    world->update(kFrame, tap);
    run(24);
    world->update(kFrame, tap);
    EXPECT_FALSE(world->moves.prone);
}

TEST_F(PlayerMovesWorld, OnePressCountsOnceHoweverManySubStepsItsFrameRuns) {
    PlayerInput tap;
    tap.crouchPressed = tap.crouchHeld = true;
    world->update(4.0f * kFrame, tap);  // a slow frame: four sub-steps see the same input
    EXPECT_FALSE(world->moves.prone);
    PlayerInput sprint = forwardInput();
    sprint.sprintPressed = true;
    world->update(4.0f * kFrame, sprint);
    EXPECT_FALSE(world->isTacticalSprint());
}

TEST_F(PlayerMovesWorld, TwoSprintPressesDashOnlyOnceTheCooldownRanOut) {
    PlayerInput press = forwardInput();
    press.sprintPressed = true;
    for (const float cooldown : {1.0f, 0.0f}) {
        world->moves.dashing = false;
        world->moves.dashCooldown = cooldown;
        world->update(kFrame, press);
        hold(17, forwardInput());  // 0.3 s later
        world->update(kFrame, press);
        EXPECT_EQ(world->isTacticalSprint(), cooldown <= 0.0f) << cooldown;
    }
    hold(30, forwardInput());
    EXPECT_NEAR(glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)), 10.8f, 0.2f);
    // Letting go of sprint ends the dash, with a 2.5 s cooldown.
    run(1);
    EXPECT_FALSE(world->isTacticalSprint());
    EXPECT_NEAR(world->moves.dashCooldown, 2.5f, 1e-4f);
}

TEST_F(PlayerMovesWorld, LeaningIntoAWallTwentyCentimetresAwayMovesTheEyeFiveCentimetres) {
    PlayerInput lean;
    lean.aimHeld = true;
    lean.leanRightHeld = true;
    // In the open the eye leans 0.38 m to the right (+x) and a little down.
    for (int i = 0; i < 90; ++i) {
        world->player.character->setPosition(P);
        world->update(kFrame, lean);
    }
    EXPECT_GT(world->leanAmount(), 0.99f);
    EXPECT_NEAR(world->moves.leanOffset.x, 0.38f, 0.01f);
    EXPECT_NEAR(world->moves.leanOffset.y, -0.05f, 0.001f);

    staticBox(P + glm::vec3(0.25f, 1.6f, 0.0f), glm::vec3(0.05f, 0.3f, 0.5f));  // its face 0.2 m to the right of the eye
    for (int i = 0; i < 5; ++i) {
        world->player.character->setPosition(P);
        world->update(kFrame, lean);
    }
    EXPECT_NEAR(glm::length(glm::vec2(world->moves.leanOffset.x, world->moves.leanOffset.z)), 0.05f, 0.003f);

    // Any weapon that aims, down its sights or through its scope, leans; with
    // nothing to aim (the fists, the minigun) the lean keys do nothing.
    struct Case {
        int weapon;
        bool leans;
    };
    const Case cases[] = {{22, false}, {3, true}, {11, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        world->setWeaponId(c.weapon);
        for (int i = 0; i < 90; ++i) world->update(kFrame, lean);
        EXPECT_EQ(world->canAimWeapon(), c.leans);
        EXPECT_NEAR(world->leanAmount(), c.leans ? 1.0f : 0.0f, 0.01f);
    }
}

// Ledges in front of the player (facing +z from the point given).
TEST_F(PlayerMovesWorld, VaultsGoOverOrOntoLedgesBetween0_4And1_75Metres) {
    struct Case {
        const char* name;
        glm::vec3 stand;
        std::vector<std::pair<glm::vec3, glm::vec3>> boxes;  // centre, half extents
        bool vaults;
        bool hop;
        float duration;
    };
    const float x = 6.0f;
    const std::vector<Case> cases = {
        {"a 0.3 m step", {x, 0.0f, 3.0f}, {{{x, 0.15f, 4.0f}, {2.0f, 0.15f, 0.3f}}}, false, false, 0.0f},
        {"a 1.8 m wall", {x, 0.0f, 3.0f}, {{{x, 0.9f, 4.0f}, {2.0f, 0.9f, 0.15f}}}, false, false, 0.0f},
        {"a 1.2 m wall over a floor 1 m lower",
         {x, 1.0f, 3.0f},
         {{{x, 0.5f, 2.5f}, {2.0f, 0.5f, 1.5f}}, {{x, 1.6f, 3.85f}, {2.0f, 0.6f, 0.15f}}},
         true,
         true,
         0.5f},
        {"the same wall on a roof edge",
         {x, 11.0f, 3.0f},
         {{{x, 10.5f, 2.5f}, {2.0f, 0.5f, 1.5f}}, {{x, 11.6f, 3.85f}, {2.0f, 0.6f, 0.15f}}},
         false,
         false,
         0.0f},
        {"a 1 m block to climb onto", {x, 0.0f, 3.0f}, {{{x, 0.5f, 5.0f}, {2.0f, 0.5f, 1.5f}}}, true, false, 0.54f},
    };
    PlayerInput jump;
    jump.jumpHeld = true;
    for (const Case& c : cases) {
        std::vector<BodyId> bodies;
        for (const auto& [centre, half] : c.boxes) bodies.push_back(staticBox(centre, half));
        world->moves.vaultCooldown = 0.0f;
        world->player.yaw = 0.0f;
        world->player.velocity = glm::vec3(0.0f);
        world->player.character->setPosition(c.stand);
        world->update(kFrame, jump);
        EXPECT_EQ(world->isVaulting(), c.vaults) << c.name;
        if (c.vaults) {
            EXPECT_EQ(world->moves.vaultHop, c.hop) << c.name;
            EXPECT_NEAR(world->moves.vaultDuration, c.duration, 1e-4f) << c.name;
            EXPECT_TRUE(heard(Sfx::grab)) << c.name;
            run(int(c.duration * 60.0f) + 2);
            EXPECT_FALSE(world->isVaulting()) << c.name;
            EXPECT_GT(world->playerPosition().z, c.stand.z + 0.7f) << c.name;
            // Right after a vault a new one is refused for 0.25 s.
            world->player.character->setPosition(c.stand);
            world->update(kFrame, jump);
            EXPECT_FALSE(world->isVaulting()) << c.name;
            while (world->isVaulting()) run(1);
        }
        for (BodyId body : bodies) world->physics.removeBody(body);
        run(1);
    }
}

TEST_F(PlayerMovesWorld, AVaultCarriesTheWeaponsDipAndTheHandsOnTheLedge) {
    staticBox(P + glm::vec3(0.0f, 0.5f, -1.5f), glm::vec3(2.0f, 0.5f, 1.0f));  // a 1 m block ahead (-z)
    PlayerInput jump;
    jump.jumpHeld = true;
    world->update(kFrame, jump);
    ASSERT_TRUE(world->isVaulting());
    glm::vec3 right, left;
    EXPECT_TRUE(world->vaultHandTargets(glm::mat4(1.0f), right, left));
    EXPECT_NEAR(glm::length(right - left), 0.44f, 1e-4f);
    EXPECT_GT(right.y, P.y + 0.9f);
    run(10);
    EXPECT_GT(world->vaultBob(), 0.5f);
    run(60);
    EXPECT_FLOAT_EQ(world->vaultBob(), 0.0f);
    EXPECT_FALSE(world->vaultHandTargets(glm::mat4(1.0f), right, left));
}

TEST_F(PlayerMovesWorld, ABrokenLegStopsSprintingAndJumping) {
    PlayerHealth& h = world->injuries.health;
    h.zones[ZoneLeftLeg].health = 0.0f;
    h.zones[ZoneRightLeg].health = 0.0f;
    PlayerInput press = forwardInput();
    press.sprintPressed = true;
    press.jumpHeld = true;
    hold(30, press);
    EXPECT_FALSE(world->moves.sprinting);
    EXPECT_LT(world->playerPosition().y, P.y + 0.05f);
    // The legs slow walking: 1 - 2 x 0.28.
    EXPECT_NEAR(glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)), 5.0f * 0.44f, 0.1f);
    // Limping dips the view; a healthy body does not.
    EXPECT_GT(std::fabs(world->player.limpDip), 0.0f);
}

// A dive can follow another once the first has landed and 1.2 s have passed
// since it began: the cooldown runs down with the frames.
TEST_F(PlayerMovesWorld, ASecondDiveStartsOnceTheFirstHasLandedAndItsCooldownRanOut) {
    hold(30, forwardInput());
    PlayerInput dive = forwardInput();
    dive.divePressed = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        world->update(kFrame, dive);
        ASSERT_TRUE(world->player.diving);
        EXPECT_NEAR(world->player.diveCooldown, 1.2f - kFrame, kFrame + 1e-4f);
        hold(36, forwardInput());  // 0.6 s on
        EXPECT_NEAR(world->player.diveCooldown, 0.6f - kFrame, kFrame + 1e-4f);
        hold(150, forwardInput());  // landed, recovered, back on his feet at a run
        EXPECT_FALSE(world->player.diving);
        EXPECT_FLOAT_EQ(world->player.diveCooldown, 0.0f);
    }
}

namespace {

// The player's horizontal speed after 1.5 s of holding one input from rest.
float settledSpeed(World& world, const glm::vec3& start, const PlayerInput& in) {
    world.player.character->setPosition(start);
    world.player.character->setLinearVelocity(glm::vec3(0.0f));
    world.player.velocity = glm::vec3(0.0f);
    for (int i = 0; i < 90; ++i) world.update(kFrame, in);
    return glm::length(glm::vec2(world.player.velocity.x, world.player.velocity.z));
}

bool isFootstep(Sfx id) {
    switch (id) {
        case Sfx::step_hard: case Sfx::step_dirt: case Sfx::step_grass: case Sfx::step_wood:
        case Sfx::step_snow: case Sfx::step_wet: case Sfx::wade: return true;
        default: return false;
    }
}

}  // namespace

TEST_F(PlayerMovesWorld, WalkingSpeedFollowsTheKeysAimingAndTheWaterDepth) {
    struct Case {
        const char* name;
        float moveX, moveZ;
        bool sprint, aim;
        float water;  // depth over the feet; 0 dry
        float speed;  // m/s
    };
    const Case cases[] = {
        {"straight ahead", 0.0f, 1.0f, false, false, 0.0f, 5.0f},
        {"diagonal keys are no faster", 1.0f, 1.0f, false, false, 0.0f, 5.0f},
        {"aiming walks at 65 %", 0.0f, 1.0f, false, true, 0.0f, 3.25f},
        {"half a metre of water: 75 %", 0.0f, 1.0f, false, false, 0.5f, 3.75f},
        {"0.8 m of water: 55 %", 0.0f, 1.0f, false, false, 0.8f, 2.75f},
        {"deeper than 1.15 m he swims", 0.0f, 1.0f, false, false, 1.6f, 2.4f},
        {"swimming with sprint held", 0.0f, 1.0f, true, false, 1.6f, 3.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->water.clear();
        if (c.water > 0.0f) world->water.setupOpenSea(P.y + c.water, 40.0f, P.x, P.z);
        PlayerInput in;
        in.moveX = c.moveX;
        in.moveZ = c.moveZ;
        in.sprintHeld = c.sprint;
        in.aimHeld = c.aim;
        EXPECT_NEAR(settledSpeed(*world, P, in), c.speed, 0.06f);
    }
}

TEST_F(PlayerMovesWorld, ADiveThrowsThePlayerForwardAndUpOnceAndCountsAJump) {
    world->feedback.recordStats = true;
    PlayerInput walk;
    walk.moveZ = 1.0f;
    hold(30, walk);
    PlayerInput dive = walk;
    dive.divePressed = true;
    world->update(kFrame, dive);
    ASSERT_TRUE(world->player.diving);
    const glm::vec3 v = world->player.velocity;
    EXPECT_NEAR(glm::length(glm::vec2(v.x, v.z)), 7.5f, 0.05f);
    EXPECT_NEAR(v.y, 3.8f - 9.81f * kFrame, 0.1f);
    EXPECT_TRUE(heard(Sfx::blunt_swing));
    EXPECT_EQ(world->feedback.stats.get("saltos"), 1.0);
    // Asked again while in the air and landing: nothing more.
    for (int i = 0; i < 50; ++i) world->update(kFrame, i % 10 == 0 ? dive : walk);
    EXPECT_EQ(world->feedback.stats.get("saltos"), 1.0);
}

TEST_F(PlayerMovesWorld, FallingOffTheMapPutsThePlayerBackAtTheSpawnPointAtRest) {
    world->player.character->setPosition(glm::vec3(P.x, -20.5f, P.z));
    world->player.character->setLinearVelocity(glm::vec3(0.0f, -12.0f, 0.0f));
    world->player.velocity = glm::vec3(0.0f, -12.0f, 0.0f);
    world->update(kFrame, PlayerInput{});
    const glm::vec3 back = world->scenario.spawnPoint + glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(glm::length(world->player.character->position() - back), 0.0f, 0.01f);
    EXPECT_EQ(world->player.velocity, glm::vec3(0.0f));
}

TEST_F(PlayerMovesWorld, FallingIntoWaterSplashesWalkingInDoesNot) {
    world->water.setupOpenSea(P.y + 0.3f, 40.0f, P.x, P.z);
    PlayerInput walk;
    walk.moveZ = 1.0f;
    hold(40, walk);
    EXPECT_FALSE(heard(Sfx::splash) || heard(Sfx::splash_small)) << "walked in";
    world->player.character->setPosition(P + glm::vec3(0.0f, 3.0f, 0.0f));
    world->player.character->setLinearVelocity(glm::vec3(0.0f));
    world->player.velocity = glm::vec3(0.0f);
    run(60);
    EXPECT_EQ(std::count(played.begin(), played.end(), Sfx::splash), 1) << "about 7 m/s: a strength of 0.9";
}

TEST_F(PlayerMovesWorld, FootstepsComeEveryStrideAndBloodySolesFadeEachPrint) {
    struct Case {
        const char* name;
        bool sprint;
        bool surfaceSounds;
        float stride;  // m; 0: no steps
    };
    const Case cases[] = {
        {"walking", false, true, 0.95f},
        {"sprinting", true, true, 1.25f},
        {"surface sounds off", false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->scenario.environment.footsteps = c.surfaceSounds;
        world->player.character->setPosition(P);
        world->player.character->setLinearVelocity(glm::vec3(0.0f));
        world->player.velocity = glm::vec3(0.0f);
        world->player.stepDistance = 0.0f;
        world->player.footprintDistance = 0.0f;
        world->player.footprintBlood = 1.0f;  // stepped out of a pool
        PlayerInput in;
        in.moveZ = 1.0f;
        in.sprintHeld = c.sprint;
        played.clear();
        float walked = 0.0f;
        glm::vec3 last = world->playerPosition();
        for (int i = 0; i < 100; ++i) {
            world->update(kFrame, in);
            const glm::vec3 now = world->playerPosition();
            walked += glm::length(glm::vec2(now.x - last.x, now.z - last.z));
            last = now;
        }
        const long steps = std::count_if(played.begin(), played.end(), isFootstep);
        if (c.stride == 0.0f) {
            EXPECT_EQ(steps, 0);
        } else {
            EXPECT_NEAR(double(steps), std::floor(walked / c.stride), 1.0) << walked << " m";
        }
        // Each 0.62 m keeps 85 % of the blood on the soles, until soles holding
        // 0.08 or less leave no more prints (0.85^16 = 0.074).
        const float prints = std::min(std::floor(walked / 0.62f), 16.0f);
        EXPECT_LE(world->player.footprintBlood, std::pow(0.85f, prints - 1.0f) + 1e-4f) << walked << " m";
        EXPECT_GE(world->player.footprintBlood, std::pow(0.85f, prints + 1.0f) - 1e-4f) << walked << " m";
    }
}
