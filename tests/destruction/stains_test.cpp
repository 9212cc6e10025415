// Stains: the splat's rejections and its frame on the surface, the run-down
// streak of blood on walls, footprints, the ring and wiping.
#include <cmath>
#include <limits>

#include "particle_fixture.h"

using namespace particletest;

using Stains = ParticleRoom;

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
// The normal points out of the wall towards the open side, here along -x.
const glm::vec3 kWall(-1.0f, 0.0f, 0.0f);

}  // namespace

TEST_F(Stains, ASplatRejectsBrokenInputAndNormalisesItsNormal) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 p(1.0f, 1.0f, 1.0f);
    // Lowered by hand, so that the check below can tell that a rejected splat leaves the flag
    // alone as well as the list.
    ps.stainsDirty = false;
    ps.addSplat(p, kUp, 0.0f);
    ps.addSplat(p, kUp, 2.5f);
    // NaN compares false with any limit, so a check that only asks whether the size is too small
    // or too large would let it through.
    ps.addSplat(p, kUp, kNaN);
    ps.addSplat({kNaN, 1.0f, 1.0f}, kUp, 0.2f);
    // A normal as short as 0.3 is refused rather than scaled up, while one of length 4 is accepted
    // below and normalised.
    ps.addSplat(p, glm::vec3(0.0f, 0.3f, 0.0f), 0.2f);
    EXPECT_TRUE(ps.stains.empty());
    EXPECT_FALSE(ps.stainsDirty);

    ps.addSplat(p, glm::vec3(0.0f, 4.0f, 0.0f), 0.2f);
    ASSERT_EQ(ps.stains.size(), 1u);
    EXPECT_TRUE(ps.stainsDirty);
    const Stain& s = ps.stains[0];
    EXPECT_NEAR(glm::length(glm::vec3(s.model[1])), 0.002f, 1e-6f);  // the normal times the thickness
    EXPECT_NEAR(stainNormal(s).y, 1.0f, 1e-5f);
    // Both sides lie in the surface, 0.7..1.3 sizes long.
    for (const int c : {0, 2}) {
        // For a size of 0.2 each side must be between 0.14 and 0.26 m; the two may differ.
        const glm::vec3 side(s.model[c]);
        EXPECT_NEAR(side.y, 0.0f, 1e-5f);
        EXPECT_GE(glm::length(side), 0.7f * 0.2f - 1e-5f);
        EXPECT_LE(glm::length(side), 1.3f * 0.2f + 1e-5f);
    }
    EXPECT_GT(stainCentre(s).y, 1.0015f - 1e-6f);  // lifted off the surface
    EXPECT_LT(stainCentre(s).y, 1.004f + 1e-6f);
    EXPECT_EQ(s.color.a, 1.0f);
}

