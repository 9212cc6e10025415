// First-person play on a headless World: mouse look, view springs, lens blood
// and hit marker, the camera's eye and projection, the screen grade and the
// player's movement step on the flat ground, the field of view.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "voxel/Random.h"
#include "world/FrameProfiler.h"
#include "world_test_support.h"

namespace {

// Drives a World frame by frame with hand-made player input and checks what the first-person
// player would see and feel. A test typically writes player, view or option fields directly,
// advances time with run or update, then compares the result with a number worked out from a rate
// or a limit. The fixture's world is shared by all steps of one test, so loops over cases reset
// the state they depend on. Tests that need footing call settle first, because a player still
// dropping onto the ground would disturb heights and speeds. The field of view test at the end
// builds its own bare World objects instead.
class FirstPerson : public HeadlessWorld {
protected:
    // Stands the player on the ground first.
    void settle() { run(30); }
    float horizontalDistance(const glm::vec3& a, const glm::vec3& b) const { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
};

}  // namespace

// ---------------------------------------------------------------------------
// View feel
// ---------------------------------------------------------------------------
TEST_F(FirstPerson, MouseLookTurnsByTheSensitivityAimAndScope) {
    // turn is the yaw change in radians for 100 counts of horizontal mouse travel at sensitivity
    // 1. Free look gives 0.22, so 0.0022 per count; full aim scales that by 0.72 to 0.1584, and a
    // full scope brings it down to 0.066.
    struct Case {
        const char* name;
        float aim;
        float scope;
        float turn;
    };
    const Case cases[] = {{"free", 0.0f, 0.0f, 0.22f}, {"aimed", 1.0f, 0.0f, 0.22f * 0.72f}, {"scoped", 0.0f, 1.0f, 0.066f}};
    PlayerInput input;
    input.lookDx = 100.0f;
    for (const Case& c : cases) {
        world->options.mouseSensitivity = 1.0f;
        world->view.aimAmount = c.aim;
        world->weapons.scopeBlend = c.scope;
        // Look input adds to the current yaw, and the cases share one world, so each starts again
        // from zero.
        world->player.yaw = 0.0f;
        world->view.aimAmountVelocity = 0.0f;
        world->update(0.0f, input);  // a frame of no time still looks around
        // Moving the mouse right lowers the yaw, hence the minus sign.
        EXPECT_NEAR(-world->player.yaw, c.turn, 1e-4f) << c.name;
    }
    PlayerInput up;
    // Far more travel than any look range, so the pitch must stop at its limit of 1.5 rad, just
    // short of straight up (about 1.571).
    up.lookDy = -1e5f;
    world->update(0.0f, up);
    EXPECT_FLOAT_EQ(world->player.pitch, 1.5f);
}

TEST_F(FirstPerson, ShakeDiesOutAndKicksSpringBackAndTheShakeOptionZeroStillsTheView) {
    world->view.cameraShake = 1.0f;
    world->view.kickPitchVelocity = 3.0f;
    run(30);  // 0.5 s
    // The shake falls in a straight line by 1.4 per second: after 0.5 s, 1.0 - 0.7 leaves 0.3. The
    // next 15 frames would take off another 0.35, so the exact zero checked afterwards shows that
    // it stops there and does not go negative.
    EXPECT_NEAR(world->view.cameraShake, 1.0f - 0.5f * 1.4f, 0.02f);
    // The kick was given a velocity but no offset, so a peak above zero shows that the spring
    // really moved the view before coming back.
    EXPECT_GT(world->selfTest.peakKick, 0.0f);
    run(15);
    EXPECT_EQ(world->view.cameraShake, 0.0f);
    EXPECT_NEAR(world->view.kickPitch, 0.0f, 0.02f);

    world->view.shakeOffset = glm::vec3(0.05f);
    world->view.kickPitch = 0.2f;
    world->view.shakeRoll = 0.1f;
    // With the scale at zero, a camera built with large offsets must match one built with none;
    // the two matrices are compared column by column.
    world->options.shakeScale = 0.0f;
    const glm::mat4 shaken = world->cameraTransform();
    world->view.shakeOffset = glm::vec3(0.0f);
    world->view.kickPitch = world->view.shakeRoll = 0.0f;
    const glm::mat4 still = world->cameraTransform();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::length(shaken[i] - still[i]), 0.0f, 1e-5f);
}

