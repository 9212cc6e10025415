// The sling, the spear and the lasso on a headless World with people: throws
// from the player's input, a spear that runs a person through and nails him to
// a wall, the hand's next spear, and a roped person dragged over the ground.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "voxel/Skeleton.h"
#include "weapons/ThrownWeapons.h"

namespace {

class ThrownWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        world->weapons.ownedWeapons[size_t(thrown::kSlingId)] = true;
        world->weapons.ownedWeapons[size_t(thrown::kSpearId)] = true;
        world->weapons.ownedWeapons[size_t(thrown::kLassoId)] = true;
    }

    PlayerInput fire() const {
        PlayerInput in;
        in.fireHeld = true;
        return in;
    }
    // Whirls or charges for `frames` frames, then lets go for one.
    void holdAndRelease(int frames, int weapon) {
        world->setWeaponId(weapon);
        hold(frames, fire());
        world->update(kFrame, PlayerInput{});
    }
    glm::vec3 partAt(const Person& p, int part) const { return world->physics.bodyPosition(p.parts[size_t(part)]->body); }
};

// ---------------------------------------------------------------------------
// Sling
// ---------------------------------------------------------------------------
TEST_F(ThrownWorld, SlingChargeSetsTheStoneSpeedAndATapThrowsNothing) {
    struct Case {
        int frames;
        size_t stones;
        float speed;
    };
    for (const Case c : {Case{80, 1, 40.0f}, Case{18, 1, 21.0f}, Case{11, 0, 0.0f}}) {
        world->thrownWeapons.sling = SlingState{};
        holdAndRelease(c.frames, thrown::kSlingId);
        const std::vector<SlingStone>& stones = world->thrownWeapons.sling.stones;
        ASSERT_EQ(stones.size(), c.stones) << c.frames;
        if (c.stones == 0) continue;
        // Take back the lift and the fall of the first frame in flight.
        const glm::vec3 v = stones[0].velocity - glm::vec3(0.0f, 1.2f - 9.8f * stones[0].age, 0.0f);
        EXPECT_NEAR(glm::length(v), c.speed, 0.6f) << c.frames;
        EXPECT_GT(glm::dot(glm::normalize(v), world->viewDirection()), 0.99f);
        hold(40, PlayerInput{});  // the cooldown runs out
    }
}

TEST_F(ThrownWorld, AimMidWhirlCancelsUntilFireIsReleased) {
    world->setWeaponId(thrown::kSlingId);
    hold(40, fire());
    PlayerInput cancel = fire();
    cancel.aimPressed = true;
    world->update(kFrame, cancel);
    EXPECT_LT(world->thrownWeapons.sling.chargeTime, 0.0f);
    hold(30, fire());  // still held: nothing starts again
    EXPECT_LT(world->thrownWeapons.sling.chargeTime, 0.0f);
    world->update(kFrame, PlayerInput{});
    EXPECT_TRUE(world->thrownWeapons.sling.stones.empty());
    EXPECT_EQ(world->thrownWeapons.sling.chargeTime, 0.0f);
}

// A stone to the head bursts it above 20 m/s, or at any speed on a person who
// already lies on the ground; a slow one to a standing head is a blunt blow only,
// even when that blow knocks him down.
TEST_F(ThrownWorld, SlingStoneBurstsAHeadAtSpeed) {
    struct Case {
        float speed;
        bool lying;
        bool bursts;
    };
    for (const Case c : {Case{30.0f, false, true}, Case{15.0f, false, false}, Case{15.0f, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.speed << " m/s, lying " << c.lying);
        world->thrownWeapons.sling = SlingState{};
        Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -6.0f));
        tick(30);
        if (c.lying) target.posture = PostureDown;
        const glm::vec3 head = partAt(target, PartHead);
        SlingStone stone;
        stone.position = head + glm::vec3(0.0f, 0.0f, 1.0f);
        stone.velocity = glm::vec3(0.0f, 0.0f, -c.speed);
        world->thrownWeapons.sling.stones.push_back(stone);
        run(10);
        EXPECT_EQ(world->thrownWeapons.sling.hits, 1u);
        EXPECT_EQ(world->thrownWeapons.sling.headshots, c.bursts ? 1u : 0u);
        EXPECT_EQ(target.brainKill, c.bursts);
        if (c.bursts) {
            EXPECT_TRUE(target.dead);
        }
        EXPECT_TRUE(world->thrownWeapons.sling.stones.empty());
        world->removePerson(target);
        tick(2);
    }
}

