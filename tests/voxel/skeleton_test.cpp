// The skeleton table: the tree order every caller relies on, the mirror symmetry
// of the limbs, the total mass and the way the boxes stack into a standing figure.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/common.hpp>

#include "voxel/Skeleton.h"

namespace {

// Sizes are full extents in skeleton units, so half is taken off each side of the centre;
// multiplying by kSkeletonUnit later gives the figure's scaled size.
glm::vec3 boxMin(const SkeletonPart& p) { return p.center - glm::vec3(p.size) * 0.5f; }
glm::vec3 boxMax(const SkeletonPart& p) { return p.center + glm::vec3(p.size) * 0.5f; }

// Distance from a point to a closed box (0 inside or on it).
float distanceToBox(const glm::vec3& q, const SkeletonPart& p) {
    // On each axis at most one of the two differences is positive: the gap to the nearer face. For
    // a box from 0 to 4 and a point at 6 they are -6 and 2, giving 2. Clamping at 0 drops the axes
    // on which the point is within the box.
    const glm::vec3 d = glm::max(glm::max(boxMin(p) - q, q - boxMax(p)), glm::vec3(0.0f));
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

TEST(Skeleton, ParentsComeBeforeChildrenAndEveryChainEndsAtThePelvis) {
    EXPECT_EQ(skeletonPart(0).parent, -1);
    for (int i = 1; i < kSkeletonPartCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(skeletonPart(i).parent, 0) << "only the pelvis is a root";
        // A parent's index below its child's lets a caller resolve the whole tree in one forward
        // pass, with each parent ready before it is needed.
        EXPECT_LT(skeletonPart(i).parent, i);
        int at = i, steps = 0;
        // The checks above don't stop the test when they fail, so the step limit is what keeps a
        // table with a cycle from looping forever.
        while (skeletonPart(at).parent >= 0 && steps < kSkeletonPartCount) {
            at = skeletonPart(at).parent;
            ++steps;
        }
        EXPECT_EQ(at, 0);
    }
}

TEST(Skeleton, MassesAddUpTo70Point4Kg) {
    float sum = 0.0f;
    for (int i = 0; i < kSkeletonPartCount; ++i) {
        EXPECT_GT(skeletonPart(i).mass, 0.0f);
        sum += skeletonPart(i).mass;
    }
    // The tolerance absorbs the rounding that builds up when the float masses are added one by
    // one.
    EXPECT_NEAR(sum, 70.4f, 1e-4f);
}

TEST(Skeleton, LeftAndRightRowsAreMirrorImages) {
    const int pairs[5][2] = {{PartLeftUpperArm, PartRightUpperArm}, {PartLeftForearm, PartRightForearm},
                             {PartLeftThigh, PartRightThigh}, {PartLeftShin, PartRightShin},
                             {PartLeftFoot, PartRightFoot}};
    // Gives the part on the other side, or the part itself when it is in no pair. Parents need
    // this mapping: a left forearm's parent must be the counterpart of the right one's, while a
    // central parent shared by both sides maps to itself.
    auto mirrorOf = [&pairs](int i) {
        for (const auto& p : pairs) {
            if (p[0] == i) return p[1];
            if (p[1] == i) return p[0];
        }
        return i;
    };
    for (const auto& p : pairs) {
        const SkeletonPart& l = skeletonPart(p[0]);
        const SkeletonPart& r = skeletonPart(p[1]);
        SCOPED_TRACE(p[0]);
        EXPECT_GT(l.center.x, 0.0f) << "+x is the figure's left";
        EXPECT_EQ(l.size, r.size);
        // Exact comparison works because multiplying by -1 or 1 causes no rounding.
        EXPECT_EQ(l.center, r.center * glm::vec3(-1, 1, 1));
        EXPECT_EQ(l.pivot, r.pivot * glm::vec3(-1, 1, 1));
        EXPECT_FLOAT_EQ(l.mass, r.mass);
        EXPECT_EQ(mirrorOf(l.parent), r.parent);
    }
    for (int i = 0; i < kSkeletonPartCount; ++i) {
        const bool foot = i == PartLeftFoot || i == PartRightFoot;
        // This checks both directions: the feet must be off the z = 0 plane and every other part
        // must be centred on it.
        EXPECT_EQ(skeletonPart(i).center.z != 0.0f, foot) << i;
    }
}

TEST(Skeleton, PivotsSitOnTheirOwnBoxNextToTheParent) {
    EXPECT_EQ(skeletonPart(0).pivot, skeletonPart(0).center);
    for (int i = 1; i < kSkeletonPartCount; ++i) {
        SCOPED_TRACE(i);
        const SkeletonPart& part = skeletonPart(i);
        // Zero distance accepts a pivot on the surface or inside the box, so a joint may sit at a
        // limb's end or within it.
        EXPECT_FLOAT_EQ(distanceToBox(part.pivot, part), 0.0f);
        // The shoulders sit two units beside the chest; everything else touches.
        EXPECT_LE(distanceToBox(part.pivot, skeletonPart(part.parent)), 2.0f);
    }
}

TEST(Skeleton, BoxesStackIntoAStandingFigure) {
    // Spine and legs touch without overlapping, from the soles up.
    const int spine[] = {PartPelvis, PartAbdomen, PartChest, PartHead};
    // The bound of 4 is the length of the list above, which gives three joints; it must change
    // together with the list, whose order is bottom to top.
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_FLOAT_EQ(boxMax(skeletonPart(spine[i])).y, boxMin(skeletonPart(spine[i + 1])).y);
    for (const int foot : {PartLeftFoot, PartRightFoot}) {
        // Shin and thigh are found through the parent links, so the stacking checks below also
        // depend on the chain running foot, shin, thigh.
        const int shin = skeletonPart(foot).parent, thigh = skeletonPart(shin).parent;
        EXPECT_FLOAT_EQ(boxMin(skeletonPart(foot)).y, 0.0f) << "soles on y = 0";
        EXPECT_FLOAT_EQ(boxMax(skeletonPart(foot)).y, boxMin(skeletonPart(shin)).y);
        EXPECT_FLOAT_EQ(boxMax(skeletonPart(shin)).y, boxMin(skeletonPart(thigh)).y);
        EXPECT_FLOAT_EQ(boxMax(skeletonPart(thigh)).y, boxMin(skeletonPart(PartPelvis)).y);
        EXPECT_NEAR(boxMax(skeletonPart(foot)).z * kSkeletonUnit, 0.224f, 1e-5f) << "toes reach forward";
    }
    EXPECT_NEAR(boxMax(skeletonPart(PartHead)).y * kSkeletonUnit, 1.848f, 1e-5f);
    EXPECT_NEAR(skeletonPart(PartLeftUpperArm).pivot.y * kSkeletonUnit, 1.372f, 1e-5f);
    EXPECT_NEAR(skeletonPart(PartLeftThigh).pivot.x * kSkeletonUnit, 0.112f, 1e-5f);
}