TEST_F(FirstPerson, LensBloodDropsAreCountedCappedAndKeptOutOfTheCentre) {
    struct Case {
        float amount;
        size_t drops;
    };
    // 50 already gives 10 drops, the same as the huge amount further down, so 10 is the most a
    // single call adds.
    const Case cases[] = {{12.0f, 3}, {50.0f, 10}};
    for (const Case& c : cases) {
        world->view.lensBlood.clear();
        world->splatterLens(c.amount);
        EXPECT_EQ(world->view.lensBlood.size(), c.drops) << c.amount;
    }
    // rng() gives access to the generator's state itself, so reading it draws nothing, and an
    // unchanged value means that no number was taken from the game's stream.
    const uint64_t gameStream = rng();
    world->view.lensBlood.clear();
    world->splatterLens(30.0f);
    EXPECT_EQ(rng(), gameStream) << "lens drops come of spray particles: they draw on the looks-only source";
    world->view.lensBlood.clear();
    // Neither NaN nor a negative amount may leave a drop. In C++, converting NaN or an
    // out-of-range float to an integer is undefined, so such amounts have to be dealt with before
    // they become a count.
    world->splatterLens(std::nanf(""));
    world->splatterLens(-3.0f);
    EXPECT_TRUE(world->view.lensBlood.empty());
    world->splatterLens(1e30f);  // capped, never an overflow
    EXPECT_EQ(world->view.lensBlood.size(), 10u);
    // Ten more calls could bring the list from 10 to 110 drops; it stops at 60 in total.
    for (int i = 0; i < 10; ++i) world->splatterLens(50.0f);
    EXPECT_EQ(world->view.lensBlood.size(), 60u);
    for (const LensBloodDrop& d : world->view.lensBlood) {
        // Positions are fractions of the screen. A drop breaks the rule when it is within 0.2 of
        // the middle on both axes at once; one at x 0.5, y 0.9 is fine.
        EXPECT_FALSE(std::fabs(d.x - 0.5f) < 0.2f && std::fabs(d.y - 0.5f) < 0.2f);
        EXPECT_GE(d.life, 2.5f);
        EXPECT_LE(d.life, 5.0f);
    }
    // 301 frames are one more than 5 s, the longest life a drop may have.
    run(301);  // every drop dries within 5 s
    EXPECT_TRUE(world->view.lensBlood.empty());
}

TEST_F(FirstPerson, AKillMarkerOutlastsAPlainHitMarker) {
    world->view.hitMarker = 1.0f;
    run(16);  // 0.27 s
    EXPECT_EQ(world->view.hitMarker, 0.0f);
    world->view.hitMarker = 1.0f;
    world->view.hitMarkerKill = true;
    run(16);
    // More than 0.3 left after 16 frames and nothing after 30 puts the kill marker's fade between
    // 2 and about 2.6 per second, while the plain marker lost its whole 1.0 within the first 16.
    EXPECT_GT(world->view.hitMarker, 0.3f);
    run(14);
    EXPECT_EQ(world->view.hitMarker, 0.0f);
    // The flag must go out with the marker, or the next plain hit would still count as a kill.
    EXPECT_FALSE(world->view.hitMarkerKill);
}

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------
TEST_F(FirstPerson, TheEyeStandsAtEyeHeightAndSinksAfterDeath) {
    settle();
    const glm::vec3 feet = world->playerPosition();
    EXPECT_NEAR(world->eyePosition().y - feet.y, 1.62f, 1e-4f);
    EXPECT_NEAR(feet.y, CharacterController::kPadding, 0.005f);  // standing on the ground slab

    world->player.dead = true;
    const struct {
        // The eye sinks from 1.62 to 0.3 m while the timer runs from 3.0 to 2.5 s, then stays
        // there. Halfway, at 2.75, it is (1.62 + 0.3) / 2 = 0.96. No frame runs between the cases:
        // the height follows directly from the timer.
        float respawnTimer;
        float eye;
    } cases[] = {{3.0f, 1.62f}, {2.75f, 0.96f}, {2.5f, 0.3f}, {1.0f, 0.3f}};
    for (const auto& c : cases) {
        world->player.respawnTimer = c.respawnTimer;
        EXPECT_NEAR(world->eyePosition().y - feet.y, c.eye, 1e-4f) << c.respawnTimer;
    }
}