// A stone against a wall drops at its foot as a loose pebble that can be pushed.
TEST_F(ThrownWorld, SlingStoneOnAWallDropsAPebble) {
    staticBox(P + glm::vec3(0.0f, 1.0f, -5.0f), glm::vec3(2.0f, 1.0f, 0.2f));
    const size_t before = world->objects.size();
    SlingStone stone;
    stone.position = P + glm::vec3(0.0f, 1.0f, -3.0f);
    stone.velocity = glm::vec3(0.0f, 0.0f, -25.0f);
    world->thrownWeapons.sling.stones.push_back(stone);
    run(60);
    EXPECT_TRUE(world->thrownWeapons.sling.stones.empty());
    ASSERT_EQ(world->objects.size(), before + 1);
    const VoxelObject& pebble = *world->objects.back();
    EXPECT_TRUE(pebble.loosePiece);
    EXPECT_FALSE(pebble.destructible);
    EXPECT_TRUE(world->physics.isDynamic(pebble.body));
    const glm::vec3 at = world->physics.bodyPosition(pebble.body);
    EXPECT_GT(at.z, P.z - 4.8f) << "on the thrower's side of the wall";
    EXPECT_LT(at.y, P.y + 0.5f) << "fallen to its foot";
}

// A stone into a lake splashes once, keeps 30 % of its speed and goes on under water.
TEST_F(ThrownWorld, SlingStoneSlowsInWaterAndGoesOn) {
    const float level = world->terrain.groundBelow(P + glm::vec3(0.0f, 2.0f, -8.0f)) + 1.5f;
    world->water.setupOpenSea(level, 20.0f, P.x, P.z);
    SlingStone stone;
    stone.position = P + glm::vec3(0.0f, 0.0f, -8.0f);
    stone.position.y = level + 0.4f;
    stone.velocity = glm::vec3(0.0f, -12.0f, -12.0f);
    world->thrownWeapons.sling.stones.push_back(stone);
    float before = glm::length(stone.velocity);
    for (int frame = 0; frame < 10 && !world->thrownWeapons.sling.stones[0].splashed; ++frame) {
        before = glm::length(world->thrownWeapons.sling.stones[0].velocity);
        world->update(kFrame, PlayerInput{});
        ASSERT_EQ(world->thrownWeapons.sling.stones.size(), 1u);
    }
    const SlingStone& wet = world->thrownWeapons.sling.stones[0];
    ASSERT_TRUE(wet.splashed);
    EXPECT_NEAR(glm::length(wet.velocity), 0.3f * before, 0.6f);
    const float speedUnder = glm::length(wet.velocity);
    world->update(kFrame, PlayerInput{});
    ASSERT_EQ(world->thrownWeapons.sling.stones.size(), 1u);  // still flying, under the surface
    EXPECT_LT(world->thrownWeapons.sling.stones[0].position.y, level);
    EXPECT_GT(glm::length(world->thrownWeapons.sling.stones[0].velocity), 0.5f * speedUnder);  // slowed once only
}

// ---------------------------------------------------------------------------
// Spear
// ---------------------------------------------------------------------------
TEST_F(ThrownWorld, SpearThrownAtFullChargeLeavesAt23AndTheNextComesAfterTheThrow) {
    world->weapons.magazine[size_t(thrown::kSpearId)] = 1;
    world->weapons.reserve[size_t(thrown::kSpearId)] = 1;
    holdAndRelease(60, thrown::kSpearId);
    ASSERT_EQ(world->thrownWeapons.spear.flying.size(), 1u);
    const FlyingSpear& spear = world->thrownWeapons.spear.flying[0];
    const glm::vec3 v = spear.velocity - glm::vec3(0.0f, 0.6f - 9.8f * spear.age, 0.0f);
    EXPECT_NEAR(glm::length(v), 23.0f, 0.5f);
    EXPECT_EQ(world->weapons.magazine[size_t(thrown::kSpearId)], 0);
    run(20);  // 0.35 s: the throw still runs
    EXPECT_EQ(world->weapons.magazine[size_t(thrown::kSpearId)], 0);
    run(10);
    EXPECT_EQ(world->weapons.magazine[size_t(thrown::kSpearId)], 1);
    EXPECT_EQ(world->weapons.reserve[size_t(thrown::kSpearId)], 0);
    holdAndRelease(60, thrown::kSpearId);
    run(60);
    EXPECT_EQ(world->weapons.magazine[size_t(thrown::kSpearId)], 0);  // the reserve is spent
}

