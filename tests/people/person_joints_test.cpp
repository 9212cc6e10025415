// Every joint of the person's table on a rig: the parent part held fixed in
// the standing pose, the child part free, loaded by gravity turned sideways
// (and, for the cones, a twisting torque). The joint keeps the pivot together
// and the child inside its range, measured as the person measures it: hinge
// angles, and for the cones the forward swing from the cone's centre (the rest
// angle), the sideways swing and the twist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "voxel/Skeleton.h"
#include "world/Physics.h"
#include "world/joint_angles.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
const glm::vec3 kRoot(0.0f, 1.0f, 0.0f);

BodyId addPart(Physics& physics, int part, uint8_t motion) {
    const SkeletonPart& row = skeletonPart(part);
    BodySpec spec;
    spec.shape = makeBoxShape(glm::vec3(row.size) * kSkeletonUnit * 0.5f);
    spec.position = kRoot + row.center * kSkeletonUnit;
    spec.motionType = motion;
    spec.layer = motion == Motion::Static ? Layers::NON_MOVING : Layers::MOVING;
    spec.mass = row.mass;
    spec.angularDamping = 0.4f;
    return physics.createBody(spec);
}

}  // namespace

TEST(PersonJoints, EveryJointOfTheTableHoldsItsRange) {
    const glm::vec3 gravities[] = {{0, 0, 9.81f}, {0, 0, -9.81f}, {9.81f, 0, 0}, {-9.81f, 0, 0}};
    for (int part = 1; part < kPersonParts; ++part) {
        const PersonJointLimits limits = personJointLimits(part);
        const int loads = limits.hinge ? 4 : 6;
        for (int load = 0; load < loads; ++load) {
            const std::string what = "part " + std::to_string(part) + " load " + std::to_string(load);
            Physics physics;
            physics.init();
            // Parent and child do not touch here: the ragdoll filter keeps them apart in play.
            const BodyId parent = addPart(physics, skeletonPart(part).parent, Motion::Static);
            physics.setObjectLayer(parent, Layers::NO_COLLISION);
            const BodyId child = addPart(physics, part, Motion::Dynamic);
            const ConstraintId joint = addPersonJoint(physics, part, parent, child, kRoot, 0.0f);
            ASSERT_NE(joint, kInvalidConstraintId) << what;
            EXPECT_TRUE(physics.isConstraintEnabled(joint));
            EXPECT_EQ(physics.hingeHasLimits(joint), limits.hinge) << what;
            physics.setGravity(load < 4 ? gravities[load] : glm::vec3(0.0f));
            const glm::vec3 twist(0.0f, load == 4 ? 0.3f : -0.3f, 0.0f);  // about the bone

            float worst = 0.0f;
            for (int i = 0; i < 180; ++i) {
                if (load >= 4) physics.addTorque(child, twist);
                physics.step(kStep);
                if (i < 60) continue;  // arriving at a limit may overshoot by a step's turn
                if (limits.hinge) {
                    const float a = physics.hingeAngle(joint);
                    worst = std::max({worst, limits.minAngle - a, a - limits.maxAngle});
                } else {
                    const SwingTwistAngles a = swingTwistAngles(physics.jointRotation(joint));
                    const float n = a.normal / limits.normalHalfCone;
                    const float p = a.plane / limits.planeHalfCone;
                    worst = std::max({worst, (std::sqrt(n * n + p * p) - 1.0f) * 0.5f,
                                      std::fabs(a.twist) - limits.twistHalfRange});
                }
            }
            EXPECT_LT(worst, 0.05f) << what;
            const glm::vec3 pivot = kRoot + skeletonPart(part).pivot * kSkeletonUnit;
            const glm::vec3 fromChild =
                glm::vec3(physics.bodyTransform(child) * glm::vec4(jointOffsetInPart(part), 1.0f));
            EXPECT_LT(glm::length(fromChild - pivot), 0.02f) << what;
            physics.shutdown();
        }
    }
}

// Standing is where the table says: every hinge at 0, every cone turned back
// from its centre by the rest angle.
TEST(PersonJoints, TheStandingPoseSitsAtTheRestAngle) {
    for (int part = 1; part < kPersonParts; ++part) {
        Physics physics;
        physics.init();
        const BodyId parent = addPart(physics, skeletonPart(part).parent, Motion::Kinematic);
        const BodyId child = addPart(physics, part, Motion::Kinematic);
        const ConstraintId joint = addPersonJoint(physics, part, parent, child, kRoot, 0.0f);
        EXPECT_FALSE(physics.isConstraintEnabled(joint)) << "both kinematic";
        if (personJointLimits(part).hinge) {
            EXPECT_NEAR(physics.hingeAngle(joint), 0.0f, 1e-5f) << part;
        } else {
            const SwingTwistAngles a = swingTwistAngles(physics.jointRotation(joint));
            EXPECT_NEAR(a.plane, -jointRestAngle(part), 1e-5f) << part;
            EXPECT_NEAR(a.normal, 0.0f, 1e-5f) << part;
            EXPECT_NEAR(a.twist, 0.0f, 1e-5f) << part;
        }
        physics.shutdown();
    }
}

// A knee bends back and an elbow forward with positive and negative angles,
// the way the down pose's targets are written.
TEST(PersonJoints, HingeAnglesFollowTheBodysBend) {
    struct Case {
        int part;
        float bend;  // turn of the child about +x (the person's left), radians
    };
    const Case cases[] = {{PartLeftShin, 1.0f}, {PartRightForearm, -1.0f}, {PartLeftFoot, 0.3f}};
    for (const Case& c : cases) {
        Physics physics;
        physics.init();
        const BodyId parent = addPart(physics, skeletonPart(c.part).parent, Motion::Kinematic);
        const BodyId child = addPart(physics, c.part, Motion::Kinematic);
        const ConstraintId joint = addPersonJoint(physics, c.part, parent, child, kRoot, 0.0f);
        const glm::vec3 pivot = kRoot + skeletonPart(c.part).pivot * kSkeletonUnit;
        const glm::quat bend = glm::angleAxis(c.bend, glm::vec3(1.0f, 0.0f, 0.0f));
        const glm::vec3 centre = pivot + bend * (kRoot + skeletonPart(c.part).center * kSkeletonUnit - pivot);
        physics.setPositionAndRotation(child, centre, bend);
        EXPECT_NEAR(physics.hingeAngle(joint), c.bend, 1e-4f) << c.part;
        physics.shutdown();
    }
}