TEST_F(FirstPerson, WorldToScreenMapsAheadToTheCentreAndRefusesBehind) {
    settle();
    world->player.yaw = 0.0f;
    world->player.pitch = 0.0f;
    // The projection is filled in by hand, and after yaw and pitch are set, because
    // cameraTransform depends on both.
    world->renderWalk.viewProj = glm::perspective(glm::radians(75.0f), 16.0f / 9.0f, 0.03f, 300.0f) * world->cameraTransform();
    glm::vec2 screen;
    const glm::vec3 eye = world->eyePosition();
    ASSERT_TRUE(world->worldToScreen(eye + glm::vec3(0.0f, 0.0f, 10.0f), screen));
    EXPECT_NEAR(screen.x, 0.5f, 1e-3f);
    EXPECT_NEAR(screen.y, 0.5f, 1e-3f);
    // A point straight behind has a negative w, and dividing by it would also land on the screen's
    // centre, so the refusal is what tells it from the point ahead.
    EXPECT_FALSE(world->worldToScreen(eye - glm::vec3(0.0f, 0.0f, 10.0f), screen));
}

// ---------------------------------------------------------------------------
// Screen grade
// ---------------------------------------------------------------------------
TEST_F(FirstPerson, ScreenGradeFollowsHealthWeatherAndTheMenuScene) {
    world->scenario.environment.hour = 12.0f;
    world->scenario.environment.clouds = 0.0f;
    FrameView v = world->frameView();
    EXPECT_NEAR(v.tint.r, 1.0f, 0.02f);
    EXPECT_NEAR(v.tint.b, 1.0f, 0.02f);
    EXPECT_EQ(v.lowHealth, 0.0f);

    // The effect starts below 45 health and grows evenly to 1 at zero: 22.5 gives 1 - 22.5 / 45 =
    // 0.5. Death forces it to 1 whatever the health, as the row with 80 shows.
    const struct {
        float health;
        bool dead;
        float low;
    } cases[] = {{100.0f, false, 0.0f}, {45.0f, false, 0.0f}, {22.5f, false, 0.5f}, {0.0f, false, 1.0f}, {80.0f, true, 1.0f}};
    for (const auto& c : cases) {
        world->player.hudHealth = c.health;
        world->player.dead = c.dead;
        EXPECT_NEAR(world->frameView().lowHealth, c.low, 1e-5f) << c.health;
    }

    world->scenario.environment.hour = 1.0f;  // night: cool and dark-edged
    world->player.dead = false;
    v = world->frameView();
    EXPECT_GT(v.tint.b, v.tint.r);
    EXPECT_GT(v.vignette, 0.35f);

    // The menu scene has a fixed look that overrides the rest: the hour is still night and 5
    // health would otherwise give about 0.89, yet vignette, tint and lowHealth ignore both.
    world->scenario.menuScene = true;
    world->player.hudHealth = 5.0f;
    v = world->frameView();
    EXPECT_FLOAT_EQ(v.vignette, 0.45f);
    EXPECT_EQ(v.lowHealth, 0.0f);
    EXPECT_FLOAT_EQ(v.tint.r, 1.08f);
}