// A spear at 20 m/s into a leg runs the person through, carries him and nails
// him 0.35 m before the wall it strikes; the pin goes with the spear object.
TEST_F(ThrownWorld, SpearRunsALegThroughAndNailsItToTheWall) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -5.0f));
    tick(30);
    const float wallZ = P.z - 7.5f;
    staticBox(glm::vec3(P.x, 1.5f, wallZ - 0.5f), glm::vec3(3.0f, 1.5f, 0.5f));
    const glm::vec3 thigh = partAt(target, PartLeftThigh);
    FlyingSpear spear;
    spear.position = thigh + glm::vec3(0.0f, 0.0f, 1.0f);
    spear.velocity = glm::vec3(0.0f, 0.0f, -20.0f);
    world->thrownWeapons.spear.flying.push_back(spear);
    run(3);
    ASSERT_EQ(world->thrownWeapons.spear.hitCount, 1u);
    run(40);
    EXPECT_EQ(world->thrownWeapons.spear.pinCount, 1u);
    ASSERT_EQ(world->weaponSide.bodyPins.size(), 1u);
    const BodyPin pin = world->weaponSide.bodyPins[0];
    EXPECT_EQ(pin.part->ownerPerson, &target);
    EXPECT_TRUE(world->isSpeared(target));
    EXPECT_NEAR(world->physics.bodyPosition(pin.part->body).z, wallZ + 0.35f, 0.15f);
    EXPECT_EQ(pin.anchor->weaponId, thrown::kSpearId);

    world->destroyObject(pin.anchor);
    run(2);
    EXPECT_TRUE(world->weaponSide.bodyPins.empty());
    EXPECT_FALSE(world->physics.isConstraintValid(pin.constraint));
}

// A pinned person stays on the floor even when nothing else keeps him there;
// pulling the spear out lets him get up. Stun and pain are cleared every frame
// so that only the pin can hold him down.
TEST_F(ThrownWorld, APinnedPersonStaysDownUntilTheSpearIsGone) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -5.0f));
    tick(30);
    staticBox(glm::vec3(P.x, 1.5f, P.z - 8.0f), glm::vec3(3.0f, 1.5f, 0.5f));
    FlyingSpear spear;
    spear.position = partAt(target, PartLeftUpperArm) + glm::vec3(0.0f, 0.0f, 1.0f);
    spear.velocity = glm::vec3(0.0f, 0.0f, -20.0f);
    world->thrownWeapons.spear.flying.push_back(spear);
    run(40);
    ASSERT_EQ(world->weaponSide.bodyPins.size(), 1u);
    const auto soothed = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            target.stun = 0.0f;
            target.pain = 0.0f;
            world->update(kFrame, PlayerInput{});
        }
    };
    soothed(240);
    ASSERT_FALSE(target.dead);
    ASSERT_TRUE(target.canStand()) << "only the pin may keep him down here";
    EXPECT_TRUE(world->isSpeared(target));
    EXPECT_FALSE(target.isStanding()) << "pinned for 4 s";

    world->destroyObject(world->weaponSide.bodyPins[0].anchor);
    soothed(360);
    EXPECT_FALSE(world->isSpeared(target));
    EXPECT_TRUE(target.isStanding()) << "free of the spear, he gets up";
}

