// Building a person over a table of looks: masses, blood, the 13 joints of the
// right kinds whose pivots meet, everything kinematic, the weapon that never
// collides with its holder, the hostage's restraints; the record's queries on
// present and connected parts; the weapon grip points.
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "people_test_support.h"

namespace {

// One row per look. Only the three trunk masses are listed, because the other parts are checked
// against the skeleton table whatever the look. The fat zombie's trunk is 2.2 times the
// civilian's: 10, 8 and 14 become 22, 17.6 and 30.8.
struct LookCase {
    const char* name;
    PersonLook look;
    float trunkMasses[3];  // pelvis, abdomen, chest
    float blood;
    int weaponId;          // -1 unarmed
    bool hostage;
};

PersonLook civilian() { return personLookForKind(KindCivilian); }
PersonLook fatZombie() { return zombieLook(ZombieBloater); }
// Naming the weapon keeps the build away from its random choice between rifle and shotgun, which
// has a test of its own below.
PersonLook soldierWith(int weapon) {
    PersonLook look = soldierLook();
    look.weapon = weapon;
    return look;
}

// Written out by hand instead of asking the joint table, so a joint that changes kind there fails
// here. Parts 1, 2, 3, 4, 6, 8 and 11 are the cones; with these six hinges they make the 13
// joints.
bool isHingePart(int part) { return part == 5 || part == 7 || part == 9 || part == 10 || part == 12 || part == 13; }

}  // namespace

using PersonBuild = PeopleWorld;

