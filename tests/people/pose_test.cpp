// The pose of an upright person: the limb rotation tool, the joint chain that
// every state keeps (each part's pivot on its parent's, unit rotations), and
// the legs' reach and stance, and where the arm cases put the hands.
#include <cmath>
#include <functional>

#include "people_test_support.h"
#include "player/LimbTools.h"

namespace {

using Pose = std::pair<std::array<glm::vec3, kPersonParts>, std::array<glm::quat, kPersonParts>>;

Pose solve(World& world, Person& p) {
    Pose pose;
    p.solvePose(world, pose.first, pose.second);
    return pose;
}

// Where a part's joint pivot is, from the part's side and from its parent's.
glm::vec3 pivotFromPart(const Pose& pose, int part) {
    return pose.first[size_t(part)] + pose.second[size_t(part)] * jointOffsetInPart(part);
}
glm::vec3 pivotFromParent(const Pose& pose, int part) {
    const int parent = skeletonPart(part).parent;
    return pose.first[size_t(parent)] + pose.second[size_t(parent)] * jointOffsetFromParent(part);
}

// The direction a limb part hangs along (its local -Y).
glm::vec3 boneDirection(const Pose& pose, int part) { return pose.second[size_t(part)] * glm::vec3(0.0f, -1.0f, 0.0f); }

}  // namespace