TEST_F(Stains, OnlyBloodColouredSplatsOnWallsRunDownInAStreak) {
    struct Case {
        const char* name;
        glm::vec3 normal;
        glm::vec3 colour;
        float size;
        bool streaks;
    };
    // Each later case changes just one thing from the first: the normal, the colour or the size. A
    // streak needs all three to fit.
    const Case cases[] = {
        {"red on a wall", kWall, kRed, 0.2f, true},
        {"red on a floor", kUp, kRed, 0.2f, false},
        {"grey on a wall", kWall, glm::vec3(0.4f), 0.2f, false},
        {"a tiny red splat on a wall", kWall, kRed, 0.02f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int streaks = 0;
        constexpr int kSplats = 400;
        for (int i = 0; i < kSplats; ++i) {
            // Emptied for each try, so that a second stain can only be the streak of this splat.
            ps.stains.clear();
            ps.addSplat({2.0f, 2.0f, 2.0f}, c.normal, c.size, c.colour);
            if (ps.stains.size() < 2) continue;
            streaks += 1;
            const Stain& splat = ps.stains[0];
            const Stain& streak = ps.stains[1];
            EXPECT_LT(stainCentre(streak).y, 2.0f);  // hangs below the splat
            // The streak is darker than its own splat, so it is compared with that splat's colour
            // and not with the colour passed in.
            EXPECT_NEAR(streak.color.r, 0.62f * splat.color.r, 1e-5f);
            EXPECT_NEAR(glm::normalize(glm::vec3(streak.model[2])).y, -1.0f, 1e-4f);  // runs straight down
        }
        if (c.streaks) {
            // About two splats in five bring a streak. The margin accepts 128 to 192 of 400, a
            // little over three standard deviations (about 10 streaks each), so chance alone
            // seldom fails it.
            EXPECT_NEAR(float(streaks) / kSplats, 0.4f, 0.08f);
        } else {
            EXPECT_EQ(streaks, 0);
        }
    }
}

TEST_F(Stains, AFullRingIsOverwrittenInOrderAndAStreakTakesTwoSlots) {
    ps.stainCap = 8;
    // Grey brings no streak, so each splat takes exactly one slot and the ring is full after
    // eight.
    for (int i = 0; i < 8; ++i) ps.addSplat({0.5f * float(i), 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    ASSERT_EQ(ps.stains.size(), 8u);
    ps.addSplat({9.0f, 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    EXPECT_NEAR(stainCentre(ps.stains[0]).x, 9.0f, 1e-4f);  // stain 0 first
    // The cursor is the next slot to be overwritten, not the last one written.
    EXPECT_EQ(ps.stainCursor, 1u);

    // Red on a wall until one splat brings its streak: two consecutive slots.
    uint32_t before = ps.stainCursor;
    // A streak comes only by chance, so the loop tries until the cursor moves by two; the
    // assertion after it catches the case where none came.
    for (int tries = 0; tries < 200; ++tries) {
        before = ps.stainCursor;
        ps.addSplat({2.0f, 2.0f, 2.0f}, kWall, 0.2f, kRed);
        // Adding 8 keeps the difference positive after a wrap: from slot 7 to slot 1 it is (1 + 8
        // - 7) % 8 = 2.
        if ((ps.stainCursor + 8 - before) % 8 == 2) break;
    }
    ASSERT_EQ((ps.stainCursor + 8 - before) % 8, 2u);
    EXPECT_EQ(ps.stains.size(), 8u);
    EXPECT_NEAR(stainCentre(ps.stains[before]).y, 2.0f, 0.005f);  // the splat, then its streak
    // The index wraps too, as a splat in slot 7 has its streak in slot 0.
    EXPECT_LT(stainCentre(ps.stains[(before + 1) % 8]).y, 2.0f);
}

TEST_F(Stains, ALoweredBudgetKeepsTheRingButOverwritesItsFirstSlots) {
    ps.stainCap = 6;
    for (int i = 0; i < 6; ++i) ps.addSplat({float(i), 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    for (int i = 0; i < 5; ++i) ps.addSplat({10.0f, 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));  // cursor at 5
    ps.stainCap = 3;
    // The cursor, at 5, lies outside the new budget and restarts at 0 instead of being reduced
    // modulo 3, which would give 2. So x = 20, 21 and 22 go to slots 0, 1 and 2, and 23 overwrites
    // slot 0.
    for (int i = 0; i < 4; ++i) ps.addSplat({20.0f + float(i), 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    ASSERT_EQ(ps.stains.size(), 6u);
    EXPECT_NEAR(stainCentre(ps.stains[0]).x, 23.0f, 1e-4f);
    EXPECT_NEAR(stainCentre(ps.stains[1]).x, 21.0f, 1e-4f);
    EXPECT_NEAR(stainCentre(ps.stains[2]).x, 22.0f, 1e-4f);
    EXPECT_NEAR(stainCentre(ps.stains[5]).x, 5.0f, 1e-4f);  // beyond the new budget: untouched
}

TEST_F(Stains, AFootprintIsASoleAndAHeelAlongTheHeading) {
    // Only the horizontal part of the heading counts: the 5 upwards is dropped and the rest
    // normalised to +x. The sole is then centred 4.5 cm ahead of the foot and the heel 10 cm
    // behind it, both 4 mm above the ground.
    ps.addFootprint({1.0f, 1.0f, 1.0f}, {3.0f, 5.0f, 0.0f}, kRed, 1.0f);
    ASSERT_EQ(ps.stains.size(), 2u);
    const Stain& sole = ps.stains[0];
    const Stain& heel = ps.stains[1];
    EXPECT_NEAR(glm::length(glm::vec3(sole.model[2]) - glm::vec3(0.16f, 0.0f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(glm::vec3(sole.model[0])), 0.09f, 1e-6f);
    EXPECT_NEAR(glm::length(stainCentre(sole) - glm::vec3(1.045f, 1.004f, 1.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(stainCentre(heel) - glm::vec3(0.9f, 1.004f, 1.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(glm::vec3(heel.model[2])), 0.07f, 1e-6f);
    EXPECT_EQ(glm::vec3(sole.color), kRed);

    // Heading straight up points along +z; the robot's prints are 2.3 times larger.
    ps.stains.clear();
    // The horizontal part is just 0.001 long, too short to serve as a heading, so the fixed
    // direction is used instead.
    ps.addFootprint({0.0f, 0.0f, 0.0f}, {0.001f, 1.0f, 0.0f}, kRed, 2.3f);
    EXPECT_NEAR(glm::length(glm::vec3(ps.stains[0].model[2]) - glm::vec3(0.0f, 0.0f, 0.16f * 2.3f)), 0.0f, 1e-6f);
}

TEST_F(Stains, ErasingKeepsTheSlotsAndZeroesTheAxesInsideTheSphere) {
    ps.addSplat({1.0f, 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    ps.addSplat({3.0f, 1.0f, 1.0f}, kUp, 0.2f, glm::vec3(0.4f));
    // Both splats raised the flag; it is lowered so that only the erasing can raise it again.
    ps.stainsDirty = false;
    ps.eraseStains({0.0f, 1.0f, 1.0f}, 0.5f);  // touches nothing
    EXPECT_FALSE(ps.stainsDirty);

    ps.eraseStains({1.0f, 1.0f, 1.0f}, 0.5f);
    // An erased stain keeps its slot, so the other stains do not move and the ring's order of
    // overwriting still holds.
    ASSERT_EQ(ps.stains.size(), 2u);
    EXPECT_TRUE(ps.stainsDirty);
    // With three zero axes the box collapses to a point and covers nothing. The fourth column
    // stays as it was, with its w of 1, so the check at the end finds no broken matrix.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ps.stains[0].model[c], glm::vec4(0.0f));
    EXPECT_NEAR(stainCentre(ps.stains[0]).x, 1.0f, 1e-5f);  // keeps its centre and colour
    EXPECT_EQ(ps.stains[0].color.a, 1.0f);
    EXPECT_NE(ps.stains[1].model[0], glm::vec4(0.0f));
    std::string text;
    EXPECT_EQ(ps.debugDump(text), 0);  // drawn as nothing, not broken
}