// ---------------------------------------------------------------------------
// Movement
// ---------------------------------------------------------------------------
TEST_F(FirstPerson, WalkingSprintingAndDiagonalKeysCoverTheExpectedDistance) {
    struct Case {
        const char* name;
        float moveX, moveZ;
        bool sprint;
        float speed;
    };
    // Speeds are in metres per second. Both keys together form a vector of length 1.41, which
    // would give about 7.1 m/s if it were not brought back to the walking speed.
    const Case cases[] = {
        {"walk", 0.0f, 1.0f, false, 5.0f},
        {"diagonal is no faster", 1.0f, 1.0f, false, 5.0f},
        {"sprint", 0.0f, 1.0f, true, 8.5f},
    };
    for (const Case& c : cases) {
        // Every case walks from a fresh level, so the ground covered by one does not bring the
        // next closer to an edge.
        world->resetLevel();
        settle();
        PlayerInput input;
        input.moveX = c.moveX;
        input.moveZ = c.moveZ;
        input.sprintHeld = c.sprint;
        run(30, kFrame, input);  // reach full speed
        const glm::vec3 start = world->playerPosition();
        run(120, kFrame, input);
        // 120 frames are 2 s, so a walk covers 10 m and a sprint 17 m, each within 2.5 percent.
        EXPECT_NEAR(horizontalDistance(world->playerPosition(), start), 2.0f * c.speed, 0.05f * c.speed) << c.name;
        EXPECT_NEAR(world->playerPosition().y, start.y, 0.01f) << c.name;
    }
}

TEST_F(FirstPerson, JumpLandsAndFallingOffTheWorldRespawnsAtRest) {
    settle();
    PlayerInput jump;
    jump.jumpHeld = true;
    run(1, kFrame, jump);
    float highest = 0.0f;
    // The peak has to be sampled frame by frame. A jump at 5.2 m/s lasts about 2 * 5.2 / 9.81 =
    // 1.06 s, so 90 frames also cover the landing.
    for (int i = 0; i < 90; ++i) {
        run(1);
        highest = std::max(highest, world->playerPosition().y);
    }
    // Rise height is v² / 2g: 27.04 / 19.62 is about 1.38 m. The tolerance takes in the small gap
    // under the feet and the error of stepping in frames.
    EXPECT_NEAR(highest, 5.2f * 5.2f / (2.0f * 9.81f), 0.1f);
    EXPECT_EQ(world->player.character->groundState(), GroundState::OnGround);

    world->player.character->setPosition(glm::vec3(400.0f, -19.0f, 0.0f));  // past the ground's edge
    run(60);
    const glm::vec3 p = world->playerPosition();
    EXPECT_NEAR(p.x, world->scenario.spawnPoint.x, 1e-3f);
    EXPECT_NEAR(p.z, world->scenario.spawnPoint.z, 1e-3f);
    EXPECT_LT(glm::length(world->player.velocity), 10.0f);
}

TEST_F(FirstPerson, TwoDivesInARowAndTheCooldownRunsDownInRealTime) {
    settle();
    PlayerInput walk;
    walk.moveZ = 1.0f;
    PlayerInput dive = walk;
    dive.divePressed = true;
    run(30, kFrame, walk);

    // The first dive throws the player forward and starts the 1.2 s cooldown.
    run(1, kFrame, dive);
    ASSERT_TRUE(world->player.diving);
    // The frame's cooldown step runs before its sub-steps, where the dive started.
    EXPECT_NEAR(world->player.diveCooldown, 1.2f, 1e-4f);
    // The cooldown counts frame time, not the slowed physics time.
    world->time.slowMotionToggle = true;
    run(30, kFrame, walk);
    // 30 real frames take 0.5 s off, leaving 0.7. Counted in slowed time, the cooldown would still
    // be higher.
    EXPECT_NEAR(world->player.diveCooldown, 1.2f - 30.0f * kFrame, 1e-4f);
    world->time.slowMotionToggle = false;

    // Landed and recovered: the second dive starts once the cooldown is out.
    for (int i = 0; i < 240 && (world->player.diving || world->player.diveRecovery > 0.0f); ++i) run(1, kFrame, walk);
    ASSERT_FALSE(world->player.diving);
    // At most 0.7 s of cooldown was left before the landing loop, so one more second runs it out
    // however quickly the player recovered.
    run(60, kFrame, walk);
    EXPECT_EQ(world->player.diveCooldown, 0.0f);
    run(1, kFrame, dive);
    EXPECT_TRUE(world->player.diving) << "a second dive";

    // Ready in every other way, a dive waits for the cooldown.
    for (int i = 0; i < 240 && (world->player.diving || world->player.diveRecovery > 0.0f); ++i) run(1, kFrame, walk);
    run(30, kFrame, walk);
    world->player.diveCooldown = 0.3f;
    run(1, kFrame, dive);
    EXPECT_FALSE(world->player.diving) << "within the cooldown";
    // 18 frames are 0.3 s, and the refused attempt's own frame counts too, which leaves one frame
    // to spare for rounding.
    run(18, kFrame, walk);
    run(1, kFrame, dive);
    EXPECT_TRUE(world->player.diving) << "after the cooldown";
}

