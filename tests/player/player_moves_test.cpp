// The player's moves on foot in a running World: the slide's speed and length,
// prone on a double tap of crouch, the dash, the lean that a wall stops, the
// vault over and onto ledges, and what the health model forbids.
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