// The clean-up at the end of a frame frees a destroyed object while the stuck
// spear still names it until the next frame's pruning; a query in between must
// see the spear gone without reading the freed object (AddressSanitizer
// reports the read).
TEST_F(ThrownWorld, ASpearQueryBetweenTheCleanUpAndThePruningReadsNoFreedObject) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -5.0f));
    tick(30);
    VoxelObject* thigh = target.parts[size_t(PartLeftThigh)];
    ASSERT_NE(thigh, nullptr);
    world->weaponSide.stuckWeapons.push_back(StuckWeapon{thigh, thigh->body, glm::mat4(1.0f), thrown::kSpearId});
    EXPECT_TRUE(world->isSpeared(target));

    world->destroyObject(thigh);
    world->purgeRemovedObjects();
    ASSERT_EQ(world->weaponSide.stuckWeapons.size(), 1u) << "not pruned yet";
    EXPECT_FALSE(world->isSpeared(target));
    EXPECT_EQ(world->countSpearsInAnimals(), 0);

    world->update(kFrame, PlayerInput{});
    EXPECT_TRUE(world->weaponSide.stuckWeapons.empty()) << "the next frame prunes it";
}

TEST_F(ThrownWorld, SpearIntoTheGroundStandsAsAPickableSpear) {
    FlyingSpear spear;
    const float ground = world->terrain.groundBelow(P + glm::vec3(2.0f, 2.0f, -2.0f));
    spear.position = P + glm::vec3(2.0f, 0.5f, -2.0f);
    spear.position.y = ground + 0.2f;
    spear.velocity = glm::vec3(0.0f, -23.0f, 0.0f);
    world->thrownWeapons.spear.flying.push_back(spear);
    const size_t before = world->objects.size();
    run(3);
    ASSERT_TRUE(world->thrownWeapons.spear.flying.empty());
    ASSERT_EQ(world->objects.size(), before + 1);
    const VoxelObject& standing = *world->objects.back();
    EXPECT_TRUE(standing.isStatic);
    EXPECT_EQ(standing.weaponId, thrown::kSpearId);
    EXPECT_EQ(standing.ammo, 1);
    const float tipY = world->physics.bodyPosition(standing.body).y - world->spearLength();
    EXPECT_NEAR(tipY, ground - 0.22f, 0.02f);
}

// A spear or a knife left lying gives its weapon back when picked up, takes no
// damage, and goes with the old loose things once old enough.
TEST_F(ThrownWorld, SpearsAndKnivesLeftLyingArePickableAndSweptOnceOld) {
    const glm::vec3 at = P + glm::vec3(2.0f, 1.0f, -2.0f), down(0.0f, -1.0f, 0.0f);
    struct Case {
        const char* name;
        VoxelObject* object;
        int weapon;
    };
    const Case cases[] = {{"spear", world->placeSpear(at, down, false), thrown::kSpearId},
                          {"knife", world->addStuckKnife(at + glm::vec3(1.0f, 0.0f, 0.0f), down, false), 15}};
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        EXPECT_TRUE(c.object->disposable) << c.name;
        EXPECT_FALSE(c.object->destructible) << c.name;
        EXPECT_EQ(c.object->weaponId, c.weapon) << c.name;
        EXPECT_EQ(c.object->ammo, 1) << c.name;
        c.object->age = 100.0f;
    }
    EXPECT_EQ(world->removeOldLooseObjects(90.0f), 2);
    for (const Case& c : cases) EXPECT_TRUE(c.object->destroyed) << c.name;
}

// ---------------------------------------------------------------------------
// Lasso
// ---------------------------------------------------------------------------
TEST_F(ThrownWorld, ALooseLoopIsReeledBackAndAShortSwingThrowsNothing) {
    holdAndRelease(10, thrown::kLassoId);  // 0.17 s: s under 0.08
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoIdle);
    EXPECT_EQ(world->thrownWeapons.lasso.windup, 0.0f);

    world->lookAtPoint(world->eyePosition() + glm::vec3(0.0f, 10.0f, -0.2f));  // straight up: it flies over 2.2 s
    holdAndRelease(66, thrown::kLassoId);
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoFlying);
    run(130);
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoFlying);
    run(8);
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoLoose);
    run(200);
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoIdle);
}

