// The held item in the view: its pose under kicks, sprinting, aiming, the laser,
// the pump or bolt and reloads; the sway's springs, clicks, landing and the
// crosshair's rest; and the screen overlay's rectangles.
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "player/combat/ScreenOverlay.h"
#include "player/combat/ViewModel.h"
#include "player_test_support.h"

namespace {

constexpr int kShotgun = 1, kRifle = 2, kSniper = 3;

glm::vec3 at(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// A rifle-like item, the view at the origin looking along -z: world = camera space.
ViewModelInput rifle() {
    ViewModelInput in;
    in.weaponId = kRifle;
    in.grip = glm::vec3(0.0f, -0.03f, 0.08f);
    in.halfExtents = glm::vec3(0.03f, 0.08f, 0.4f);
    in.sight = glm::vec3(0.0f, 0.06f, 0.1f);
    in.laser = glm::vec3(0.03f, 0.0f, -0.3f);
    in.adsDistance = 0.22f;
    return in;
}

void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

bool finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pose
// ---------------------------------------------------------------------------
TEST(ViewModelPose, TheKickDipsTheItemLowestAtAQuarterSecondAndIsBackAtHalf) {
    ViewModelInput in = rifle();
    const float rest = viewModelTransform(in)[3].y;
    float lowest = 1.0f, lowestAt = -1.0f;
    for (int i = 0; i <= 50; ++i) {
        in.kickTime = 0.01f * float(i);
        const float y = viewModelTransform(in)[3].y - rest;
        if (y < lowest) lowest = y, lowestAt = in.kickTime;
    }
    EXPECT_NEAR(lowestAt, 0.25f, 1e-4f);
    EXPECT_NEAR(lowest, -0.12f, 1e-4f);
    in.kickTime = 0.5f;
    EXPECT_NEAR(viewModelTransform(in)[3].y, rest, 1e-4f);
}

TEST(ViewModelPose, AFullSprintTurnsTheHipPoseAboutTheGrip) {
    ViewModelInput in = rifle();
    const glm::mat4 hip = viewModelTransform(in);
    in.sprintBlend = 1.0f;
    const glm::mat4 run = viewModelTransform(in);
    const glm::vec3 g = at(hip, in.grip);
    // What the player sees: the grip drops a little back and to the left, the
    // barrel swings 0.55 rad to the left and dips 0.35 rad, and the gun rolls
    // over by 0.45 rad.
    expectNear(at(run, in.grip), g + glm::vec3(-0.03f, -0.06f, 0.04f), 1e-4f, "grip");
    const glm::vec3 hipBarrel = glm::normalize(glm::mat3(hip) * glm::vec3(0.0f, 0.0f, -1.0f));
    expectNear(hipBarrel, glm::vec3(0.0f, 0.0f, -1.0f), 1e-4f, "the hip pose points ahead");
    const glm::vec3 barrel = glm::normalize(glm::mat3(run) * glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(std::atan2(-barrel.x, -barrel.z), 0.55f, 1e-3f) << "swung left";
    EXPECT_NEAR(std::asin(-barrel.y), 0.35f, 1e-3f) << "dipped";
    // The roll: the gun's own up axis leans off the plane that holds the barrel
    // and the view's up, by the angle it turned about its own length.
    const glm::vec3 up = glm::normalize(glm::mat3(run) * glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 side = glm::normalize(glm::cross(barrel, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 level = glm::cross(side, barrel);
    EXPECT_NEAR(std::atan2(glm::dot(up, side), glm::dot(up, level)), -0.45f, 1e-3f) << "rolled";
}

TEST(ViewModelPose, AimingBringsTheSightToTheCentreAndTheSpringOvershootsBy8Percent) {
    ViewModelInput in = rifle();
    const glm::vec3 hipSight = at(viewModelTransform(in), in.sight);
    const glm::vec3 centre(0.0f, 0.0f, -in.adsDistance);
    struct Case {
        float aim;
        glm::vec3 expected;
    };
    const Case cases[] = {{1.0f, centre}, {1.08f, hipSight + 1.08f * (centre - hipSight)}};
    for (const Case& c : cases) {
        in.aimAmount = c.aim;
        expectNear(at(viewModelTransform(in), in.sight), c.expected, 1e-4f, "sight");
    }
    // Aiming damps the sway's kick to 28 %.
    in.aimAmount = 1.0f;
    in.recoilOffset = glm::vec3(0.0f, 0.0f, 0.1f);
    EXPECT_NEAR(at(viewModelTransform(in), in.sight).z, centre.z + 0.028f, 1e-4f);
}

TEST(ViewModelPose, AlongTheLaserTheBarrelPointsAtTheSpot12MAhead) {
    ViewModelInput in = rifle();
    in.laserOn = true;
    in.aimAmount = 1.0f;
    const glm::mat4 m = viewModelTransform(in);
    const glm::vec3 e = at(m, in.laser);
    EXPECT_NEAR(e.x, 0.12f, 1e-4f);
    EXPECT_NEAR(e.y, -0.22f, 1e-4f);
    const glm::vec3 barrel = glm::normalize(-glm::vec3(m[2]));
    expectNear(barrel, glm::normalize(glm::vec3(0.0f, 0.0f, -12.0f) - e), 1e-3f, "barrel");
}

TEST(ViewModelPose, TheBoltRollsTheSniperRifleOneWayAndThePumpTheOther) {
    ViewModelInput in = rifle();
    struct Case {
        int weapon;
        float length;
        float roll;
    };
    const Case cases[] = {{kSniper, 0.7f, -0.45f}, {kShotgun, 0.45f, 0.3f}};
    for (const Case& c : cases) {
        in.weaponId = in.cycleWeapon = c.weapon;
        in.cycleTime = -1.0f;
        const glm::mat4 still = viewModelTransform(in);
        in.cycleTime = 0.5f * c.length;  // the cycle's peak
        const glm::mat4 cycling = viewModelTransform(in);
        const glm::vec3 right = glm::mat3(cycling) * glm::inverse(glm::mat3(still)) * glm::vec3(1, 0, 0);
        // The roll about the view's z axis (pitch and roll of the cycle combined leave its sign).
        EXPECT_NEAR(std::atan2(right.y, right.x), c.roll, 0.05f) << c.weapon;
        EXPECT_NEAR(at(cycling, in.grip).y - at(still, in.grip).y, -0.03f, 1e-4f) << c.weapon;
    }
}

TEST(ViewModelPose, AReloadTiltsTheItemMostHalfWayAndOneOfNoTimeNotAtAll) {
    ViewModelInput in = rifle();
    const glm::mat4 rest = viewModelTransform(in);
    in.reloading = true;
    in.reloadTime = 0.3f;
    in.reloadDuration = 0.0f;  // melee rows and tools: done at once, nothing to show
    const glm::mat4 none = viewModelTransform(in);
    for (int c = 0; c < 4; ++c) expectNear(glm::vec3(none[c]), glm::vec3(rest[c]), 1e-5f, "no tilt");
    // Half-way through a 2 s reload, from the hip: the item drops 4 cm and comes
    // 2 cm back in its own frame, rolled 0.5 rad and pitched 0.2 rad.
    in.reloadDuration = 2.0f;
    in.reloadTime = 1.0f;
    const glm::mat4 half = glm::inverse(rest) * viewModelTransform(in);
    expectNear(at(half, glm::vec3(0.0f)), glm::vec3(0.0f, -0.04f, 0.02f), 1e-5f, "drop");
    const glm::vec3 right = glm::mat3(half) * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::atan2(right.y, right.x), 0.5f, 1e-4f) << "rolled";
    // The muzzle rises 0.2 rad toward the rolled gun's own up.
    const glm::vec3 along = glm::mat3(half) * glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 rolledUp(-std::sin(0.5f), std::cos(0.5f), 0.0f);
    EXPECT_NEAR(std::asin(glm::dot(along, rolledUp)), 0.2f, 1e-4f) << "pitched up";
}

TEST(ViewModelPose, TheSawShakesWithItsThrottleTheMacheteLeansToItsPullAndALensHoldsTheSight) {
    // The chainsaw: opposite shake directions put the grip 2 j apart, j growing
    // with the throttle and again while cutting.
    struct Saw {
        float rev;
        bool cutting;
        float amplitude;
    };
    const Saw saws[] = {{0.0f, false, 0.0015f}, {1.0f, false, 0.0055f}, {1.0f, true, 0.0095f}};
    for (const Saw& c : saws) {
        ViewModelInput in = rifle();
        in.weaponId = 7;
        in.chainsawRev = c.rev;
        in.chainsawCutting = c.cutting;
        in.shake = glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 one = at(viewModelTransform(in), in.grip);
        in.shake = -in.shake;
        const glm::vec3 other = at(viewModelTransform(in), in.grip);
        EXPECT_NEAR(glm::length(one - other), 2.0f * c.amplitude, 1e-5f) << c.rev << " " << c.cutting;
        EXPECT_TRUE(finite(viewModelTransform(in)));
    }
    // The stuck machete's pull moves the held blade by exactly the pull.
    ViewModelInput machete = rifle();
    machete.weaponId = 29;
    const glm::vec3 free = at(viewModelTransform(machete), machete.grip);
    machete.machetePull = glm::vec3(0.1f, -0.05f, -0.2f);
    expectNear(at(viewModelTransform(machete), machete.grip) - free, machete.machetePull, 1e-5f, "pull");
    // Aimed through a lens optic the sway turns the item about the sight, which
    // stays in the view's centre; without the lens it is thrown off.
    struct Lens {
        bool lens;
        bool stays;
    };
    for (const Lens& c : {Lens{true, true}, Lens{false, false}}) {
        ViewModelInput in = rifle();
        in.aimAmount = 1.0f;
        in.lensSight = c.lens;
        in.recoilOffset = glm::vec3(0.05f, 0.05f, 0.0f);
        in.recoilAngles = glm::vec3(0.1f, 0.05f, 0.02f);
        const float off = glm::length(at(viewModelTransform(in), in.sight) - glm::vec3(0.0f, 0.0f, -in.adsDistance));
        if (c.stays) {
            EXPECT_LT(off, 1e-4f);
        } else {
            EXPECT_GT(off, 0.005f);
        }
    }
}

// ---------------------------------------------------------------------------
// The sway
// ---------------------------------------------------------------------------
class SwayWorld : public PlayerWorld {
protected:
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world->update(dt, PlayerInput{});
    }
};

TEST_F(SwayWorld, AFrameOfNoTimeChangesNothing) {
    world->setWeaponId(kRifle);
    frames(5);
    world->sway.recoilOffsetVelocity = glm::vec3(0.3f);
    const WeaponSway before = world->sway;
    world->update(0.0f, PlayerInput{});
    EXPECT_EQ(world->sway.recoilOffset, before.recoilOffset);
    EXPECT_EQ(world->sway.recoilOffsetVelocity, before.recoilOffsetVelocity);
    EXPECT_EQ(world->sway.crosshairSpread, before.crosshairSpread);
}

TEST_F(SwayWorld, TheBoltClicksAtNearlyHalfItsCycleAndSwitchingAwayCancelsIt) {
    struct Case {
        int weapon;
        float click;
    };
    const Case cases[] = {{kSniper, 0.315f}, {kShotgun, 0.2025f}};
    const float dt = 0.0025f;
    for (const Case& c : cases) {
        world->setWeaponId(c.weapon);
        frames(2);
        world->shots.cycleTime = 0.0f;
        world->shots.cycleSounded = false;
        world->shots.cycleWeapon = c.weapon;
        played.clear();
        float heardAt = -1.0f;
        for (int i = 1; i <= 400 && heardAt < 0.0f; ++i) {
            world->update(dt, PlayerInput{});
            if (heard(Sfx::gun_cock)) heardAt = world->shots.cycleTime;
        }
        EXPECT_NEAR(heardAt, c.click, dt + 1e-4f) << c.weapon;
        frames(60);
        EXPECT_EQ(world->shots.cycleTime, -1.0f) << c.weapon;
    }
    // A switch before the click cancels the cycle and its sound.
    world->setWeaponId(kSniper);
    frames(2);
    world->shots.cycleTime = 0.0f;
    world->shots.cycleSounded = false;
    world->shots.cycleWeapon = kSniper;
    world->setWeaponId(kRifle);
    frames(1);
    EXPECT_EQ(world->shots.cycleTime, -1.0f);
    EXPECT_FALSE(world->shots.cycleSounded);
}

TEST_F(SwayWorld, AWeaponChangeDrawsTheNewItemInFromBelowWithASoftCock) {
    frames(2);  // the first weapon: no draw
    EXPECT_FALSE(heard(Sfx::gun_cock));
    world->setWeaponId(kRifle);
    frames(1);
    EXPECT_TRUE(heard(Sfx::gun_cock));
    EXPECT_LT(world->sway.recoilOffset.y, -0.15f);  // from 0.22 m below, one frame of spring
    EXPECT_LT(world->sway.recoilAngles.x, -0.4f);
    frames(120);
    EXPECT_NEAR(world->sway.recoilOffset.y, 0.0f, 0.01f);
}

TEST_F(SwayWorld, StandingStillTheRiflesCrosshairSettlesAt8Point56) {
    world->setWeaponId(kRifle);
    frames(240);
    EXPECT_NEAR(world->sway.crosshairSpread, 4.0f + 380.0f * weaponTable[kRifle].spread, 0.02f);
    EXPECT_NEAR(world->sway.crosshairSpread, 8.56f, 0.02f);
    // A shot opens it at 25 per second; it closes at 7.
    world->weapons.shotKick = 1.0f;
    const float before = world->sway.crosshairSpread;
    world->update(0.01f, PlayerInput{});
    const float opened = world->sway.crosshairSpread - before;
    EXPECT_GT(opened, 0.2f * 14.0f * 0.9f);
    EXPECT_LT(opened, 0.25f * 14.0f + 0.5f);
}

TEST_F(SwayWorld, AHardLandingDipsTheItemAndTheViewAndAHarderOneShakesIt) {
    struct Case {
        float fall;
        bool dips, shakes;
    };
    const Case cases[] = {{-3.0f, false, false}, {-6.0f, true, false}, {-12.0f, true, true}};
    for (const Case& c : cases) {
        frames(60);
        world->view.cameraShake = 0.0f;
        world->view.landingDip = world->view.landingDipVelocity = 0.0f;
        world->sway.lastVerticalSpeed = c.fall;
        world->update(kFrame, PlayerInput{});
        EXPECT_EQ(world->view.landingDip < -0.01f, c.dips) << c.fall;
        EXPECT_EQ(world->view.cameraShake > 0.05f, c.shakes) << c.fall;
    }
}

TEST_F(SwayWorld, TheHeldItemFollowsTheSwayAndTheWorldsPose) {
    world->setWeaponId(kRifle);
    frames(30);
    const glm::mat4 view = world->cameraTransform();
    world->sway.recoilOffset = glm::vec3(0.0f);
    const glm::vec3 rest = world->heldItemTransform(view)[3];
    world->sway.recoilOffset = glm::vec3(0.0f, -0.1f, 0.0f);
    const glm::vec3 low = world->heldItemTransform(view)[3];
    EXPECT_NEAR(glm::length(low - rest), 0.1f, 1e-3f);
    EXPECT_LT(low.y, rest.y - 0.09f);  // the view is level: down is down
}

// The kicks of the moves reach the held item: each pushes it the way the move
// goes (camera space: x right, y up, z back) and the springs bring it home.
TEST_F(SwayWorld, EachMovesKickPushesTheHeldItemItsWayAndItSettlesBack) {
    constexpr int kFists = 22;
    struct Case {
        const char* move;
        int weapon;
        std::function<void(World&)> start;
        float back;       // wanted sign of the largest move along z (+1 back toward the eye)
        float up;         // wanted sign of the largest move along y
        float muzzleUp;   // wanted sign of the largest turn of the barrel up or down
        float leastMove;  // m the item must travel at least
    };
    const Case cases[] = {
        {"rifle shot", kRifle, [](World& w) { w.fireWeaponAs(kRifle); }, 1.0f, 0.0f, 1.0f, 0.04f},
        {"heavy punch", kFists, [](World& w) { w.startPunch(true, 1.0f); }, -1.0f, -1.0f, 0.0f, 0.02f},
        {"shield smash", kFists, [](World& w) { w.startShieldSmash(); }, -1.0f, -1.0f, 0.0f, 0.02f},
    };
    world->player.pitch = 0.6f;  // up at the sky: the shot hits nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        world->setWeaponId(c.weapon);
        frames(120);
        // The item's origin and barrel in camera space.
        const auto pose = [&](glm::vec3& at, glm::vec3& barrel) {
            const glm::mat4 view = world->cameraTransform();
            const glm::mat4 q = view * world->heldItemTransform(view);
            at = glm::vec3(q * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            barrel = glm::normalize(glm::vec3(q * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
        };
        glm::vec3 restAt, restBarrel;
        pose(restAt, restBarrel);
        const float restPitch = std::asin(restBarrel.y);
        c.start(*world);
        glm::vec3 most(0.0f);
        float mostPitch = 0.0f, farthest = 0.0f, farthestAt = 0.0f;
        for (int i = 1; i <= 30; ++i) {  // half a second
            world->update(kFrame, PlayerInput{});
            glm::vec3 at, barrel;
            pose(at, barrel);
            const glm::vec3 d = at - restAt;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(d[k]) > std::fabs(most[k])) most[k] = d[k];
            const float pitch = std::asin(barrel.y) - restPitch;
            if (std::fabs(pitch) > std::fabs(mostPitch)) mostPitch = pitch;
            if (glm::length(d) > farthest) farthest = glm::length(d), farthestAt = float(i) * kFrame;
        }
        EXPECT_GT(farthest, c.leastMove);
        EXPECT_LT(farthest, 0.3f) << "the springs' clamps hold it near the hand";
        EXPECT_LT(farthestAt, 0.3f) << "a kick, not a drift";
        EXPECT_GT(most.z * c.back, 0.5f * c.leastMove) << most.z;
        if (c.up != 0.0f) { EXPECT_GT(most.y * c.up, 0.005f) << most.y; }
        if (c.muzzleUp != 0.0f) { EXPECT_GT(mostPitch * c.muzzleUp, 0.1f) << mostPitch; }
        frames(90);  // two seconds after the move in all
        glm::vec3 at, barrel;
        pose(at, barrel);
        EXPECT_LT(glm::length(at - restAt), 0.003f) << "settled";
        EXPECT_LT(std::fabs(std::asin(barrel.y) - restPitch), 0.005f) << "settled";
        EXPECT_EQ(world->view.modelPositionVelocity, glm::vec3(0.0f)) << "taken once";
    }
}

// ---------------------------------------------------------------------------
// The screen overlay
// ---------------------------------------------------------------------------
TEST(ScreenOverlay, TheCrosshairScalesWithTheFramesHeight) {
    struct Case {
        int width, height;
        float arm, thickness;
    };
    const Case cases[] = {{1600, 900, 9.0f, 2.0f}, {3840, 2160, 21.6f, 4.8f}};
    for (const Case& c : cases) {
        OverlayInput in;
        in.crosshairSpread = 8.56f;
        const std::vector<OverlayRect> r = screenOverlayRects(in, c.width, c.height);
        ASSERT_EQ(r.size(), 5u) << c.width;
        const float cx = 0.5f * float(c.width), cy = 0.5f * float(c.height), g = 8.56f * float(c.height) / 900.0f;
        EXPECT_NEAR(r[0].w, c.arm, 1e-3f);
        EXPECT_NEAR(r[0].h, c.thickness, 1e-3f);
        EXPECT_NEAR(r[0].x, cx - g - c.arm, 1e-3f);  // left
        EXPECT_NEAR(r[1].x, cx + g, 1e-3f);          // right
        EXPECT_NEAR(r[2].y, cy - g - c.arm, 1e-3f);  // top
        EXPECT_NEAR(r[3].y, cy + g, 1e-3f);          // bottom
        EXPECT_NEAR(r[2].h, c.arm, 1e-3f);
        EXPECT_NEAR(r[4].w, c.thickness, 1e-3f);     // the dot
        EXPECT_NEAR(r[4].colour.a, 0.8f * 0.85f, 1e-4f);
    }
    // With no spread the arms touch the dot.
    OverlayInput closed;
    closed.crosshairSpread = 0.0f;
    const std::vector<OverlayRect> r = screenOverlayRects(closed, 1600, 900);
    EXPECT_FLOAT_EQ(r[1].x, 800.0f);
    EXPECT_FLOAT_EQ(r[0].x + r[0].w, 800.0f);
}

TEST(ScreenOverlay, WhatHidesTheCrosshairAndWhatStays) {
    struct Case {
        const char* name;
        OverlayInput in;
        size_t rects;
    };
    OverlayInput aimed;
    aimed.aimAmount = 1.0f;
    OverlayInput scoped;
    scoped.scopeBlend = 0.6f;
    OverlayInput plane;
    plane.flyingPlane = true;
    OverlayInput bullet;
    bullet.bulletCamera = true;
    bullet.dead = true;
    OverlayInput thirdAimed = aimed;
    thirdAimed.thirdPersonBlend = 1.0f;
    OverlayInput hurtPost;
    hurtPost.damageFlash = 1.0f;
    hurtPost.postFx = true;
    OverlayInput hurt = hurtPost;
    hurt.postFx = false;
    OverlayInput everything;
    everything.flashBlind = 3.0f;
    everything.slowMotion = true;
    everything.dead = true;
    OverlayInput staged = everything;
    staged.staged = true;
    const Case cases[] = {{"aimed", aimed, 0},          {"scope", scoped, 0},         {"plane", plane, 0},
                          {"bullet camera", bullet, 0}, {"third person", thirdAimed, 5}, {"post-fx hurt", hurtPost, 5},
                          {"hurt", hurt, 9},            {"flash, slow, dead", everything, 9},
                          {"staged picture", staged, 0}};
    for (const Case& c : cases) EXPECT_EQ(screenOverlayRects(c.in, 1600, 900).size(), c.rects) << c.name;
    const std::vector<OverlayRect> r = screenOverlayRects(everything, 1600, 900);
    EXPECT_FLOAT_EQ(r[5].colour.a, 1.0f);  // the white-out, capped
    EXPECT_FLOAT_EQ(r[7].y, 894.0f);       // the lower slow-motion bar
    EXPECT_EQ(r[8].colour, glm::vec4(0.35f, 0.0f, 0.0f, 0.45f));
}

TEST(ScreenOverlay, TheReloadBarFillsWithTheReloadAndMovesDownWhileAiming) {
    struct Case {
        const char* name;
        float aim, time, duration;
        bool shells;
        int magazine;
        float fill, top;
    };
    const Case cases[] = {
        {"half", 0.0f, 1.0f, 2.0f, false, 0, 40.0f, 480.0f},
        {"aimed", 1.0f, 1.0f, 2.0f, false, 0, 40.0f, 480.0f + 0.24f * 900.0f},
        {"no reload time", 0.0f, 0.3f, 0.0f, false, 0, 80.0f, 480.0f},
        {"shells", 0.0f, 0.1f, 0.5f, true, 2, 20.0f, 480.0f},
    };
    for (const Case& c : cases) {
        OverlayInput in;
        in.reloading = true;
        in.aimAmount = c.aim;
        in.reloadTime = c.time;
        in.reloadDuration = c.duration;
        in.shellByShell = c.shells;
        in.magazine = c.magazine;
        in.magazineSize = 8;
        const std::vector<OverlayRect> r = screenOverlayRects(in, 1600, 900);
        ASSERT_GE(r.size(), 2u) << c.name;
        const OverlayRect& fill = r.back();
        EXPECT_NEAR(fill.w, c.fill, 1e-3f) << c.name;
        EXPECT_NEAR(fill.y, c.top, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(r[r.size() - 2].w, 80.0f) << c.name;
    }
}