TEST_F(PersonBuild, LooksGiveTheirMassesJointsBloodAndWeapon) {
    const LookCase cases[] = {
        {"civilian", civilian(), {10.0f, 8.0f, 14.0f}, 5.0f, -1, false},
        {"fat zombie", fatZombie(), {22.0f, 17.6f, 30.8f}, 8.0f, -1, false},
        {"soldier with rifle", soldierWith(2), {10.0f, 8.0f, 14.0f}, 5.0f, 2, false},
        {"soldier with pistol", soldierWith(0), {10.0f, 8.0f, 14.0f}, 5.0f, 0, false},
        {"soldier with launcher", soldierWith(23), {10.0f, 8.0f, 14.0f}, 5.0f, 23, false},
        {"hostage", personLookForKind(KindHostage), {10.0f, 8.0f, 14.0f}, 5.0f, -1, true},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float yaw = 0.7f;
        // The yaw is not zero and the root is off the origin, so a joint or body placed without
        // the turn or the shift ends up away from the expected point.
        Person& p = buildFrom(c.look, glm::vec3(1.0f, 0.02f, 5.0f), yaw);
        Physics& physics = world->physics;

        // Masses, blood and the fraction that may pass 1.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(physics.mass(p.parts[size_t(i)]->body), 0.0f, 1e-6f) << "kinematic";
        for (int i = 0; i < kPersonParts; ++i) {
            ASSERT_NE(p.parts[size_t(i)], nullptr);
            EXPECT_TRUE(p.partJointed[size_t(i)]);
            EXPECT_TRUE(p.partKinematic[size_t(i)]);
            EXPECT_EQ(physics.motionType(p.parts[size_t(i)]->body), Motion::Kinematic);
            EXPECT_EQ(p.parts[size_t(i)]->ownerPerson, &p);
            EXPECT_EQ(p.parts[size_t(i)]->bodyPart, i);
            // The mass shows once the part turns dynamic.
            physics.setMotionType(p.parts[size_t(i)]->body, Motion::Dynamic);
            // Extra weight goes to the trunk alone: head and limbs are expected at their table
            // mass even on the fat zombie.
            const float expected = i < 3 ? c.trunkMasses[i] : skeletonPart(i).mass;
            EXPECT_NEAR(physics.mass(p.parts[size_t(i)]->body), expected, 1e-3f) << "part " << i;
            // Back to kinematic before the joint checks, which expect the constraints to be
            // disabled; that holds while both parts are kinematic.
            physics.setMotionType(p.parts[size_t(i)]->body, Motion::Kinematic);
        }
        EXPECT_FLOAT_EQ(p.blood, c.blood);
        EXPECT_FLOAT_EQ(p.bloodMax, c.blood);
        // The divisor is a fixed 5 litres and not the person's own maximum, so the fat zombie
        // starts at 8 / 5 = 1.6.
        EXPECT_FLOAT_EQ(p.bloodFraction, c.blood / 5.0f);

        // 13 joints of the right kinds whose pivots meet on both bodies.
        EXPECT_EQ(p.joints[0], kInvalidConstraintId);
        // A joint is stored under its child part. The pelvis has no parent, so slot 0 stays
        // invalid and the loop starts at 1.
        for (int i = 1; i < kPersonParts; ++i) {
            const ConstraintId joint = p.joints[size_t(i)];
            ASSERT_TRUE(physics.isConstraintValid(joint)) << "part " << i;
            EXPECT_EQ(physics.hingeHasLimits(joint), isHingePart(i)) << "part " << i;
            EXPECT_FALSE(physics.isConstraintEnabled(joint)) << "both parts kinematic";
            const int parent = skeletonPart(i).parent;
            // The pivot is worked out twice, through the parent's transform and through the
            // child's. The two agree only if both local offsets and both body poses fit together.
            const glm::vec3 fromParent = glm::vec3(physics.bodyTransform(p.parts[size_t(parent)]->body) *
                                                   glm::vec4(jointOffsetFromParent(i), 1.0f));
            const glm::vec3 fromChild =
                glm::vec3(physics.bodyTransform(p.parts[size_t(i)]->body) * glm::vec4(jointOffsetInPart(i), 1.0f));
            EXPECT_LT(glm::length(fromParent - fromChild), 1e-4f) << "part " << i;
            // The joint is where the skeleton says, turned by the yaw.
            const glm::vec3 expected = glm::vec3(1.0f, 0.02f, 5.0f) +
                                       glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * (skeletonPart(i).pivot * kSkeletonUnit);
            EXPECT_LT(glm::length(fromChild - expected), 1e-4f) << "part " << i;
        }

        // The weapon.
        EXPECT_EQ(p.isArmed, c.weaponId >= 0);
        if (c.weaponId >= 0) {
            ASSERT_NE(p.weaponBody, nullptr);
            EXPECT_EQ(p.weaponId, c.weaponId);
            EXPECT_EQ(p.weaponBody->holder, &p);
            EXPECT_EQ(physics.motionType(p.weaponBody->body), Motion::Kinematic);
            // A part's index is also its subgroup in the person's collision group, so the weapon's
            // subgroup has to be refused against each of the 14 indices.
            for (int i = 0; i < kPersonParts; ++i)
                EXPECT_FALSE(world->ragdollFilter->canCollide(uint32_t(p.collisionGroup), kWeaponSubGroup,
                                                               uint32_t(p.collisionGroup), uint32_t(i)));
        } else {
            // Since the weapon type is set even here, weaponId alone cannot tell whether a person
            // is armed; isArmed and weaponBody can.
            EXPECT_EQ(p.weaponBody, nullptr);
            EXPECT_EQ(p.weaponId, 2) << "an unarmed person keeps the rifle as its weapon type";
        }
        EXPECT_EQ(p.tied, c.hostage);
        EXPECT_EQ(p.surrendered, c.hostage);
        EXPECT_EQ(p.posture, PostureUpright);
        EXPECT_FLOAT_EQ(p.yaw, yaw);
        EXPECT_FLOAT_EQ(p.targetYaw, yaw);
        // Yaw 0 faces +z and grows towards +x: 0.7 gives about (0.644, 0, 0.765).
        EXPECT_NEAR(glm::length(p.forward - glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw))), 0.0f, 1e-5f);
        EXPECT_GE(p.voiceIndex, 0);
        EXPECT_LE(p.voiceIndex, 5);
        EXPECT_GE(p.behaviourTimer, 0.5f);
        EXPECT_LT(p.behaviourTimer, 3.0f);
        EXPECT_EQ(p.behaviour, c.look.zombie ? 3 : 0);
    }
}