TEST_F(ThrownWorld, ARopedPersonDraggedFastRaisesDustAndStaysDown) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -4.0f));
    tick(30);
    world->setWeaponId(thrown::kLassoId);
    world->catchWithLasso(target, partAt(target, PartLeftFoot));
    ASSERT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoCaught);
    EXPECT_EQ(world->thrownWeapons.lasso.caughtPart, PartLeftFoot);
    ASSERT_EQ(world->feedback.hudMessages.size(), 1u);
    const int particles = world->particles.particleCount();
    for (int frame = 0; frame < 90; ++frame) {
        for (VoxelObject* part : target.parts)
            if (part != nullptr && world->physics.isDynamic(part->body)) {
                const glm::vec3 v = world->physics.linearVelocity(part->body);
                world->physics.setLinearVelocity(part->body, glm::vec3(4.0f, v.y, 0.0f));
            }
        world->update(kFrame, PlayerInput{});
    }
    EXPECT_GT(world->particles.particleCount(), particles);
    EXPECT_GT(world->thrownWeapons.lasso.caughtVel.x, 2.5f);
    EXPECT_FALSE(target.isStanding());

    // Let go and rope him again: the help line came with the first catch only.
    world->dropLasso();
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoLoose);
    world->catchWithLasso(target, partAt(target, PartRightFoot));
    EXPECT_EQ(world->thrownWeapons.lasso.catchCount, 2);
    EXPECT_EQ(world->feedback.hudMessages.size(), 1u);
}

// Where the rope ends on a roped person, and what is drawn there: both ankles
// while the feet hang on the pelvis, the one roped foot once cut loose, and a
// small ring around the roped part when no foot is left.
TEST_F(ThrownWorld, TheRopeEndsAtTheRopedAnklesAndFallsBackWhenTheyAreGone) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -4.0f));
    tick(30);
    world->setWeaponId(thrown::kLassoId);
    world->catchWithLasso(target, partAt(target, PartLeftFoot));
    LassoState& lasso = world->thrownWeapons.lasso;
    ASSERT_EQ(lasso.phase, thrown::LassoCaught);
    ASSERT_EQ(lasso.caughtPart, PartLeftFoot);
    lasso.ropeReady = false;  // one straight line from the hand: the counts below are the end's own

    const auto ankles = [&](glm::vec3 points[2], float radii[2]) {
        glm::vec3 axes[2];
        return world->lassoCaughtPoints(points, axes, radii);
    };
    const auto drawn = [&] {
        world->drawLasso(renderer, world->cameraTransform());
        return world->renderWalk.visualScratch;
    };
    const auto knots = [](const std::vector<ModelInstance>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const ModelInstance& m) { return m.color.r < 0.6f && m.color.r > 0.58f; });
    };

    // Both feet: each ankle sits on its shin's lower part, between foot and shin.
    glm::vec3 points[2];
    float radii[2];
    ASSERT_EQ(ankles(points, radii), 2);
    const std::pair<int, int> legs[2] = {{PartLeftFoot, PartLeftShin}, {PartRightFoot, PartRightShin}};
    for (int i = 0; i < 2; ++i) {
        const glm::vec3 foot = partAt(target, legs[i].first), shin = partAt(target, legs[i].second);
        const glm::vec3 along = glm::normalize(shin - foot);
        const VoxelModel& m = target.parts[size_t(legs[i].second)]->model;
        EXPECT_NEAR(glm::distance(points[i], shin), 0.4f * m.voxelSize * float(m.ny), 1e-3f) << i;
        EXPECT_NEAR(glm::dot(glm::normalize(points[i] - foot), along), 1.0f, 1e-3f) << i;
        EXPECT_GT(radii[i], 0.012f) << i;
        EXPECT_LT(radii[i], 0.2f) << i;
    }
    const glm::vec3 middle = 0.5f * (points[0] + points[1]);

    // The end point closes from where the loop caught him to the ankles.
    lasso.catchPoint = middle + glm::vec3(0.0f, 1.0f, 2.0f);
    const struct {
        float blend, share;
    } blends[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.15625f}, {1.0f, 1.0f}};
    for (const auto& b : blends) {
        lasso.nooseBlend = b.blend;
        const glm::vec3 expected = lasso.catchPoint + b.share * (middle - lasso.catchPoint);
        EXPECT_LT(glm::distance(world->lassoEndPoint(), expected), 1e-4f) << b.blend;
    }
    // A closing noose is one ring of 22 around the end; tied, two rings on each
    // ankle (12 each), two bindings and one knot.
    lasso.nooseBlend = 0.5f;
    EXPECT_EQ(drawn().size(), 1u + 22u);
    lasso.nooseBlend = 1.0f;
    std::vector<ModelInstance> lines = drawn();
    EXPECT_EQ(lines.size(), 1u + 4u * 12u + 2u + 1u);
    EXPECT_EQ(knots(lines), 1);

    // The free foot cut off: it no longer counts; the roped one still does.
    target.dismember(*world, PartRightFoot);
    ASSERT_EQ(ankles(points, radii), 1);
    EXPECT_LT(glm::distance(world->lassoEndPoint(), points[0]), 1e-4f);
    lines = drawn();
    EXPECT_EQ(lines.size(), 1u + 2u * 12u);
    EXPECT_EQ(knots(lines), 0);

    // No foot left: the anchor (the roped part) with a ring of 10.
    for (const int foot : {PartLeftFoot, PartRightFoot})
        if (VoxelObject* part = target.parts[size_t(foot)]) part->destroyed = true;
    EXPECT_EQ(ankles(points, radii), 0);
    lasso.endPos = P + glm::vec3(5.0f, 0.0f, 5.0f);
    EXPECT_LT(glm::distance(world->lassoAnchor(), lasso.endPos), 1e-4f) << "the roped part is gone";
    EXPECT_LT(glm::distance(world->lassoEndPoint(), lasso.endPos), 1e-4f);
    EXPECT_EQ(drawn().size(), 1u + 10u);
    lasso.caughtPart = PartPelvis;
    EXPECT_LT(glm::distance(world->lassoAnchor(), partAt(target, PartPelvis)), 1e-4f);
}

