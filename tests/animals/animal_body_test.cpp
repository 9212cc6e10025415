// Animals' bodies on the physics: groups, joints, ragdolls that sleep, lost
// parts and clean removal.
#include <cmath>

#include "animals/animal_test_support.h"

namespace {

// Turns the x axis by the rotation and measures the angle to where it was, so a pure twist about x
// counts as no swing. A quarter turn about y gives x.x = 0, hence 1.57 rad. The clamp matters
// because rounding can push x.x just past 1, where acos returns NaN.
float swingAngle(const glm::quat& q) {
    const glm::vec3 x = q * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::acos(std::clamp(x.x, -1.0f, 1.0f));
}

}  // namespace

TEST_F(AnimalWorld, PartsOfOneAnimalPassThroughEachOtherWhileTwoAnimalsCollide) {
    sendPlayerAway();
    Quadruped& a = spawn(deerSpecies(), field(0.0f, 0.0f));
    Quadruped& b = spawn(deerSpecies(), field(0.0f, 0.0f) + glm::vec3(0.0f, 3.0f, 0.0f));
    const uint32_t ga = world->physics.collisionGroup(a.parts[0]->body);
    const uint32_t gb = world->physics.collisionGroup(b.parts[0]->body);
    EXPECT_EQ(ga, kAnimalGroupBase);
    EXPECT_EQ(gb, kAnimalGroupBase + 1);
    const GroupFilterTable& table = *world->animals.groupTable;
    // Both loops run over the full range, i equal to j included, so each part of one animal is
    // also tested against its counterpart in the other.
    for (uint32_t i = 0; i < kQuadParts; ++i)
        for (uint32_t j = 0; j < kQuadParts; ++j) {
            EXPECT_FALSE(table.canCollide(ga, i, ga, j));
            EXPECT_TRUE(table.canCollide(ga, i, gb, j));
        }

    // b, held 3 m up and dropped as a ragdoll, lands on a (standing, kinematic) and
    // stays above its back; its own overlapping parts do not push each other apart.
    b.position.y += 3.0f;
    // Each part has a body with a position of its own, so every body gets the same 3 m lift and
    // their offsets to each other are kept.
    for (int i = 0; i < kQuadParts; ++i)
        world->physics.setPosition(b.parts[size_t(i)]->body, partPosition(b, i) + glm::vec3(0.0f, 3.0f, 0.0f));
    b.knockDown(*world, 30.0f);
    a.stateTimer = 100.0f;  // a grazes where it stands
    float fastest = 0.0f;
    for (int n = 0; n < 60; ++n) {
        tick(1);
        // Only the first five ticks count. In 5/60 s gravity adds less than 1 m/s, so a part near
        // 3 m/s would have been flung by overlap. Later the fall itself passes that speed.
        if (n < 5)
            for (const VoxelObject* p : b.parts) fastest = std::max(fastest, glm::length(world->physics.linearVelocity(p->body)));
    }
    EXPECT_LT(fastest, 3.0f);
    EXPECT_GT(partPosition(b, QuadChest).y, partPosition(a, QuadChest).y);
}

TEST_F(AnimalWorld, ALimbPushedPastItsConeComesBackInside) {
    sendPlayerAway();
    struct Case {
        int part;
        float cone;
    };
    // Each row pairs a part with the swing limit of its joint in radians.
    const Case cases[] = {{QuadNeck, 0.8f}, {QuadHead, 0.6f}, {QuadTail, 1.1f}, {quadLegPart(0, 0), 0.95f}, {quadLegPart(2, 2), 1.1f}};
    Quadruped& deer = spawn(deerSpecies(), field(2.0f, 2.0f));
    deer.knockDown(*world, 60.0f);
    // The kick is about 47 rad/s, some 0.79 rad per tick, so a limb soon meets its cone.
    for (const Case& c : cases)
        world->physics.setAngularVelocity(deer.parts[size_t(c.part)]->body, glm::vec3(40.0f, 0.0f, 25.0f));
    // 1.5 s, far inside the 60 s knock-down, so the joints are read while the deer is still a
    // ragdoll.
    tick(90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const ConstraintId joint = deer.joints[size_t(c.part)];
        ASSERT_TRUE(world->physics.isConstraintValid(joint));
        // 0.2 rad of slack for a limit that gives a little under load: the tail passes up to 1.3
        // rad.
        EXPECT_LT(swingAngle(world->physics.jointRotation(joint)), c.cone + 0.2f);
    }
}

