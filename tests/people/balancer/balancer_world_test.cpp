// Balancing figures in a headless World: how a figure is built and spawned,
// the motor ramp, pushes, blasts, wounds, joints torn by carving, the figure
// list's lookups and sweeps, why a figure falls and what its debug log tells;
// and a person's loan of its own body: when it starts, in which mode, when it
// ends and what the body is handed back as.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "people/balancer/Balancer.h"
#include "people/people_test_support.h"

namespace {

// The debug switch is read once a process. None of these tests' balancers has
// this level as its debug id (stand-alone ones count from 0, borrowed ones from
// 1000), so only a balancer a test gives it prints its lines; a level set from
// outside for a look at one figure stays as it was.
const bool kDebugLevelSet = [] { return setenv("TS_BAL_LOG", "-7", 0) == 0; }();

// The number of lines of `text` that begin with `start`.
int linesStarting(const std::string& text, const std::string& start) {
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0) ++n;
        at = end + 1;
    }
    return n;
}

// How often `part` appears in `text`.
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The reason of the first fall the debug lines tell of, or "" for none.
std::string fallReason(const std::string& text) {
    const size_t at = text.find("CAE (");
    if (at == std::string::npos) return "";
    const size_t end = text.find(')', at);
    return text.substr(at + 5, end - at - 5);
}