// In a tank the rope leaves the hull, low on it (a tenth of its half height),
// at the hull point nearest to what it reaches for: the roped person, else the eye.
TEST_F(ThrownWorld, InATankTheRopeLeavesTheHullNearestWhatItPulls) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -12.0f));
    World::Vehicle* tank = world->spawnTank(P + glm::vec3(6.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_NE(tank, nullptr);
    tick(30);
    world->enterVehicle(*tank);
    ASSERT_EQ(world->drivenTank.get(), tank);
    world->setWeaponId(thrown::kLassoId);
    const VoxelModel& m = tank->body->model;
    const glm::vec3 half = 0.5f * m.voxelSize * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
    const glm::mat4 toHull = glm::inverse(tank->body->transform);
    const auto local = [&](const glm::vec3& p) { return glm::vec3(toHull * glm::vec4(p, 1.0f)); };

    glm::vec3 hand = local(world->lassoHandPoint());
    EXPECT_NEAR(hand.y, 0.1f * half.y, 1e-3f);
    EXPECT_LE(std::fabs(hand.x), half.x + 1e-3f);
    EXPECT_LE(std::fabs(hand.z), half.z + 1e-3f);

    world->catchWithLasso(target, partAt(target, PartPelvis));
    ASSERT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoCaught);
    const glm::vec3 anchor = local(world->lassoAnchor());
    ASSERT_GT(std::max(std::fabs(anchor.x) - half.x, std::fabs(anchor.z) - half.z), 0.5f) << "the person stands off the hull";
    hand = local(world->lassoHandPoint());
    EXPECT_NEAR(hand.y, 0.1f * half.y, 1e-3f);
    EXPECT_NEAR(hand.x, std::clamp(anchor.x, -half.x, half.x), 1e-3f);
    EXPECT_NEAR(hand.z, std::clamp(anchor.z, -half.z, half.z), 1e-3f);
}

TEST_F(ThrownWorld, ARopeStretchedBeyond41MetresIsLetGo) {
    Person& target = spawnAt(P + glm::vec3(0.0f, 0.0f, -4.0f));
    tick(30);
    world->setWeaponId(thrown::kLassoId);
    world->catchWithLasso(target, partAt(target, PartLeftFoot));
    run(2);
    ASSERT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoCaught);
    world->placePlayerLookingAt(P + glm::vec3(0.0f, 0.0f, 40.0f), P + glm::vec3(0.0f, 1.0f, 50.0f));
    run(3);
    EXPECT_EQ(world->thrownWeapons.lasso.phase, thrown::LassoLoose);
    EXPECT_EQ(world->lassoVictim(), nullptr);
}

}  // namespace