TEST_F(FirstPerson, CrouchingLowersTheEyeAndSlowsTheWalk) {
    settle();
    PlayerInput crouch;
    crouch.crouchHeld = true;
    crouch.moveZ = 1.0f;
    run(60, kFrame, crouch);
    EXPECT_NEAR(world->player.eyeHeight, 1.15f, 0.01f);
    EXPECT_NEAR(glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)), 2.7f, 0.05f);
    run(60);
    EXPECT_NEAR(world->player.eyeHeight, 1.62f, 0.02f);
}

TEST_F(FirstPerson, RecoilIsPaidBackAfterAPauseAndNeverPastTheLookLimit) {
    settle();
    world->player.pitch = 0.3f;
    world->view.recoilDebt = 0.1f;
    // Starts the pause after a shot anew; the debt is not paid back until it has passed.
    world->view.sinceShot = 0.0f;
    run(6);  // 0.1 s: still waiting
    EXPECT_FLOAT_EQ(world->player.pitch, 0.3f);
    run(120);
    EXPECT_LT(world->view.recoilDebt, 0.01f);
    // The pitch comes down by 0.7 of the debt repaid, so close to 0.07 here. The remaining debt is
    // subtracted because it need not have reached zero.
    EXPECT_NEAR(world->player.pitch, 0.3f - 0.7f * (0.1f - world->view.recoilDebt), 1e-4f);

    world->player.pitch = -1.49f;
    // Repaying this whole debt would lower the pitch by 0.7 to -2.19, well past the limit of -1.5.
    world->view.recoilDebt = 1.0f;
    run(60);
    EXPECT_GE(world->player.pitch, -1.5f);
}

TEST_F(FirstPerson, TheBulletCameraFollowsOrbitsAndEndsAndRefusesTheGround) {
    settle();
    const glm::vec3 eye = world->eyePosition();
    // Straight down into the ground slab: no living person, no bullet camera.
    EXPECT_FALSE(world->startBulletCamera(eye + glm::vec3(0, 20, 0), glm::vec3(0, -1, 0), eye));
    EXPECT_FALSE(world->isBulletCamActive());

    // The flight is set up by hand, as no living target stands in the way of a shot. cam refers to
    // the world's own state, so the later checks see each frame's changes.
    BulletCamera& cam = world->view.bulletCam;
    cam.active = true;
    cam.shotOrigin = cam.eye = eye;
    cam.shotDirection = glm::vec3(0, 0, 1);
    cam.target = eye + glm::vec3(0, 0, 10);
    cam.hitDistance = 10.0f;
    cam.flightTime = 0.9f;
    PlayerInput input;
    input.moveZ = 1.0f;
    input.fireHeld = true;
    const glm::vec3 feet = world->playerPosition();
    // 0.5 s of a 0.9 s flight: at an even pace the bullet would be about 5.6 m along its 10 m
    // path.
    run(30, kFrame, input);
    EXPECT_FALSE(cam.orbiting);
    EXPECT_GT(cam.bulletPosition.z, eye.z + 4.0f);
    // While the bullet camera is active, the world's eye is the camera's and not the player's.
    EXPECT_EQ(world->eyePosition(), cam.eye);
    EXPECT_NEAR(glm::length(world->playerPosition() - feet), 0.0f, 1e-3f);  // the input was emptied
    // Now 1 s in, past the 0.9 s flight, so the camera must have gone over to circling the target.
    run(30, kFrame, input);
    EXPECT_TRUE(cam.orbiting);
    EXPECT_GT(world->selfTest.peakShake, 0.35f);  // the shot landed with a jolt
    run(90, kFrame, input);
    EXPECT_FALSE(world->isBulletCamActive());
}