class Balancers : public PeopleWorld {
protected:
    // The balancer prints its debug lines from now on; `quiet` stops them.
    static void hearDebugLines(Balancer& b) {
        ASSERT_TRUE(kDebugLevelSet && balancerDebugSwitch().flag);
        b.debugId = balancerDebugSwitch().level;
    }
    static void quiet(Balancer& b) { b.debugId = balancerDebugSwitch().level + 1; }
    Balancer& spawnFigure(const glm::vec3& point = glm::vec3(0.0f, 0.0f, 4.0f), float heading = 0.0f) {
        return *world->spawnBalancer(point, heading);
    }
    // Clears every voxel of the part's model within `radius` cells of a point of its frame.
    static void carve(VoxelObject& part, const glm::vec3& point, float radius) {
        VoxelModel& m = part.model;
        for (int z = 0; z < m.nz; ++z)
            for (int y = 0; y < m.ny; ++y)
                for (int x = 0; x < m.nx; ++x) {
                    const glm::vec3 c = (glm::vec3(x, y, z) + 0.5f - glm::vec3(m.nx, m.ny, m.nz) * 0.5f) * m.voxelSize;
                    if (glm::length(c - point) <= radius * m.voxelSize) m.setVoxel(x, y, z, 0, glm::vec3(0.0f));
                }
    }
    // A plain civilian standing in the open, unarmed.
    Person& civilian(const glm::vec3& point = glm::vec3(3.0f, 0.0f, 4.0f)) {
        Person& p = spawnAt(point, 0);
        p.dropWeapon(*world);
        return p;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Building and spawning
// ---------------------------------------------------------------------------
TEST_F(Balancers, AFigureIsFourteenAwakeBodiesOnThirteenJointsInItsOwnGroup) {
    Person& person = civilian();
    Balancer& a = spawnFigure();
    Balancer& b = spawnFigure(glm::vec3(1.0f, 0.0f, 4.0f));
    Physics& physics = world->physics;
    for (int i = 0; i < kBalancerParts; ++i) {
        ASSERT_NE(a.parts[size_t(i)], nullptr) << i;
        EXPECT_TRUE(a.parts[size_t(i)]->balancerPart) << i;
        EXPECT_EQ(a.parts[size_t(i)]->bodyPart, i);
        EXPECT_FALSE(physics.sleepAllowed(a.bodies[size_t(i)])) << i;
        if (i == PartPelvis) continue;
        EXPECT_TRUE(physics.isConstraintValid(a.joints[size_t(i)])) << i;
        EXPECT_EQ(physics.jointSolverIterations(a.joints[size_t(i)]), 16) << i;
    }
    EXPECT_FLOAT_EQ(a.partMass[PartLeftFoot], 2.5f);
    EXPECT_FLOAT_EQ(a.partMass[PartRightFoot], 2.5f);
    EXPECT_FLOAT_EQ(physics.mass(a.bodies[PartRightFoot]), 2.5f);
    // Debug ids count builds; the generator is seeded by the figure's serial.
    EXPECT_EQ(b.debugId, a.debugId + 1);
    EXPECT_NE(a.rng, b.rng);
    // The ragdoll filter takes the group from the people's serial: neither two
    // figures nor a figure and a person share one.
    const GroupFilterTable& filter = *world->ragdollFilter;
    const uint32_t groupA = physics.collisionGroup(a.bodies[PartPelvis]);
    const uint32_t groupB = physics.collisionGroup(b.bodies[PartPelvis]);
    EXPECT_NE(groupA, groupB);
    EXPECT_NE(groupA, uint32_t(person.collisionGroup));
    EXPECT_NE(groupB, uint32_t(person.collisionGroup));
    EXPECT_TRUE(filter.canCollide(groupA, PartLeftFoot, groupB, PartLeftFoot));
    // Standing on the ground with the measured height, settling.
    EXPECT_EQ(a.state, BalancerSettling);
    EXPECT_NEAR(a.groundY, 0.0f, 0.05f);
    EXPECT_GT(a.standHeight, 0.8f);
    EXPECT_LT(a.standHeight, 1.1f);
}

TEST_F(Balancers, ContactsWithABodyPartNeverBounce) {
    Balancer& a = spawnFigure();
    const auto bouncyBox = [&](float x, float restitution) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = glm::vec3(x, 1.0f, 0.0f);
        spec.restitution = restitution;
        return world->physics.createBody(spec);
    };
    const BodyId box = bouncyBox(3.0f, 0.6f);
    const BodyId other = bouncyBox(6.0f, 0.3f);
    EXPECT_FLOAT_EQ(world->physics.combinedRestitution(a.bodies[PartHead], box), 0.0f);
    EXPECT_FLOAT_EQ(world->physics.combinedRestitution(box, other), 0.6f) << "the larger, not the product";
    world->physics.removeBody(box);
    world->physics.removeBody(other);
}

TEST_F(Balancers, MotorsRampFromAThirdOverTheSettlingAndGoLimpWhenDead) {
    Balancer& a = spawnFigure();
    // Built with a full step of smoothing: 30 % of the targets at once.
    EXPECT_NEAR(a.stiffness[PartChest], 0.3f * 300.0f, 1e-3f);
    EXPECT_NEAR(a.damping[PartChest], 0.3f * 30.0f, 1e-3f);
    EXPECT_NEAR(a.torqueLimit[PartChest], 0.3f * 60.0f, 1e-3f);
    struct Case {
        int state;
        float stateTime;
        float scale;
    };
    const Case cases[] = {{BalancerSettling, 0.0f, 0.3f}, {BalancerSettling, 0.175f, 0.65f},
                          {BalancerSettling, 0.35f, 1.0f}, {BalancerSettling, 2.0f, 1.0f},
                          {BalancerBalanced, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        a.state = c.state;
        a.stateTime = c.stateTime;
        a.stiffnessTarget.fill(300.0f);
        a.applyMotorStrengths(*world, 1.0f);  // a full step lands on the scaled target
        EXPECT_NEAR(a.stiffness[PartLeftThigh], c.scale * 300.0f, 1e-3f) << c.state << " " << c.stateTime;
        a.applyMotorStrengths(*world, 0.01f);  // a short one moves a fifth of the way
        EXPECT_NEAR(a.stiffness[PartLeftThigh], c.scale * 300.0f, 1e-3f);
    }
    a.stiffness.fill(0.0f);
    a.state = BalancerBalanced;
    a.applyMotorStrengths(*world, 0.01f);
    EXPECT_NEAR(a.stiffness[PartLeftThigh], 0.2f * 300.0f, 1e-3f);
}

// ---------------------------------------------------------------------------
// Pushes, blows and blasts
// ---------------------------------------------------------------------------
TEST_F(Balancers, APushMovesTheBodyTheLegsLessAndTheFeetNot) {
    Balancer& a = spawnFigure();
    a.measure(*world);
    std::array<glm::vec3, kBalancerParts> before{};
    for (int i = 0; i < kBalancerParts; ++i) before[size_t(i)] = world->physics.linearVelocity(a.bodies[size_t(i)]);
    const glm::vec3 comVel = a.comVel;
    a.push(*world, glm::vec3(0.8f, 0.0f, 0.0f), false);
    float weighted = 0.0f;
    for (int i = 0; i < kBalancerParts; ++i) {
        const float w = i <= PartRightForearm ? 1.0f : (i == PartLeftThigh || i == PartRightThigh ? 0.7f : (i == PartLeftShin || i == PartRightShin ? 0.3f : 0.0f));
        weighted += w * a.partMass[size_t(i)];
    }
    const float unit = a.mass / weighted * 0.8f;  // the change of a part of weight 1
    struct Case {
        int part;
        float share;
    };
    for (const Case c : {Case{PartChest, 1.0f}, Case{PartLeftForearm, 1.0f}, Case{PartLeftThigh, 0.7f},
                         Case{PartRightShin, 0.3f}, Case{PartLeftFoot, 0.0f}, Case{PartRightFoot, 0.0f}}) {
        const glm::vec3 dv = world->physics.linearVelocity(a.bodies[size_t(c.part)]) - before[size_t(c.part)];
        EXPECT_NEAR(dv.x, c.share * unit, 1e-3f) << c.part;
    }
    EXPECT_NEAR(a.comVel.x - comVel.x, 0.8f, 1e-5f) << "the controller sees the push at once";
    EXPECT_TRUE(a.pushLatched);
    EXPECT_FALSE(a.rescuePending);
    a.push(*world, glm::vec3(0.0f), true);
    EXPECT_TRUE(a.rescuePending);
}

TEST_F(Balancers, ABlowStaggersOnlyUpToOnePointThreeMetresASecond) {
    struct Case {
        const char* name;
        float force;
        int tissue;
        float moving;  // the body's speed along the blow before it
        float expected;
    };
    const Case cases[] = {
        {"force 1, 50 voxels, standing still: capped at 1.05", 1.0f, 50, 0.0f, 1.05f},
        {"a light blow", 0.0f, 0, 0.0f, 0.55f},
        {"already moving 1.3 m/s along it", 1.0f, 50, 1.3f, 0.0f},
        {"moving 1 m/s along it", 1.0f, 50, 1.0f, 0.3f},
    };
    for (const Case& c : cases) {
        Balancer& a = spawnFigure(glm::vec3(float(&c - cases) * 2.0f, 0.0f, 6.0f));
        a.measure(*world);
        a.comVel = glm::vec3(0.0f, 0.0f, c.moving);
        BodyHit hit;
        hit.part = PartLeftUpperArm;
        hit.direction = glm::vec3(0.0f, -0.3f, 2.0f);
        hit.force = c.force;
        hit.tissueVoxels = c.tissue;
        a.applyHit(*world, hit);
        EXPECT_NEAR(a.comVel.z - c.moving, c.expected, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(a.hitDir - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-5f) << c.name;
        EXPECT_FALSE(a.rescuePending) << c.name << ": an arm wound is no stagger";
    }
}

TEST_F(Balancers, WoundsKillByTheBrainAtOnceAndByTheHeartTwoToFiveSecondsLater) {
    Balancer& a = spawnFigure();
    BodyHit brain;
    brain.part = PartHead;
    brain.tissueVoxels = 5;
    brain.brainHit = true;
    a.applyHit(*world, brain);
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(a.state, BalancerFalling);

    // The heart: two to five seconds later, the delay drawn from the figure's own generator.
    Balancer& b = spawnFigure(glm::vec3(2.0f, 0.0f, 4.0f));
    BodyHit heart;
    heart.part = PartChest;
    heart.tissueVoxels = 8;
    heart.heartHit = true;
    b.applyHit(*world, heart);
    EXPECT_TRUE(b.heartWound);
    EXPECT_GE(b.heartTimer, 2.0f);
    EXPECT_LT(b.heartTimer, 5.0f);
    Balancer empty;
    empty.applyHit(*world, heart);  // no pelvis: nothing at all
    EXPECT_FALSE(empty.heartWound);
    EXPECT_EQ(b.hitPart, PartChest);
    EXPECT_FLOAT_EQ(b.reactionSeverity, 300.0f);
    EXPECT_GE(b.flinchDelay, 0.3f);
    EXPECT_LT(b.flinchDelay, 0.5f);
    EXPECT_FALSE(b.dead);
    // A dead figure still takes pain and bleeding from a hit, but no reaction.
    a.reactionSeverity = 0.0f;
    const float pain = a.pain;
    a.applyHit(*world, heart);
    EXPECT_GT(a.pain, pain);
    EXPECT_FALSE(a.heartWound);
}

TEST_F(Balancers, ABlastKillsWithinTwoPointTwoTimesItsPowerAndKnocksDownBeyond) {
    struct Case {
        float distance;
        bool dies, falls;
    };
    const Case cases[] = {{1.0f, true, true}, {2.1f, true, true}, {3.0f, false, true}, {7.0f, false, false}};
    std::vector<Balancer*> figures;
    for (int i = 0; i < 4; ++i) figures.push_back(&spawnFigure(glm::vec3(float(i) * 20.0f - 30.0f, 0.0f, 4.0f)));
    for (size_t i = 0; i < figures.size(); ++i) {
        Balancer& b = *figures[i];
        b.measure(*world);
        const float stun = b.stun;
        world->blastBalancers(b.com + glm::vec3(cases[i].distance, 0.0f, 0.0f), 6.0f, 1.0f);
        EXPECT_EQ(b.dead, cases[i].dies) << cases[i].distance;
        EXPECT_EQ(b.state == BalancerFalling, cases[i].falls) << cases[i].distance;
        EXPECT_EQ(b.stun > stun, cases[i].falls) << cases[i].distance;
    }
}

// ---------------------------------------------------------------------------
// Joints torn by carving
// ---------------------------------------------------------------------------
TEST_F(Balancers, CarvingAwayAKneeTearsTheShinOffAndTheTrunkJointsKill) {
    Balancer& a = spawnFigure();
    tick(1);
    const float pain = a.pain;
    const float blood = a.blood;
    carve(*a.parts[PartLeftShin], jointOffsetInPart(PartLeftShin), 4.0f);
    tick(1);
    EXPECT_FALSE(a.partJointed[PartLeftShin]);
    EXPECT_FALSE(world->physics.isConstraintValid(a.joints[PartLeftShin]));
    EXPECT_TRUE(a.partJointed[PartLeftFoot]) << "the foot still hangs on the shin";
    EXPECT_TRUE(a.parts[PartLeftShin]->loosePiece);
    EXPECT_TRUE(a.parts[PartLeftFoot]->loosePiece);
    EXPECT_FALSE(a.parts[PartLeftThigh]->loosePiece);
    EXPECT_FALSE(a.partConnected[PartLeftFoot]);
    EXPECT_NEAR(a.bleedRate[PartLeftThigh], 0.08f, 0.01f);
    EXPECT_TRUE(a.woundOpen[PartLeftThigh]);
    EXPECT_NEAR(a.pain, std::min(100.0f, pain + 40.0f), 1.0f);
    EXPECT_LT(a.blood, blood - 0.29f);
    EXPECT_EQ(a.parts[PartLeftThigh]->bleedPoints.size(), 1u);
    EXPECT_EQ(a.parts[PartLeftShin]->bleedPoints.size(), 1u);
    EXPECT_FALSE(a.dead) << "a lost shin falls, it does not kill";

    for (int joint : {PartHead, PartChest, PartAbdomen}) {
        Balancer& b = spawnFigure(glm::vec3(float(joint) * 3.0f, 0.0f, 8.0f));
        tick(1);
        b.severJoint(*world, joint);
        EXPECT_TRUE(b.dead) << joint;
    }
}

// ---------------------------------------------------------------------------
// The figure list
// ---------------------------------------------------------------------------
TEST_F(Balancers, ThePartLookupFindsFiguresButNeverAPersonsPart) {
    Balancer& a = spawnFigure();
    Person& p = civilian();
    EXPECT_EQ(world->findBalancerByPart(a.parts[PartChest])->get(), &a);
    EXPECT_EQ(world->findBalancerByPart(nullptr), nullptr);
    EXPECT_EQ(world->findBalancerByPart(p.parts[PartChest]), nullptr);
    ASSERT_TRUE(p.shove(*world, glm::vec3(0.5f, 0.0f, 0.0f)));
    ASSERT_TRUE(p.balancer);
    EXPECT_TRUE(p.parts[PartChest]->balancerPart);
    EXPECT_EQ(world->findBalancerByPart(p.parts[PartChest]), nullptr) << "even while the person borrows one";
}

TEST_F(Balancers, ABulletOnAFiguresPartWoundsThatFigureOnly) {
    Balancer& a = spawnFigure();
    Balancer& b = spawnFigure(glm::vec3(3.0f, 0.0f, 4.0f));
    BodyHit hit;
    hit.part = PartChest;
    hit.direction = glm::vec3(0.0f, 0.0f, 1.0f);
    hit.force = 0.5f;
    hit.tissueVoxels = 12;
    world->balancerTakesHit(*a.parts[PartChest], hit);
    EXPECT_GT(a.pain, 0.0f);
    EXPECT_GT(a.bleedRate[PartChest], 0.0f);
    EXPECT_EQ(a.hitPart, PartChest);
    EXPECT_FLOAT_EQ(b.pain, 0.0f) << "the other figure is untouched";
    // A person's part is never taken for a figure's.
    Person& p = civilian(glm::vec3(-3.0f, 0.0f, 4.0f));
    const float pain = p.pain;
    world->balancerTakesHit(*p.parts[PartChest], hit);
    EXPECT_FLOAT_EQ(p.pain, pain);
}

TEST_F(Balancers, DestroyedPartsAreDetachedAndAnEmptyFigureLeavesTheList) {
    Balancer& a = spawnFigure();
    spawnFigure(glm::vec3(3.0f, 0.0f, 4.0f));
    world->destroyObject(*a.parts[PartLeftThigh]);
    world->purgeRemovedObjects();
    EXPECT_EQ(a.parts[PartLeftThigh], nullptr);
    EXPECT_EQ(a.bodies[PartLeftThigh], kInvalidBodyId);
    EXPECT_FALSE(a.partJointed[PartLeftShin]);
    EXPECT_TRUE(a.parts[PartLeftShin]->loosePiece);
    EXPECT_TRUE(a.parts[PartLeftFoot]->loosePiece);
    tick(2);  // a figure with parts left stays
    ASSERT_EQ(world->balancers.list.size(), 2u);

    for (VoxelObject* part : a.parts)
        if (part != nullptr) world->destroyObject(*part);
    world->purgeRemovedObjects();
    tick(1);
    EXPECT_EQ(world->balancers.list.size(), 1u);

    // A level reset takes the figures and their parts with it.
    world->resetLevel();
    EXPECT_TRUE(world->balancers.list.empty());
    EXPECT_TRUE(std::none_of(world->objects.begin(), world->objects.end(),
                             [](const VoxelObjectPtr& o) { return o && o->balancerPart; }));
}

// ---------------------------------------------------------------------------
// A person's loan
// ---------------------------------------------------------------------------
TEST_F(Balancers, AShovedPersonBorrowsUprightAndAFallingOneOnlyFalls) {
    Person& shoved = civilian();
    ASSERT_TRUE(shoved.shove(*world, glm::vec3(0.6f, 0.0f, 0.0f)));
    ASSERT_TRUE(shoved.balancer);
    EXPECT_TRUE(shoved.balancer->borrowed);
    EXPECT_EQ(shoved.balancer->state, BalancerBalanced);
    EXPECT_TRUE(shoved.balancer->pushLatched);
    EXPECT_GE(shoved.balancer->debugId, 1000);
    EXPECT_EQ(shoved.posture, PostureDown);
    for (int i = 0; i < kPersonParts; ++i) {
        EXPECT_FALSE(shoved.partKinematic[size_t(i)]) << i;
        if (i > PartPelvis) { EXPECT_EQ(world->physics.jointSolverIterations(shoved.joints[size_t(i)]), 16) << i; }
    }

    struct Case {
        const char* name;
        int hitFall;
        bool standing;
    };
    const Case cases[] = {{"knocked over by an unstoppable hit", 1, true}, {"an ordinary fall", 2, false}};
    for (const Case& c : cases) {
        Person& p = civilian(glm::vec3(-3.0f - 2.0f * float(&c - cases), 0.0f, 4.0f));
        p.hitFall = c.hitFall;
        p.fall(*world);
        ASSERT_TRUE(p.balancer) << c.name;
        EXPECT_EQ(p.balancer->isStanding(), c.standing) << c.name;
    }
    Person& blocked = civilian(glm::vec3(-9.0f, 0.0f, 4.0f));
    blocked.balancerBlocked = true;
    tick(1);
    blocked.fall(*world);
    ASSERT_TRUE(blocked.balancer) << "blocking is asked by the drive, not by the fall";
    tick(1);
    EXPECT_FALSE(blocked.balancer);
}

TEST_F(Balancers, TheLoanEndsInTheTickThePersonCanNoLongerRunIt) {
    struct Case {
        const char* name;
        void (*spoil)(World&, Person&);
    };
    const Case cases[] = {
        {"dies", [](World& w, Person& p) { p.die(w); }},
        {"faints", [](World&, Person& p) { p.unconscious = true; }},
        {"freezes", [](World&, Person& p) { p.frozen = true; }},
        {"loses the pelvis", [](World& w, Person& p) { w.destroyObject(*p.parts[PartPelvis]); }},
        {"is blocked", [](World&, Person& p) { p.balancerBlocked = true; }},
    };
    for (const Case& c : cases) {
        Person& p = civilian(glm::vec3(float(&c - cases) * 3.0f - 6.0f, 0.0f, 6.0f));
        ASSERT_TRUE(p.shove(*world, glm::vec3(0.3f, 0.0f, 0.0f))) << c.name;
        tick(1);
        ASSERT_TRUE(p.balancer) << c.name;
        c.spoil(*world, p);
        const std::array<ConstraintId, kPersonParts> joints = p.joints;
        p.update(*world, kFrame);
        EXPECT_FALSE(p.balancer) << c.name;
        // Handed back: no solver override and the motors off.
        for (int i = PartAbdomen; i < kPersonParts; ++i) {
            if (!world->physics.isConstraintValid(joints[size_t(i)])) continue;
            EXPECT_EQ(world->physics.jointSolverIterations(joints[size_t(i)]), 0) << c.name << " " << i;
        }
        for (VoxelObject* part : p.parts)
            if (part != nullptr) { EXPECT_FALSE(part->balancerPart) << c.name; }
        world->purgeRemovedObjects();
    }
}

TEST_F(Balancers, AReturnedBodyHasItsMotorsOffAndMaySleep) {
    Person& p = civilian();
    ASSERT_TRUE(p.shove(*world, glm::vec3(0.3f, 0.0f, 0.0f)));
    tick(3);
    ASSERT_TRUE(p.balancer);
    for (int i = PartAbdomen; i < kPersonParts; ++i) EXPECT_TRUE(world->physics.jointMotorOn(p.joints[size_t(i)])) << i;
    p.releaseBalancer(*world);
    for (int i = PartAbdomen; i < kPersonParts; ++i) {
        EXPECT_FALSE(world->physics.jointMotorOn(p.joints[size_t(i)])) << i;
        EXPECT_EQ(world->physics.jointSolverIterations(p.joints[size_t(i)]), 0) << i;
    }
    for (VoxelObject* part : p.parts) EXPECT_TRUE(world->physics.sleepAllowed(part->body));
}

TEST_F(Balancers, APartLostMidLoanIsForgottenAndTheBalancerNeverKills) {
    Person& p = civilian();
    ASSERT_TRUE(p.shove(*world, glm::vec3(0.3f, 0.0f, 0.0f)));
    tick(2);
    ASSERT_TRUE(p.balancer);
    p.dismember(*world, PartLeftForearm);
    world->destroyObject(*p.parts[PartLeftForearm]);
    world->purgeRemovedObjects();
    if (p.balancer) { EXPECT_EQ(p.balancer->parts[PartLeftForearm], nullptr); }
    // The person bleeds out of its own accord: the balancer only mirrors it.
    p.bloodFraction = 0.1f;
    p.blood = 0.5f;
    for (int i = 0; i < 30 && p.balancer; ++i) {
        tick(1);
        if (p.balancer) { EXPECT_FALSE(p.balancer->dead); }
    }
}

TEST_F(Balancers, ASettledLoanHandsOverToGettingUpOnlyWhenThePersonCanStand) {
    struct Case {
        const char* name;
        bool legs;
        int posture;
    };
    const Case cases[] = {{"able to stand", true, PostureGettingUp}, {"a broken shin", false, PostureDown}};
    for (const Case& c : cases) {
        Person& p = civilian(glm::vec3(float(&c - cases) * 4.0f - 2.0f, 0.0f, 6.0f));
        ASSERT_TRUE(p.shove(*world, glm::vec3(0.1f, 0.0f, 0.0f)));
        if (!c.legs) p.boneBroken[PartLeftShin] = true;
        // Standing calm for more than 0.6 s is what settled means.
        p.balancer->state = BalancerBalanced;
        p.balancer->stateTime = 0.7f;
        ASSERT_TRUE(p.balancer->isSettled());
        p.update(*world, 0.0f);
        EXPECT_FALSE(p.balancer) << c.name;
        EXPECT_EQ(p.savedFalls, 1) << c.name;
        EXPECT_EQ(p.posture, c.posture) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Standing, stumbling and falling
// ---------------------------------------------------------------------------
// The figure's first duty. It failed here while the support's reaction went
// into each foot at the sole: its sideways part rocked the foot, and a rocking
// foot creeps along the ground under a steady push however hard it is pressed
// (the feet slid apart at up to 0.4 m/s); and while the standing knee bent in
// too slowly to bring the support in before the body tipped on straight legs.
// What is left is a slow spread of the feet (about 2 cm/s), within the bounds.
TEST_F(Balancers, AFigureLeftAloneStandsTenSecondsWithoutAStep) {
    Balancer& b = spawnFigure();
    const float startHeight = b.standHeight;
    bool balancedOnTime = false;
    for (int frame = 0; frame < 600; ++frame) {
        tick(1);
        const float t = b.stats()->t;
        if (t >= 0.34f && t <= 0.45f && b.state == BalancerBalanced) balancedOnTime = true;
    }
    EXPECT_TRUE(balancedOnTime);
    EXPECT_EQ(b.state, BalancerBalanced);
    EXPECT_EQ(b.stats()->totalSteps, 0);
    EXPECT_EQ(b.stats()->stumbles, 0);
    EXPECT_GT(b.comHeight, startHeight - 0.15f);
    EXPECT_LT(b.stats()->drift, 0.15f);  // measured 0.10 m
}

// A push on a standing figure: a plain shove is caught in a few steps and the
// figure stands again; a wounded stagger keeps stepping until its legs give way
// after the 5 to 7 steps its own generator drew. It failed while the support's
// reaction pressed the stance foot: the foot sank into the floor and slid out
// sideways while the other leg swung ("se hundio" after two steps of the shove,
// the stagger down after one).
TEST_F(Balancers, APushIsCaughtInStepsAndAWoundedStaggerGivesWay) {
    struct Case {
        const char* name;
        bool rescue;
    };
    const Case cases[] = {{"a shove of 0.8 m/s", false}, {"a wounded stagger", true}};
    for (const Case& c : cases) {
        Balancer& b = spawnFigure(glm::vec3(float(&c - cases) * 6.0f - 3.0f, 0.0f, 4.0f));
        tick(60);
        ASSERT_EQ(b.state, BalancerBalanced) << c.name;
        hearDebugLines(b);
        testing::internal::CaptureStdout();
        b.push(*world, glm::vec3(0.0f, 0.0f, 0.8f), c.rescue);
        int frames = 0;
        for (; frames < 360 && b.isStanding(); ++frames) tick(1);
        if (!c.rescue) {
            tick(30);
            frames += 30;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        quiet(b);
        const BalancerStats& s = *b.stats();
        EXPECT_EQ(s.stumbles, 1) << c.name;
        if (!c.rescue) {
            EXPECT_TRUE(b.isStanding()) << c.name;
            EXPECT_TRUE(s.regainedBalance) << c.name;
            EXPECT_GE(s.steps, 1) << c.name;
            EXPECT_LE(s.steps, 6) << c.name;
            EXPECT_NE(log.find("SE RECUPERO en " + std::to_string(s.steps) + " pasos\n"), std::string::npos) << log;
            EXPECT_EQ(fallReason(log), "") << c.name;
        } else {
            EXPECT_FALSE(b.isStanding()) << c.name;
            EXPECT_EQ(s.stepsAtFall, b.maxRescueSteps) << c.name;
            EXPECT_GE(b.maxRescueSteps, 5);
            EXPECT_LE(b.maxRescueSteps, 7);
            EXPECT_EQ(fallReason(log), "se le aflojan las piernas") << c.name;
        }
        // The log tells the stumble (a wounded one "no llega"), each step, and
        // every 0.1 s of the figure's clock the two feet and the summary, in that order.
        EXPECT_EQ(occurrences(log, " TRASTABILLA S0="), 1) << c.name;
        EXPECT_EQ(occurrences(log, "(no llega)"), c.rescue ? 1 : 0) << c.name;
        EXPECT_EQ(occurrences(log, " paso "), c.rescue ? s.stepsAtFall : s.steps) << c.name;
        const int summaries = occurrences(log, " est=");
        EXPECT_EQ(linesStarting(log, "bal:    pie 0 "), summaries) << c.name;
        EXPECT_EQ(linesStarting(log, "bal:    pie 1 "), summaries) << c.name;
        EXPECT_GE(summaries, frames / 7) << c.name;
        EXPECT_LE(summaries, frames / 6 + 1) << c.name;
        EXPECT_LT(log.find("bal:    pie 0 "), log.find("bal:    pie 1 ")) << c.name;
        EXPECT_LT(log.find("bal:    pie 1 "), log.find(" est=")) << c.name;
    }
}

// Where a stumble's step ends it: the twelfth step always, a wounded stagger at
// the count its generator drew or when the body runs more than 0.46 m past the
// new foot after the fourth step (0.62 m at once), a plain stumble when it runs
// more than 0.62 m past. The capture point lies `beyond` ahead of the foot that
// just came down, along the stumble.
TEST_F(Balancers, AStepEndsTheStumbleAtTheStepLimitsAndWhenTheFootFallsShort) {
    struct Case {
        const char* name;
        bool rescue;
        int stepsBefore;  // steps already taken in this stumble
        float beyond;
        const char* fall;  // the reason, "" when it steps on
    };
    const Case cases[] = {
        {"the twelfth step of a shove", false, 11, 0.0f, "demasiados pasos"},
        {"the eleventh step of a shove", false, 10, 0.0f, ""},
        {"a shove caught within 0.62 m", false, 3, 0.60f, ""},
        {"a shove 0.64 m past the foot", false, 3, 0.64f, "no llego con el pie"},
        {"a stagger at its drawn count", true, 5, 0.0f, "se le aflojan las piernas"},
        {"a stagger one short of its count", true, 4, 0.0f, ""},
        {"a stagger 0.5 m past on its third step", true, 2, 0.50f, ""},
        {"a stagger 0.5 m past on its fifth step", true, 4, 0.50f, "no llego con el pie"},
        {"a stagger 0.64 m past on its second step", true, 1, 0.64f, "no llego con el pie"},
    };
    for (const Case& c : cases) {
        const bool falls = c.fall[0] != '\0';
        Balancer b;
        hearDebugLines(b);
        b.state = BalancerStepping;
        b.rescueMode = c.rescue;
        b.maxRescueSteps = 6;
        b.counters.steps = c.stepsBefore;
        b.stepping = 1;
        b.swingFoot = 1;
        b.stepDir = glm::vec3(0.0f, 0.0f, 1.0f);
        b.feet[1].groundPos = glm::vec3(0.2f, 0.0f, 1.0f);
        b.capturePoint = b.feet[1].groundPos + c.beyond * b.stepDir;
        b.stepLength = 0.2f;
        b.settled = true;  // keeps the plan as it is
        testing::internal::CaptureStdout();
        b.endStep(*world);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(b.counters.steps, c.stepsBefore + 1) << c.name;
        EXPECT_EQ(b.swingFoot, 0) << c.name << ": the feet take turns";
        EXPECT_EQ(b.stepping, 0) << c.name;
        EXPECT_EQ(b.state, falls ? BalancerFalling : BalancerStepping) << c.name;
        EXPECT_EQ(fallReason(log), c.fall) << c.name;
        if (falls) { EXPECT_EQ(b.counters.stepsAtFall, c.stepsBefore + 1) << c.name; }
    }
}

// Why a standing figure falls, the first reason that holds: dead, leaning over
// 0.6 rad for more than 0.05 s, sunk 0.3 m for more than 0.08 s, 0.3 s without a
// foot on the ground, the chest turned over, too hurt or weak (or a leg gone,
// or, lent, a person whose legs no longer carry), or stunned; a fall starts its
// timers in the same step.
TEST_F(Balancers, AStandingFigureFallsForTheFirstReasonThatHolds) {
    struct Case {
        const char* name;
        std::function<void(Balancer&)> set;
        int fallsAtStep;  // of 0.03 s; 0: it stays up for the 12 steps tried
        const char* reason;
    };
    const Case cases[] = {
        {"sound and still", [](Balancer&) {}, 0, ""},
        {"dead", [](Balancer& b) { b.dead = true; }, 1, "muerto"},
        {"dead and in pain: death comes first", [](Balancer& b) { b.dead = true; b.pain = 95.0f; }, 1, "muerto"},
        {"leaning 0.7 rad", [](Balancer& b) { b.lean = 0.7f; }, 2, "inclinado"},
        {"leaning 0.55 rad", [](Balancer& b) { b.lean = 0.55f; }, 0, ""},
        {"sunk 0.35 m", [](Balancer& b) { b.comHeight = b.standHeight - 0.35f; }, 3, "se hundio"},
        {"sunk 0.25 m", [](Balancer& b) { b.comHeight = b.standHeight - 0.25f; }, 0, ""},
        {"0.3 s in the air", [](Balancer& b) { b.airTime = 0.31f; }, 1, "sin apoyo"},
        {"the chest turned on its side",
         [](Balancer& b) { b.partRot[PartChest] = glm::angleAxis(1.2f, glm::vec3(0.0f, 0.0f, 1.0f)); }, 1, "volcado"},
        {"in pain 85", [](Balancer& b) { b.pain = 85.0f; }, 1, "no da mas"},
        {"half its blood gone", [](Balancer& b) { b.bloodFraction = 0.5f; }, 1, "no da mas"},
        {"a spine hit", [](Balancer& b) { b.spineHit = true; }, 1, "no da mas"},
        {"too weak", [](Balancer& b) { b.strength = 0.3f; }, 1, "no da mas"},
        {"a foot gone", [](Balancer& b) { b.partConnected[PartRightFoot] = false; }, 1, "no da mas"},
        {"lent, on legs that no longer carry",
         [](Balancer& b) { b.borrowed = true; b.input.legsUsable = false; }, 1, "no da mas"},
        {"stunned 2.4", [](Balancer& b) { b.stun = 2.4f; }, 1, "aturdido"},
        {"stunned 2.3", [](Balancer& b) { b.stun = 2.3f; }, 0, ""},
    };
    for (const Case& c : cases) {
        Balancer b;
        b.state = BalancerBalanced;
        b.partConnected.fill(true);
        b.comHeight = b.standHeight;
        hearDebugLines(b);
        c.set(b);
        testing::internal::CaptureStdout();
        int fellAt = 0;
        for (int step = 1; step <= 12 && fellAt == 0; ++step) {
            b.updateState(*world, 0.03f);
            if (!b.isStanding()) fellAt = step;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fellAt, c.fallsAtStep) << c.name;
        EXPECT_EQ(fallReason(log), c.reason) << c.name;
        if (fellAt > 0) {
            EXPECT_EQ(b.state, BalancerFalling) << c.name;
            EXPECT_FLOAT_EQ(b.fallTimer, 0.03f) << c.name << ": the fall's timer ran in that step";
        }
    }
}

// Falling, a figure reaches for the ground and lands on its hands before its
// chest, head or pelvis touches: forwards the arms reach past the shoulders'
// landing point and hold the trunk off the ground while they yield (measured:
// hands 0.6 s after the fall began, chest and head 1.1 s; with the arms left
// hanging the head came down 0.1 s after the hands); to either side the near
// arm takes the fall (hands 0.4 to 0.6 s, pelvis 0.7 s).
TEST_F(Balancers, AFallingFigureLandsOnItsHandsFirst) {
    struct Case {
        const char* name;
        glm::vec3 direction;  // of the fall, the figure facing +z
        float trunkHeldFor;   // at least this long between the hands and the chest or head
    };
    const Case cases[] = {
        {"forwards", glm::vec3(0.0f, 0.0f, 1.0f), 0.3f},
        {"to its left", glm::vec3(1.0f, 0.0f, 0.0f), 0.0f},
        {"to its right", glm::vec3(-1.0f, 0.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        Balancer& b = spawnFigure(glm::vec3(float(&c - cases) * 5.0f - 5.0f, 0.0f, 4.0f));
        tick(60);
        ASSERT_EQ(b.state, BalancerBalanced) << c.name;
        b.applyPush(*world, 1.2f * c.direction);
        b.fall(*world, "prueba");
        for (int frame = 0; frame < 240 && !b.isDown(); ++frame) tick(1);
        const BalancerStats& s = *b.stats();
        EXPECT_TRUE(b.isDown()) << c.name;
        ASSERT_GE(s.handsDownAt, 0.0f) << c.name << ": a hand reached the ground";
        EXPECT_LT(s.handsDownAt, 1.0f) << c.name;
        for (const float trunk : {s.chestDownAt, s.headDownAt})
            if (trunk >= 0.0f) { EXPECT_GE(trunk - s.handsDownAt, c.trunkHeldFor) << c.name; }
        if (s.pelvisDownAt >= 0.0f) { EXPECT_LE(s.handsDownAt, s.pelvisDownAt) << c.name; }
    }
}

// A light blow from any side is caught in a few steps. Sideways it once was not:
// the capture point sat between the feet, but the step after a step was started
// before the calm was looked at, and the inner foot, which cannot cross over,
// always left the capture point "beyond" it and made the next step longer, so a
// slow shove to the side ended in twelve steps and a fall.
TEST_F(Balancers, ASlowPushFromAnySideIsCaughtInAFewSteps) {
    const float sides[] = {-1.57f, 0.0f, 1.57f, 3.14f};  // right, front, left, back
    std::vector<Balancer*> figures;
    for (size_t i = 0; i < std::size(sides); ++i) figures.push_back(&spawnFigure(glm::vec3(3.0f * float(i) - 4.5f, 0.0f, 4.0f)));
    tick(60);
    for (size_t i = 0; i < figures.size(); ++i)
        figures[i]->push(*world, 0.3f * glm::vec3(std::sin(sides[i]), 0.0f, std::cos(sides[i])), false);
    tick(300);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Balancer& b = *figures[i];
        EXPECT_EQ(b.state, BalancerBalanced) << "side " << sides[i];
        EXPECT_TRUE(b.counters.regainedBalance) << "side " << sides[i];
        EXPECT_GE(b.counters.totalSteps, 1) << "side " << sides[i];
        EXPECT_LE(b.counters.totalSteps, 5) << "side " << sides[i];
    }
}

// A person on a borrowed balancer does what a figure does: shoved from any
// side, or hit lightly in the belly, it steps, stands calm and, standing for
// 0.6 s, hands its body back and gets up; all within 3 s (measured 1.5 to
// 2.7 s and 2 to 5 steps: a parked car elsewhere on the map is enough to move
// the slowest case by a few frames). Before the calm was looked at first, a slow shove
// from the side or half-front kept it stepping until it fell.
TEST_F(Balancers, AShovedOrLightlyHitPersonStandsAgainAndGetsUp) {
    struct Case {
        const char* name;
        float side;   // direction of the blow from the person's facing, toward its left
        float speed;  // of a shove; 0: the light hit
    };
    const Case cases[] = {
        {"slow shove from the front", 0.0f, 0.3f},   {"slow shove to the right", -1.57f, 0.3f},
        {"slow shove half right", -0.83f, 0.3f},     {"slow shove to the left", 1.57f, 0.3f},
        {"slow shove from behind", 3.14f, 0.3f},     {"hard shove half left", 0.83f, 0.8f},
        {"hard shove from behind", 3.14f, 0.8f},     {"light hit in the belly", 3.14f, 0.0f},
    };
    constexpr size_t n = std::size(cases);
    std::array<Person*, n> people{};
    for (size_t i = 0; i < n; ++i) people[i] = &civilian(glm::vec3(3.0f * float(i % 4) - 4.5f, 0.0f, 4.0f + 4.0f * float(i / 4)));
    tick(30);
    for (size_t i = 0; i < n; ++i) {
        Person& p = *people[i];
        const float a = p.yaw + cases[i].side;
        const glm::vec3 d(std::sin(a), 0.0f, std::cos(a));
        if (cases[i].speed > 0.0f) {
            ASSERT_TRUE(p.shove(*world, cases[i].speed * d)) << cases[i].name;
        } else {
            BodyHit hit;
            hit.part = PartAbdomen;
            hit.direction = d;
            hit.force = 0.3f;
            hit.tissueVoxels = 6;
            hit.localPoint = glm::vec3(0.1f, 0.0f, 0.07f);
            p.applyHit(*world, hit);
        }
        ASSERT_TRUE(p.balancer) << cases[i].name;
    }
    std::array<int, n> fell{};
    std::array<int, n> steps{};
    std::array<int, n> postureAtReturn{};
    postureAtReturn.fill(-1);
    for (int k = 0; k < 180; ++k) {
        tick(1);
        for (size_t i = 0; i < n; ++i) {
            const Person& p = *people[i];
            if (p.balancer) {
                fell[i] |= p.balancer->state >= BalancerFalling ? 1 : 0;
                steps[i] = p.balancer->counters.totalSteps;
            } else if (postureAtReturn[i] < 0) {
                postureAtReturn[i] = p.posture;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Person& p = *people[i];
        EXPECT_EQ(fell[i], 0) << cases[i].name;
        EXPECT_FALSE(p.balancer) << cases[i].name << ": still on the balancer after 3 s";
        EXPECT_EQ(p.savedFalls, 1) << cases[i].name;
        EXPECT_EQ(postureAtReturn[i], PostureGettingUp) << cases[i].name;
        EXPECT_TRUE(p.isStanding() && p.isAlive()) << cases[i].name;
        EXPECT_LE(steps[i], 6) << cases[i].name;
    }
}