TEST(LookRotation, HangsTheLimbAlongTheDirectionTurnedToTheHint) {
    struct Case {
        const char* name;
        glm::vec3 direction;
        glm::vec3 hint;
    };
    const Case cases[] = {
        {"straight down, facing +z", {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"forward and down", {0.0f, -1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
        {"sideways with a slanted hint", {3.0f, 0.5f, -1.0f}, {0.2f, 1.0f, 0.3f}},
        {"hint along the direction", {0.0f, -1.0f, 0.0f}, {0.0f, -2.0f, 0.0f}},
        {"along the world x axis, hint along it too", {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const glm::quat q = lookRotation(c.direction, c.hint);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << c.name;
        const glm::vec3 down = q * glm::vec3(0.0f, -1.0f, 0.0f);
        EXPECT_NEAR(glm::dot(down, glm::normalize(c.direction)), 1.0f, 1e-4f) << c.name;
        // Local +Z is the hint made perpendicular to the limb, whenever that exists.
        const glm::vec3 b = -glm::normalize(c.direction);
        const glm::vec3 h = c.hint - glm::dot(c.hint, b) * b;
        if (glm::length(h) > 1e-3f) { EXPECT_NEAR(glm::dot(q * glm::vec3(0.0f, 0.0f, 1.0f), glm::normalize(h)), 1.0f, 1e-4f) << c.name; }
    }
    // At rest (down, facing +z) it is no turn at all; a zero direction hangs straight down.
    const glm::quat rest = lookRotation(glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(std::fabs(rest.w), 1.0f, 1e-5f);
    const glm::quat zero = lookRotation(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(glm::length(zero), 1.0f, 1e-5f);
    EXPECT_NEAR((zero * glm::vec3(0.0f, -1.0f, 0.0f)).y, -1.0f, 1e-5f);
}

class PoseWorld : public PeopleWorld {};

TEST_F(PoseWorld, EveryStateKeepsTheJointChainAndUnitRotations) {
    struct State {
        const char* name;
        int zombieKind;  // -1 a civilian, -2 an armed soldier
        std::function<void(Person&)> set;
    };
    const State states[] = {
        {"standing still", -1, [](Person&) {}},
        {"walking at 2 m/s", -1, [](Person& p) { p.speed = 2.0f; p.stepPhase = 0.3f; }},
        {"walking, the other leg swinging", -1, [](Person& p) { p.speed = 2.0f; p.stepPhase = 0.8f; }},
        {"crouched", -1, [](Person& p) { p.crouch = 1.0f; }},
        {"stooping", -1, [](Person& p) { p.stoop = 1.0f; }},
        {"limping", -1, [](Person& p) { p.speed = 1.0f; p.limp = {0.8f, 0.0f}; p.stepPhase = 0.2f; }},
        {"cuffed, walking", -1, [](Person& p) { p.cuffed = true; p.speed = 1.0f; }},
        {"surrendered", -1, [](Person& p) { p.surrendered = true; p.age = 0.7f; }},
        {"hands to the face", -1, [](Person& p) { p.faceHitTime = 1.0f; }},
        {"hands to the neck", -1, [](Person& p) { p.neckClutchTime = 1.0f; }},
        {"pressing a chest wound", -1, [](Person& p) {
             p.coveredWoundPart = PartChest;
             p.coverWoundTime = 1.0f;
             p.coveredWoundPoint = glm::vec3(0.08f, 0.05f, 0.1f);
         }},
        {"dazed, a hand to the head", -1, [](Person& p) { p.headDazeTime = 1.0f; p.headDazeSide = 1; }},
        {"flinching and shell-shocked", -1, [](Person& p) {
             p.flinchAxis = glm::vec3(1.0f, 0.0f, 0.3f);
             p.flinch = 0.8f;
             p.headFlinch = 0.5f;
             p.shellShock = 1.0f;
         }},
        {"plain zombie", ZombiePlain, [](Person& p) { p.speed = 1.5f; }},
        {"runner", ZombieRunner, [](Person& p) { p.speed = 4.3f; }},
        {"bloater", ZombieBloater, [](Person& p) { p.speed = 0.9f; }},
        {"screamer", ZombiePale, [](Person&) {}},
        {"spitter", ZombieToxic, [](Person&) {}},
        {"rifle in both hands", -2, [](Person& p) { p.weaponHand = -1; p.forward = glm::vec3(0.3f, -0.1f, 1.0f); }},
        {"rifle in one hand", -2, [](Person& p) { p.weaponHand = 1; p.speed = 1.0f; }},
    };
    float x = -8.0f;
    for (const State& s : states) {
        const glm::vec3 at(x, 0.0f, 6.0f);
        x += 0.8f;
        Person& p = s.zombieKind >= 0 ? spawnAt(at, -1, true, s.zombieKind) : spawnAt(at, -1, false, 0, s.zombieKind == -2);
        p.yaw = 0.7f;
        s.set(p);
        if (s.zombieKind == -2) { ASSERT_NE(p.weaponBody, nullptr) << s.name; }
        const Pose pose = solve(*world, p);
        for (int i = 0; i < kPersonParts; ++i) {
            EXPECT_NEAR(glm::length(pose.second[size_t(i)]), 1.0f, 1e-4f) << s.name << " part " << i;
            if (i == PartPelvis) continue;
            EXPECT_LT(glm::length(pivotFromPart(pose, i) - pivotFromParent(pose, i)), 1e-4f) << s.name << " part " << i;
        }
        if (s.zombieKind == -2) {
            EXPECT_NEAR(glm::length(p.weaponRotation), 1.0f, 1e-4f) << s.name;
            // The weapon's -z runs along the aim.
            EXPECT_GT(glm::dot(p.weaponRotation * glm::vec3(0.0f, 0.0f, -1.0f), glm::normalize(p.forward)), 0.999f) << s.name;
        }
    }
}

TEST_F(PoseWorld, StandingStillTheFeetStandOutUnderTheHips) {
    Person& p = spawnAt(glm::vec3(1.0f, 0.0f, 6.0f));
    p.yaw = 0.0f;
    const Pose pose = solve(*world, p);
    for (int side = 0; side < 2; ++side) {
        const int thigh = side == 0 ? PartLeftThigh : PartRightThigh;
        const float sign = side == 0 ? 1.0f : -1.0f;
        // The ankle (the foot's pivot) is on its target: 0.112 m out and up, under the hip.
        const glm::vec3 ankle = pivotFromParent(pose, thigh + 2);
        const glm::vec3 hip = pivotFromParent(pose, thigh);
        EXPECT_NEAR(ankle.x - p.position.x, 0.112f * sign, 1e-4f) << side;
        EXPECT_NEAR(ankle.y - p.position.y, 0.112f, 1e-4f) << side;
        EXPECT_NEAR(ankle.z, p.position.z, 1e-4f) << side;
        EXPECT_NEAR(hip.x - p.position.x, 0.112f * sign, 1e-4f) << side;
    }
}

TEST_F(PoseWorld, AFootTargetOutOfReachStraightensTheLeg) {
    // The longest stride, the left foot at the front of its stance: 0.86 m from the hip.
    Person& p = spawnAt(glm::vec3(1.0f, 0.0f, 6.0f));
    p.yaw = 0.0f;
    p.speed = 3.0f;
    p.stepPhase = 0.0f;
    const Pose pose = solve(*world, p);
    const glm::vec3 hip = pivotFromParent(pose, PartLeftThigh);
    const glm::vec3 target = p.position + glm::vec3(0.112f, 0.112f, 0.6f);
    ASSERT_GT(glm::length(target - hip), 0.671f);
    // Straight to the reach: 0.671 m of 0.672 m of bone leaves the knee bent by 6 degrees at most.
    EXPECT_GT(glm::dot(boneDirection(pose, PartLeftThigh), boneDirection(pose, PartLeftShin)), 0.994f);
    const glm::vec3 ankle = pivotFromParent(pose, PartLeftFoot);
    EXPECT_NEAR(glm::length(ankle - hip), 0.671f, 2e-3f);  // short of the target, along the line to it
    EXPECT_GT(glm::dot(glm::normalize(ankle - hip), glm::normalize(target - hip)), 0.9999f);
}

TEST_F(PoseWorld, AFootWithinReachBendsTheKneeForward) {
    Person& p = spawnAt(glm::vec3(1.0f, 0.0f, 6.0f));
    p.yaw = 0.0f;
    p.crouch = 1.0f;
    const Pose pose = solve(*world, p);
    const glm::vec3 knee = pivotFromParent(pose, PartLeftShin);
    const glm::vec3 hip = pivotFromParent(pose, PartLeftThigh);
    const glm::vec3 ankle = pivotFromParent(pose, PartLeftFoot);
    EXPECT_LT(glm::dot(boneDirection(pose, PartLeftThigh), boneDirection(pose, PartLeftShin)), 0.9f);
    EXPECT_GT(knee.z, 0.5f * (hip.z + ankle.z) + 0.05f);  // the knee points forward (+z)
    EXPECT_NEAR(glm::length(ankle - (p.position + glm::vec3(0.112f, 0.112f, 0.0f))), 0.0f, 2e-3f);
}

TEST_F(PoseWorld, AZombieWalksWithBothArmsRaised) {
    Person& p = spawnAt(glm::vec3(1.0f, 0.0f, 6.0f), -1, true, ZombiePlain);
    p.yaw = 0.0f;
    p.speed = 1.5f;
    const Pose pose = solve(*world, p);
    const glm::vec3 chestUp = pose.second[PartChest] * glm::vec3(0.0f, 1.0f, 0.0f);
    for (int arm : {PartLeftUpperArm, PartRightUpperArm}) {
        const float angle = std::acos(glm::clamp(glm::dot(boneDirection(pose, arm), -chestUp), -1.0f, 1.0f));
        EXPECT_NEAR(angle, 1.35f, 0.12f) << arm;
    }
}

// Where each arm case puts the hands: on the weapon's grip and support, at the
// face or the neck, one at the side of the head, behind the back; and an arm
// that stops working lets go, leaving the weapon where it was.
TEST_F(PoseWorld, EachArmCasePutsTheHandsWhereItSays) {
    // The hand: the forearm's end, 0.336 m down the bone from the elbow.
    const auto hand = [](const Pose& pose, int upper) {
        return pivotFromParent(pose, upper + 1) + pose.second[size_t(upper + 1)] * glm::vec3(0.0f, -0.336f, 0.0f);
    };
    struct Case {
        const char* name;
        bool armed;
        std::function<void(Person&)> set;
        // The hand targets, from the solved pose (a hand without one swings free).
        std::function<glm::vec3(const Person&, const Pose&, int side)> target;
        std::array<bool, 2> reaches;
    };
    const glm::vec3 u(0.0f, 1.0f, 0.0f);
    const auto cf = [](const Pose& pose) { return pose.second[PartChest] * glm::vec3(0.0f, 0.0f, 1.0f); };
    const auto cs = [](const Pose& pose) { return pose.second[PartChest] * glm::vec3(1.0f, 0.0f, 0.0f); };
    const auto sign = [](int side) { return side == 0 ? 1.0f : -1.0f; };
    const Case cases[] = {
        {"a rifle in both hands", true, [](Person& p) { p.weaponHand = -1; },
         [](const Person& p, const Pose&, int side) {
             return p.weaponPosition + p.weaponRotation * (side == 1 ? p.weaponGrip : p.weaponSupport);
         },
         {true, true}},
        {"hands to the face", false, [](Person& p) { p.faceHitTime = 1.0f; },
         [&](const Person&, const Pose& pose, int side) {
             return pose.first[PartHead] + u * 0.02f + cf(pose) * 0.13f + cs(pose) * (0.05f * sign(side));
         },
         {true, true}},
        {"hands to the neck", false, [](Person& p) { p.neckClutchTime = 1.0f; },
         [&](const Person&, const Pose& pose, int side) {
             return pose.first[PartHead] + cf(pose) * 0.1f - u * 0.13f + cs(pose) * (0.05f * sign(side));
         },
         {true, true}},
        {"a blow on the right of the head", false, [](Person& p) { p.headDazeTime = 1.0f; p.headDazeSide = 1; },
         [&](const Person&, const Pose& pose, int) { return pose.first[PartHead] - cs(pose) * 0.13f; },
         {false, true}},
    };
    float x = -4.0f;
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(x, 0.0f, 6.0f), -1, false, 0, c.armed);
        x += 1.0f;
        p.yaw = 0.4f;
        c.set(p);
        const Pose pose = solve(*world, p);
        for (int side = 0; side < 2; ++side) {
            const int upper = side == 0 ? PartLeftUpperArm : PartRightUpperArm;
            const glm::vec3 h = hand(pose, upper);
            if (c.reaches[size_t(side)]) {
                // On the target, or short of one out of reach (0.252 + 0.336 m) along the line to it.
                const glm::vec3 shoulder = pivotFromParent(pose, upper);
                const glm::vec3 t = c.target(p, pose, side);
                if (glm::length(t - shoulder) < 0.585f) {
                    EXPECT_LT(glm::length(h - t), 0.01f) << c.name << " side " << side;
                } else {
                    EXPECT_NEAR(glm::length(h - shoulder), 0.587f, 0.01f) << c.name << " side " << side;
                    EXPECT_GT(glm::dot(glm::normalize(h - shoulder), glm::normalize(t - shoulder)), 0.999f)
                        << c.name << " side " << side;
                }
            } else {
                EXPECT_LT(h.y, pivotFromParent(pose, upper).y - 0.3f) << c.name << " side " << side << " hangs";
            }
        }
    }

    // Bound hands stay behind the back, each on its own side: cuffed, even while
    // walking, and a tied hostage as spawned, kneeling where one who gave up
    // would raise its hands, and struck in the face or the neck, where a free
    // person's hands would come up to the wound.
    struct Bound {
        const char* name;
        glm::vec3 at;
        int preset;
        std::function<void(Person&)> set;
    };
    const Bound bounds[] = {
        {"cuffed, walking", {x, 0.0f, 6.0f}, -1, [](Person& p) { p.cuffed = true; p.speed = 1.2f; p.stepPhase = 0.3f; }},
        {"tied, kneeling", {x, 0.0f, 8.0f}, 5, [](Person& p) { p.stoop = 1.0f; }},
        {"tied, struck in the face", {x, 0.0f, 10.0f}, 5, [](Person& p) { p.stoop = 1.0f; p.faceHitTime = 1.0f; }},
        {"tied, clutching at the neck", {x, 0.0f, 12.0f}, 5, [](Person& p) { p.neckClutchTime = 0.5f; }},
    };
    for (const Bound& b : bounds) {
        Person& p = spawnAt(b.at, b.preset);
        EXPECT_EQ(p.tied && p.surrendered, b.preset == 5) << b.name;
        p.yaw = 0.4f;
        b.set(p);
        const Pose pose = solve(*world, p);
        for (int side = 0; side < 2; ++side) {
            const glm::vec3 h = hand(pose, side == 0 ? PartLeftUpperArm : PartRightUpperArm) - pose.first[PartChest];
            EXPECT_LT(glm::dot(h, cf(pose)), -0.1f) << b.name << " side " << side;
            EXPECT_LT(h.y, -0.2f) << b.name << " side " << side;
            EXPECT_GT(sign(side) * glm::dot(h, cs(pose)), 0.0f) << b.name << " side " << side;
        }
    }

    // The right arm of a two-handed hold stops working: both arms swing free
    // and the weapon's target stays where the last pose put it.
    Person& soldier = spawnAt(glm::vec3(x + 1.0f, 0.0f, 6.0f), -1, false, 0, true);
    soldier.yaw = 0.4f;
    soldier.weaponHand = -1;
    solve(*world, soldier);
    const glm::vec3 held = soldier.weaponPosition;
    soldier.armDisabled[1] = true;
    soldier.forward = glm::normalize(glm::vec3(1.0f, 0.2f, 0.0f));
    const Pose loose = solve(*world, soldier);
    EXPECT_EQ(soldier.weaponPosition, held);
    for (int upper : {PartLeftUpperArm, PartRightUpperArm})
        EXPECT_LT(hand(loose, upper).y, pivotFromParent(loose, upper).y - 0.3f) << upper;
}