TEST_F(AnimalWorld, DeadRagdollsOfSmallAndLargeAnimalsComeToRestAndSleep) {
    sendPlayerAway();
    Quadruped& rat = spawn(ratSpecies(), field(-4.0f, 0.0f));
    Quadruped& rabbit = spawn(rabbitSpecies(), field(0.0f, 0.0f));
    Quadruped& horse = spawn(horseSpecies(), field(5.0f, 0.0f));
    // Read while the rat stands, and used for all three animals because the test map is flat.
    const float ground = rat.position.y;
    for (Quadruped* a : {&rat, &rabbit, &horse}) {
        a->kill(*world);
        EXPECT_TRUE(a->dead && a->limp);
    }
    // The rat's feet are a few grams: their bodies carry the solver floor and sweep.
    EXPECT_GT(world->physics.mass(rat.parts[7]->body), 10.0f * ratSpecies()->partMass(7));
    EXPECT_TRUE(world->physics.isContinuous(rat.parts[7]->body));
    // 8 s for the bodies to settle. The sleep check covers every part, so one twitching foot fails
    // the animal.
    tick(480);
    for (Quadruped* a : {&rat, &rabbit, &horse}) {
        SCOPED_TRACE(a->species->name);
        EXPECT_TRUE(allPartsAsleep(*a));
        EXPECT_GT(partPosition(*a, QuadChest).y, ground - 0.1f);  // not through the ground
    }
}

TEST_F(AnimalWorld, LosingTheChestKillsAFootBreaksALegTheTailDoesNeither) {
    sendPlayerAway();
    Quadruped& a = spawn(cowSpecies(), field(-4.0f, 0.0f));
    Quadruped& b = spawn(cowSpecies(), field(0.0f, 0.0f));
    Quadruped& c = spawn(cowSpecies(), field(4.0f, 0.0f));
    world->destroyObject(*a.parts[QuadChest]);
    // The first argument is the leg, the same index that brokenLeg uses; the second is the
    // segment, 2 being the foot.
    world->destroyObject(*b.parts[quadLegPart(1, 2)]);
    world->destroyObject(*c.parts[QuadTail]);
    // No tick runs before the next checks, so deaths, broken legs and cleared joints must already
    // follow from the destroy and the purge. The fall is checked after two ticks.
    world->purgeRemovedObjects();
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(a.parts[QuadChest], nullptr);
    // A joint is stored under the part that hangs on it, so losing the chest clears its own entry
    // and those of the parts it carried.
    EXPECT_EQ(a.joints[QuadChest], kInvalidConstraintId);
    EXPECT_EQ(a.joints[quadLegPart(0, 0)], kInvalidConstraintId);  // the front legs hung on the chest
    EXPECT_FALSE(b.dead);
    EXPECT_TRUE(b.brokenLeg[1]);
    EXPECT_FALSE(c.dead);
    EXPECT_FALSE(c.anyLegBroken());
    tick(2);
    EXPECT_TRUE(b.limp);  // a broken leg throws it down
    EXPECT_FALSE(c.limp);
}

TEST_F(AnimalWorld, RemovalLeavesEveryRefEmpty) {
    sendPlayerAway();
    Ref<Quadruped> cow = world->spawnQuadruped(0, field(-3.0f, 3.0f), 0.0f);
    Ref<Quadruped> deer = world->spawnQuadruped(1, field(0.0f, 3.0f), 0.0f);
    Ref<Quadruped> horse = world->spawnQuadruped(2, field(3.0f, 3.0f), 0.0f);
    // Kind 3 yields an empty Ref and adds no animal, which is why two are left once the cow is
    // gone.
    EXPECT_FALSE(world->spawnQuadruped(3, field(6.0f, 3.0f), 0.0f));
    ASSERT_TRUE(cow && deer && horse);
    EXPECT_EQ(cow->species, cowSpecies());
    EXPECT_EQ(horse->species, horseSpecies());
    VoxelObject* head = horse->parts[QuadHead];
    EXPECT_EQ(world->findQuadrupedByPart(*head), horse.get());
    EXPECT_TRUE(world->quadrupedOwnsObject(*head));

    // One animal loses every part: the update drops it.
    for (VoxelObject* p : cow->parts) world->destroyObject(*p);
    tickAndSweep(2);
    EXPECT_FALSE(cow);
    EXPECT_EQ(world->countQuadrupeds(false), 2);

    // The level's reset removes the rest.
    world->resetLevel();
    tickAndSweep(2);
    EXPECT_FALSE(deer);
    EXPECT_FALSE(horse);
    EXPECT_EQ(world->countQuadrupeds(false), 0);
    EXPECT_FALSE(world->animals.ridden);
}