TEST_F(PersonBuild, ArmedLookWithoutWeaponTakesRifleOrShotgunByTheDraw) {
    // The weapon is the fourth draw of the build (behaviour timer, step phase,
    // voice, weapon): pick generator states whose fourth draw falls either side of 0.7.
    PersonLook armed = soldierLook();
    armed.weapon = -1;
    int rifles = 0, shotguns = 0;
    // Seeds are tried until three builds of each weapon have run, so both outcomes are covered
    // however the draws fall.
    for (uint64_t seed = 1; rifles + shotguns < 6; ++seed) {
        uint64_t probe = seed * 0x9E3779B97F4A7C15ull;
        const uint64_t start = probe;
        // Stepping a copy of the state foretells the build's own draws. This holds only while the
        // build takes exactly three draws before the weapon; one added or removed ahead of it
        // breaks the prediction.
        for (int i = 0; i < 3; ++i) rngStep(probe);
        const bool rifle = rngFloat(probe) < 0.7f;
        if ((rifle && rifles >= 3) || (!rifle && shotguns >= 3)) continue;
        // The shared generator is set right before the build, from the state saved before probing,
        // so that nothing else can use up a draw in between.
        rng() = start;
        Person& p = buildFrom(armed);
        EXPECT_EQ(p.weaponId, rifle ? 2 : 1);
        (rifle ? rifles : shotguns) += 1;
    }
}

TEST_F(PersonBuild, PartsArePresentOrConnectedByTheirChain) {
    Person& p = buildFrom(civilian());
    EXPECT_TRUE(p.hasAnyPart());
    for (int i = 0; i < kPersonParts; ++i) EXPECT_TRUE(p.isPartConnected(i));
    // A head that hangs by a severed neck is present but not connected.
    p.partJointed[PartHead] = false;
    EXPECT_TRUE(p.parts[PartHead] != nullptr);
    EXPECT_FALSE(p.isPartConnected(PartHead));
    EXPECT_TRUE(p.isPartConnected(PartLeftForearm));
    // Without the chest nothing above it is connected; without the pelvis nothing is.
    p.partJointed[PartHead] = true;
    // The slot is emptied without removing the object, so the pointer is kept aside and put back;
    // otherwise the person would lose track of a body that is still in the world.
    VoxelObject* chest = p.parts[PartChest];
    p.parts[PartChest] = nullptr;
    EXPECT_FALSE(p.isPartConnected(PartHead));
    EXPECT_FALSE(p.isPartConnected(PartRightForearm));
    // The legs reach the pelvis without passing through the chest, so losing it leaves them
    // connected.
    EXPECT_TRUE(p.isPartConnected(PartLeftFoot));
    p.parts[PartChest] = chest;
    VoxelObject* pelvis = p.parts[PartPelvis];
    p.parts[PartPelvis] = nullptr;
    for (int i = 0; i < kPersonParts; ++i) EXPECT_FALSE(p.isPartConnected(i)) << i;
    p.parts[PartPelvis] = pelvis;
}

TEST_F(PersonBuild, BodyPositionTakesTheTrunkFirstThenAnyPartThenTheRoot) {
    Person& p = buildFrom(civilian(), glm::vec3(2.0f, 0.02f, 6.0f));
    EXPECT_LT(glm::length(p.bodyPosition(*world) - partPosition(p, PartChest)), 1e-5f);
    // The whole array is saved, since the next steps empty it down to one foot and then to
    // nothing. The foot's body is read through this copy.
    std::array<VoxelObject*, kPersonParts> kept = p.parts;
    for (int i = 0; i < kPersonParts; ++i)
        if (i != PartLeftFoot) p.parts[size_t(i)] = nullptr;
    EXPECT_LT(glm::length(p.bodyPosition(*world) - world->physics.bodyPosition(kept[PartLeftFoot]->body)), 1e-5f);
    p.parts[PartLeftFoot] = nullptr;
    EXPECT_FALSE(p.hasAnyPart());
    // With no parts left the root position comes back unchanged, hence the exact comparison.
    EXPECT_EQ(p.bodyPosition(*world), p.position);
    p.parts = kept;
}