TEST_F(FirstPerson, WalkingCountsDistanceWhileStatisticsAreRecorded) {
    settle();
    world->feedback.recordStats = true;
    PlayerInput input;
    input.moveZ = 1.0f;
    run(150, kFrame, input);
    // 150 frames at 5 m/s make 12.5 m; about 0.18 m is taken off for getting up to speed from
    // rest, so some 12.3 m are expected.
    EXPECT_NEAR(world->feedback.stats.get("distancia"), 12.5f - 5.0f / 28.0f, 0.2f);
    EXPECT_TRUE(world->feedback.stats.dirty());
}

// ---------------------------------------------------------------------------
// Field of view
// ---------------------------------------------------------------------------
TEST(FieldOfView, AimingNarrowsBySightOrLaserAndTheScopeAndCamerasHaveTheirOwn) {
    struct Case {
        const char* name;
        float aim;
        bool laserKey;   // the laser key's toggle
        bool laserFitted;
        bool optic;      // a red dot of zoom 0.8
        float fovKick, shakeScale, scopeBlend;
        float fov;  // degrees, with the "fov" option at 75
    };
    // Iron sights scale 75 by 0.82 to 61.5, and a red dot multiplies that by its zoom of 0.8 to
    // 49.2. A laser that is both fitted and switched on replaces both with a mild 0.95, or 71.25,
    // even beside a red dot. The punch adds 4 * 0.5 = 2 degrees, and a full scope sets 16
    // outright.
    const Case cases[] = {
        {"from the hip", 0.0f, false, false, false, 0.0f, 1.0f, 0.0f, 75.0f},
        {"down the iron sights", 1.0f, false, false, false, 0.0f, 1.0f, 0.0f, 61.5f},
        {"the laser key alone leaves the sight's zoom", 1.0f, true, false, false, 0.0f, 1.0f, 0.0f, 61.5f},
        {"a red dot zooms further", 1.0f, true, false, true, 0.0f, 1.0f, 0.0f, 49.2f},
        {"along a fitted laser that is on", 1.0f, true, true, true, 0.0f, 1.0f, 0.0f, 71.25f},
        {"a fitted laser switched off", 1.0f, false, true, true, 0.0f, 1.0f, 0.0f, 49.2f},
        {"the view punch at half shake", 0.0f, false, false, false, 4.0f, 0.5f, 0.0f, 77.0f},
        {"into a scope", 0.0f, false, false, false, 0.0f, 1.0f, 1.0f, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World for each case keeps attachments and blends from carrying over. It is never
        // initialised: the field of view is worked out from plain state.
        World world;
        Accessory optic;
        optic.key = optic.name = "punto";
        optic.type = 1;
        optic.zoom = 0.8f;
        Accessory laser;
        laser.key = laser.name = "laser";
        laser.type = 3;
        // The order matters: the setAttachment calls below pass the weapon, the accessory type and
        // then the index into this list, 0 for the optic and 1 for the laser.
        world.accessories = {optic, laser};
        world.setWeaponId(2);
        if (c.optic) world.setAttachment(2, 1, 0);
        if (c.laserFitted) world.setAttachment(2, 3, 1);
        // A negative result means that nothing is fitted. Without this check, a failed fitting
        // would show up as a puzzling wrong angle.
        ASSERT_EQ(world.fittedAccessory(2, 3) >= 0, c.laserFitted);
        world.player.laserOn = c.laserKey;
        world.view.aimAmount = c.aim;
        world.view.fovKick = c.fovKick;
        world.options.shakeScale = c.shakeScale;
        world.weapons.scopeBlend = c.scopeBlend;
        EXPECT_NEAR(frameFieldOfView(world), c.fov, 1e-3f);
    }
    World world;
    world.scenario.menuOverWorld = true;
    EXPECT_FLOAT_EQ(frameFieldOfView(world), 40.0f);
    world.scenario.menuOverWorld = false;
    // A fixed camera has its own 55 degrees in the menu scene; outside it, the player's option
    // applies.
    world.scenario.fixedCamera = true;
    world.scenario.menuScene = true;
    EXPECT_FLOAT_EQ(frameFieldOfView(world), 55.0f);
    world.scenario.menuScene = false;
    EXPECT_FLOAT_EQ(frameFieldOfView(world), world.options.fov);
}