TEST(PersonWeaponPoints, TableAndDefinitionAnchors) {
    struct Case {
        const char* name;
        int weaponId;
        glm::ivec3 grid;
        float voxel;
        const WeaponGripAnchors* definition;
        glm::vec3 grip, support, stock, muzzle;  // metres
    };
    const glm::ivec3 g(4, 12, 60);
    const float s = 0.01f;
    // Turns voxel coordinates into metres from the grid's centre. The rifle's grip (2, 3.5, 36)
    // becomes (0.02 - 0.02, 0.035 - 0.06, 0.36 - 0.30) = (0, -0.025, 0.06).
    auto m = [&](float x, float y, float z) { return glm::vec3(x, y, z) * s - glm::vec3(g) * s * 0.5f; };
    WeaponGripAnchors onlyGrip;
    onlyGrip.grid = glm::ivec3(10, 10, 40);
    onlyGrip.voxelSize = 0.02f;
    onlyGrip.grip = glm::vec3(5, 2, 30);
    // The same conversion with the definition's own grid and voxel size: (0.1, 0.04, 0.6) - (0.1,
    // 0.1, 0.4) = (0, -0.06, 0.2).
    const glm::vec3 defGrip = glm::vec3(5, 2, 30) * 0.02f - glm::vec3(10, 10, 40) * 0.02f * 0.5f;
    WeaponGripAnchors full = onlyGrip;
    full.support = glm::vec3(5, 2, 10);
    full.stock = glm::vec3(5, 4, 39);
    full.muzzle = glm::vec3(5, 6, 0);
    auto dm = [](const glm::vec3& v) { return v * 0.02f - glm::vec3(10, 10, 40) * 0.02f * 0.5f; };
    // With a null definition the points come from the table for the weapon id, and they may lie
    // outside the grid: the launcher's stock at z 70 of 60 is 0.4 m behind the centre. A
    // definition wins over the table and over the grid passed beside it. Points it leaves out
    // follow from its grip: support on the grip, stock 0.03 m up and 0.2 m back (0.42 m for a
    // pistol), muzzle 0.05 m up at the front end, z = -40 * 0.02 / 2 = -0.4.
    const Case cases[] = {
        {"rifle", 2, g, s, nullptr, m(2, 3.5f, 36), m(2, 6.3f, 16.5f), m(2, 7, 54), m(2, 10, 0)},
        {"launcher", 23, g, s, nullptr, m(5.5f, 3, 58.5f), m(5.5f, 3, 43.5f), m(5, 7, 70), m(5, 10, 0)},
        {"pistol", 0, g, s, nullptr, m(2, 3, 15), m(2, 1.5f, 13.5f), m(2, 3, 15) + glm::vec3(0, 0, 0.42f), m(2, 9, 0)},
        {"shotgun", 1, g, s, nullptr, m(2, 4, 38.5f), m(2, 3.5f, 12.5f), m(2, 3, 50), m(2, 8.5f, 0)},
        {"definition, grip only", 1, g, s, &onlyGrip, defGrip, defGrip, defGrip + glm::vec3(0, 0.03f, 0.2f),
         glm::vec3(0, defGrip.y + 0.05f, -0.4f)},
        {"definition pistol, grip only", 0, g, s, &onlyGrip, defGrip, defGrip, defGrip + glm::vec3(0, 0.03f, 0.42f),
         glm::vec3(0, defGrip.y + 0.05f, -0.4f)},
        {"definition, every point", 1, g, s, &full, defGrip, dm(full.support.value()), dm(full.stock.value()),
         dm(full.muzzle.value())},
    };
    for (const Case& c : cases) {
        const PersonWeaponPoints p = personWeaponPoints(c.weaponId, c.grid, c.voxel, c.definition);
        EXPECT_LT(glm::length(p.grip - c.grip), 1e-5f) << c.name;
        EXPECT_LT(glm::length(p.support - c.support), 1e-5f) << c.name;
        EXPECT_LT(glm::length(p.stock - c.stock), 1e-5f) << c.name;
        EXPECT_LT(glm::length(p.muzzle - c.muzzle), 1e-5f) << c.name;
    }
}

TEST(PersonRecord, JointRestAnglesAndJointPoints) {
    const float rest[kPersonParts] = {0, 0.125f, 0.125f, 0.15f, -1, 0, -1, 0, -0.575f, 0, 0, -0.575f, 0, 0};
    for (int i = 0; i < kPersonParts; ++i) EXPECT_FLOAT_EQ(jointRestAngle(i), rest[i]) << i;
    // A person without bodies is enough here, because these queries work from the skeleton table.
    Person p;
    // The value 7 is a marker: the pelvis has no parent joint, so both queries must return false
    // and leave the output untouched.
    glm::vec3 out(7.0f);
    EXPECT_FALSE(p.jointPointOnParent(PartPelvis, out));
    EXPECT_FALSE(p.jointPivot(PartPelvis, out));
    EXPECT_EQ(out, glm::vec3(7.0f));
    // The head's pivot sits on the chest's top face: clamped half a voxel inside.
    ASSERT_TRUE(p.jointPointOnParent(PartHead, out));
    EXPECT_NEAR(out.y, 5 * 0.056f * 0.5f - 0.014f, 1e-6f);
    ASSERT_TRUE(p.jointPivot(PartHead, out));
    // This point is relative to the head's own centre: the pivot at height 25 lies 4 units below
    // the centre at 29, so y is -0.224 m.
    EXPECT_NEAR(out.y, (25.0f - 29.0f) * 0.056f, 1e-6f);
    // The upper arm's pivot lies outside the chest box in x: clamped to its side.
    ASSERT_TRUE(p.jointPointOnParent(PartLeftUpperArm, out));
    // Half the chest's width is 8 * 0.056 / 2 = 0.224 m, and the clamp brings the point in to 0.21
    // m.
    EXPECT_NEAR(out.x, 8 * 0.056f * 0.5f - 0.014f, 1e-6f);
}

TEST(PersonRecord, DefaultsKeepTheInvariants) {
    const Person p;
    EXPECT_FALSE(p.dead);
    EXPECT_FLOAT_EQ(p.deathTime, -1.0f);
    // The default fraction has to match the default blood, as nothing has recomputed it before the
    // first tick.
    EXPECT_FLOAT_EQ(p.bloodFraction, p.blood / 5.0f);
    EXPECT_EQ(p.joints[0], kInvalidConstraintId);
    EXPECT_FLOAT_EQ(p.playerHitTime, -100.0f);
    EXPECT_EQ(p.playerHitSource, -1);
    EXPECT_EQ(p.weaponId, 2);
    EXPECT_EQ(p.hitFall, 2);
    EXPECT_EQ(p.lastWoundedPart, -1);
    EXPECT_EQ(p.coveredWoundPart, -1);
    EXPECT_EQ(p.grenades, -1);
    // For this timer and the ones below, -1 means not running. Zero would not do as a default,
    // since a countdown that reaches it has run out.
    EXPECT_FLOAT_EQ(p.fuseTime, -1.0f);
    EXPECT_FLOAT_EQ(p.deathBurstTime, -1.0f);
    EXPECT_FLOAT_EQ(p.neckClutchTime, -1.0f);
    EXPECT_FLOAT_EQ(p.gutCollapseTime, -1.0f);
    EXPECT_FLOAT_EQ(p.redrawTime, -1.0f);
    EXPECT_TRUE(p.hasSidearm);
    EXPECT_FALSE(p.hasAnyPart());
}
