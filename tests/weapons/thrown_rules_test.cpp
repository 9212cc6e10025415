// The pure rules of the sling, the spear and the lasso: the three chains, the
// spear's hit decision and matrix, the lasso's catch choice and the tether.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "weapons/ThrownWeapons.h"

namespace {

using namespace thrown;

// ---------------------------------------------------------------------------
// Sling cord
// ---------------------------------------------------------------------------
TEST(SlingCord, KeepsTheHandPinnedAndItsSegmentsWhileWhirling) {
    CordPoints p{}, q{};
    bool active = false;
    const glm::vec3 hand(0.3f, 1.4f, -0.5f);
    for (int step = 0; step < 240; ++step) {
        const float a = 0.15f * float(step);
        const glm::vec3 whirl = std::cos(a) * glm::vec3(0.0f, 0.0f, -1.0f) + std::sin(a) * glm::vec3(0.0f, 1.0f, 0.0f);
        stepSlingCord(p, q, active, hand, whirl, 0.7f, 9.8f, 1.0f / 240.0f);
        ASSERT_EQ(p[0], hand);
    }
    for (int i = 0; i + 1 < kCordPoints; ++i) EXPECT_NEAR(glm::length(p[size_t(i + 1)] - p[size_t(i)]), kCordSegment, 0.01f) << i;
}

// A cord held straight out sags under the gravity it is given: a quarter of it
// under the low-gravity mutator sags a quarter as far in a step.
TEST(SlingCord, SagsWithTheGravityItIsGiven) {
    const auto sag = [](float gravity) {
        CordPoints p{}, q{};
        for (int i = 0; i < kCordPoints; ++i) p[size_t(i)] = q[size_t(i)] = glm::vec3(kCordSegment * float(i), 0.0f, 0.0f);
        bool active = true;
        stepSlingCord(p, q, active, glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 0.0f, gravity, 0.01f);
        return -p[kCordPoints - 1].y;
    };
    const float full = sag(9.8f), lunar = sag(0.25f * 9.8f);
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(lunar / full, 0.25f, 0.02f);
}

TEST(SlingThrow, ChargeGivesTheStoneItsSpeed) {
    struct Case {
        float held;   // s of whirl
        bool throws;  // the release throws a stone
        float speed;  // m/s along its direction
    };
    for (const Case c : {Case{1.3f, true, 40.0f}, Case{2.0f, true, 40.0f}, Case{0.3f, true, 21.0f}, Case{0.19f, false, 0.0f}}) {
        const float k = slingChargeFraction(c.held);
        EXPECT_EQ(k >= 0.06f, c.throws) << c.held;
        if (c.throws) { EXPECT_NEAR(slingThrowSpeed(k), c.speed, 0.1f) << c.held; }
    }
}

// ---------------------------------------------------------------------------
// Spear
// ---------------------------------------------------------------------------
TEST(SpearHit, DecisionTable) {
    struct Case {
        int part;
        float speed, roll;
        bool gone, dynamic;
        int carried;
        bool lethal;
        SpearPass pass;
        float slowdown;
    };
    const Case cases[] = {
        {2, 10.0f, 0.99f, false, true, 0, true, SpearPass::RunThrough, 0.62f},   // chest: always lethal
        {1, 5.0f, 0.99f, false, true, 0, true, SpearPass::Stick, 1.0f},         // abdomen, too slow to run through
        {3, 8.0f, 0.99f, false, false, 0, true, SpearPass::Stick, 1.0f},        // head on a posed (not dynamic) body
        {10, 20.0f, 0.5f, false, true, 0, true, SpearPass::RunThrough, 0.62f},  // leg above 17 m/s, roll under 0.6
        {10, 20.0f, 0.7f, false, true, 1, false, SpearPass::RunThrough, 0.78f}, // ...over 0.6: stunned; a later person
        {9, 16.0f, 0.1f, false, true, 3, false, SpearPass::RunThrough, 0.78f},  // leg below 17 m/s: never lethal
        {9, 16.0f, 0.1f, false, true, 4, false, SpearPass::Stick, 1.0f},        // four carried already
        {9, 6.5f, 0.1f, false, true, 0, false, SpearPass::Stick, 1.0f},         // 6.5 m/s does not run through
        {5, 12.0f, 0.1f, true, false, 0, false, SpearPass::Through, 0.8f},      // the part is gone: passes through
    };
    for (const Case& c : cases) {
        const SpearHitOutcome out = decideSpearHit(c.part, c.speed, c.roll, c.gone, c.dynamic, c.carried);
        EXPECT_EQ(out.lethal, c.lethal) << c.part << " at " << c.speed;
        EXPECT_EQ(out.pass, c.pass) << c.part << " at " << c.speed;
        EXPECT_FLOAT_EQ(out.slowdown, c.slowdown) << c.part << " at " << c.speed;
    }
}

TEST(SpearThrow, SpeedsAndGroundDepths) {
    EXPECT_FLOAT_EQ(spearThrowSpeed(0.0f), 8.0f);
    EXPECT_FLOAT_EQ(spearThrowSpeed(1.0f), 23.0f);
    EXPECT_FLOAT_EQ(spearGroundDepth(0.0f), 0.06f);
    EXPECT_FLOAT_EQ(spearGroundDepth(23.0f), 0.22f);
    EXPECT_FLOAT_EQ(spearGroundDepth(60.0f), 0.22f);
    EXPECT_NEAR(spearGroundDepth(11.5f), 0.14f, 1e-6f);
}

TEST(SpearMatrix, TurnsMinusZOntoTheDirection) {
    const glm::vec3 at(1.0f, 2.0f, 3.0f);
    for (const glm::vec3 d : {glm::vec3(0, 0, -1), glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, -1, 0),
                              glm::normalize(glm::vec3(1, -2, 3))}) {
        const glm::mat4 m = spearMatrix(at, d);
        const glm::vec3 tip = glm::vec3(m * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f));
        EXPECT_NEAR(glm::length(tip - d), 0.0f, 1e-5f) << d.x << " " << d.y << " " << d.z;
        EXPECT_EQ(glm::vec3(m[3]), at);
    }
}

// ---------------------------------------------------------------------------
// Lasso rope
// ---------------------------------------------------------------------------
struct RopeFixture {
    RopePoints rope{}, prev{};
    std::array<float, kRopePoints> ground{};
    bool ready = false;
};

TEST(LassoRope, EndsStayPinnedHoweverFarApart) {
    RopeFixture r;
    const auto flat = [](const glm::vec3&) { return -100.0f; };
    const glm::vec3 hand(0.0f, 1.0f, 0.0f), end(30.0f, 1.0f, 0.0f);
    for (int step = 0; step < 20; ++step) {
        stepRope(r.rope, r.prev, r.ground, r.ready, 1.0f / 120.0f, hand, end, 10.0f, 9.8f, flat);
        ASSERT_EQ(r.rope[0], hand);
        ASSERT_EQ(r.rope[kRopePoints - 1], end);
    }
    EXPECT_GT(glm::length(r.rope[24] - r.rope[23]), 10.0f / 47.0f);  // stretched, not snapped toward the hand
}

// On a slope every point stays 0.014 m above the ground under it; a point on the
// ground keeps only 40 % of its sideways speed.
TEST(LassoRope, LiesAboveTheGroundAndLosesSidewaysSpeedOnContact) {
    RopeFixture r;
    const auto slope = [](const glm::vec3& p) { return 0.3f * p.x; };
    const glm::vec3 hand(0.0f, 0.5f, 0.0f), end(6.0f, 2.3f, 0.0f);
    for (int step = 0; step < 240; ++step) stepRope(r.rope, r.prev, r.ground, r.ready, 1.0f / 120.0f, hand, end, 7.0f, 9.8f, slope);
    for (int i = 1; i < kRopePoints - 1; ++i) EXPECT_GE(r.rope[size_t(i)].y, 0.3f * r.rope[size_t(i)].x + kRopeLift - 1e-4f) << i;
    EXPECT_NEAR(r.rope[24].y, 0.3f * r.rope[24].x + kRopeLift, 1e-3f);  // the slack middle lies on the slope

    // Every inner point slides sideways at 1 cm a step.
    const RopePoints before = r.rope;
    for (int i = 1; i < kRopePoints - 1; ++i) r.prev[size_t(i)] = r.rope[size_t(i)] - glm::vec3(0.0f, 0.0f, 0.01f);
    stepRope(r.rope, r.prev, r.ground, r.ready, 1.0f / 120.0f, hand, end, 7.0f, 9.8f, slope);
    EXPECT_NEAR(r.prev[24].z - before[24].z, 0.6f * 0.993f * 0.01f, 1e-5f);
}

TEST(LassoRope, FirstStepLaysAStraightRope) {
    RopeFixture r;
    const auto none = [](const glm::vec3&) { return -100.0f; };
    stepRope(r.rope, r.prev, r.ground, r.ready, 0.0f, glm::vec3(0.0f), glm::vec3(4.7f, 0.0f, 0.0f), 4.7f, 9.8f, none);
    EXPECT_TRUE(r.ready);
    for (int i = 0; i < kRopePoints; ++i) EXPECT_NEAR(r.rope[size_t(i)].x, 0.1f * float(i), 1e-4f) << i;
}

// The passes as the rule reads: segment after segment from the hand, each pass
// followed by the ground lift. The rope's own passes must give the same points
// to the bit whatever the shape: slack, stretched, kinked, partly under the
// ground, with points on top of each other.
void plainRopePasses(RopePoints& p, const std::array<float, kRopePoints>& ground, float length) {
    constexpr int last = kRopePoints - 1;
    const float rest = length / float(last);
    const auto correction = [rest](const glm::vec3& delta) {
        const float d2 = glm::dot(delta, delta);
        return d2 < 1e-12f ? 0.0f : 1.0f - rest / std::sqrt(d2);
    };
    for (int pass = 0; pass < kRopePasses; ++pass) {
        for (int j = 0; j < last; ++j) {
            const glm::vec3 delta = p[size_t(j + 1)] - p[size_t(j)];
            const float c = correction(delta);
            const float wa = j == 0 ? 0.0f : 1.0f, wb = j + 1 == last ? 0.0f : 1.0f;
            if (wa > 0.0f) p[size_t(j)] += (wa / (wa + wb) * c) * delta;
            if (wb > 0.0f) p[size_t(j + 1)] -= (wb / (wa + wb) * c) * delta;
        }
        for (int i = 1; i < last; ++i) p[size_t(i)].y = std::max(p[size_t(i)].y, ground[size_t(i)]);
    }
}

TEST(LassoRope, PassesMatchThePlainSweepToTheBit) {
    struct Case {
        const char* name;
        glm::vec3 hand, end;
        float length;
        float jitter;      // random offsets of the inner points, m
        float groundLift;  // the ground this far above the straight line between the ends
        bool collapsed;    // every inner point on the hand
    };
    const Case cases[] = {
        {"slack over a ridge", {0.0f, 1.0f, 0.0f}, {12.0f, 0.2f, 5.0f}, 16.0f, 0.4f, 0.3f, false},
        {"stretched past its length", {0.0f, 1.0f, 0.0f}, {30.0f, 2.0f, -4.0f}, 10.0f, 0.2f, -5.0f, false},
        {"kinked in the air", {-3.0f, 4.0f, 2.0f}, {2.0f, 5.0f, -1.0f}, 7.5f, 2.5f, -50.0f, false},
        {"ends together, all slack", {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 5.0f, 1.0f, -0.2f, false},
        {"collapsed on the hand", {0.5f, 1.0f, 0.5f}, {6.0f, 1.0f, 0.5f}, 6.0f, 0.0f, -10.0f, true},
    };
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto uniform = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return float(seed >> 40) / float(1u << 24) * 2.0f - 1.0f;
    };
    for (const Case& c : cases) {
        RopePoints rope{};
        std::array<float, kRopePoints> ground{};
        for (int i = 0; i < kRopePoints; ++i) {
            const float t = float(i) / float(kRopePoints - 1);
            const glm::vec3 on = c.hand + (c.end - c.hand) * t;
            const bool inner = i > 0 && i < kRopePoints - 1;
            rope[size_t(i)] = c.collapsed && inner ? c.hand
                              : inner ? on + c.jitter * glm::vec3(uniform(), uniform(), uniform())
                                      : on;
            ground[size_t(i)] = on.y + c.groundLift * std::sin(3.0f * t) + 0.1f * uniform();
            if (inner) rope[size_t(i)].y = std::max(rope[size_t(i)].y, ground[size_t(i)]);  // as the step leaves them
        }
        RopePoints expected = rope;
        plainRopePasses(expected, ground, c.length);
        relaxRope(rope, ground, c.length);
        for (int i = 0; i < kRopePoints; ++i) {
            EXPECT_EQ(rope[size_t(i)].x, expected[size_t(i)].x) << c.name << " point " << i;
            EXPECT_EQ(rope[size_t(i)].y, expected[size_t(i)].y) << c.name << " point " << i;
            EXPECT_EQ(rope[size_t(i)].z, expected[size_t(i)].z) << c.name << " point " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Lasso loop
// ---------------------------------------------------------------------------
TEST(LassoLoop, SwingsARingAboveTheHand) {
    LoopPoints loop{}, prev{};
    bool ready = false;
    const glm::vec3 hand(0.0f, 1.2f, 0.0f), view(0.0f, 0.0f, -1.0f);
    float angle = 0.0f;
    for (int step = 0; step < 120; ++step) {
        angle += 12.0f / 120.0f;
        stepLoop(loop, prev, ready, hand, view, 0.8f, angle, 9.8f, 1.0f / 120.0f);
    }
    const LoopFrame frame = loopFrame(hand, view, 0.8f, angle);
    EXPECT_EQ(loop[0], frame.stemStart);
    for (int k = kLoopStem; k < kLoopPoints; ++k) {
        EXPECT_NEAR(glm::length(loop[size_t(k)] - frame.centre), frame.radius, 0.08f) << k;
        EXPECT_GT(loop[size_t(k)].y, hand.y) << k;
    }
}

// ---------------------------------------------------------------------------
// Lasso catch and tether
// ---------------------------------------------------------------------------
TEST(LassoCatch, ScoresFeetBeforeShinsAndConnectedParts) {
    const glm::vec3 at(0.0f);
    struct Case {
        const char* name;
        std::vector<CatchCandidate> candidates;
        int chosen;
    };
    const Case cases[] = {
        {"a foot far beats a shin near", {{10, {2, 0, 0}, false, true}, {9, {0.1f, 0, 0}, true, true}}, 0},
        {"a loose foot beats a shin", {{10, {1, 0, 0}, false, false}, {9, {0.1f, 0, 0}, true, true}}, 0},
        {"a far loose foot loses to a shin", {{13, {6, 0, 0}, false, false}, {12, {0.5f, 0, 0}, true, true}}, 1},
        {"the nearer foot", {{10, {1, 0, 0}, false, true}, {13, {0.5f, 0, 0}, false, true}}, 1},
        {"a tie keeps the earlier", {{10, {1, 0, 0}, false, true}, {13, {0, 1, 0}, false, true}}, 0},
        {"nothing to take", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseCatchCandidate(c.candidates.data(), int(c.candidates.size()), at), c.chosen) << c.name;
}

TEST(LassoTether, AwayNoFasterThanTheRopedPersonFollowsPlusHalfAMetre) {
    const glm::vec3 out(1.0f, 0.0f, 0.0f);
    struct Case {
        glm::vec3 velocity, caught;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{3, 0, 2}, {0, 0, 0}, {0.5f, 0, 2}},      // standing person: 0.5 m/s away, sideways kept
        {{3, 0, 0}, {1.2f, 0, 0}, {1.7f, 0, 0}},   // he follows at 1.2 m/s
        {{3, 0, 0}, {-2, 0, 0}, {0.5f, 0, 0}},     // he moves the other way: no credit
        {{-3, 0, 0}, {0, 0, 0}, {-3, 0, 0}},       // toward him: free
        {{0.4f, 0, 0}, {0, 0, 0}, {0.4f, 0, 0}},   // slow enough
    };
    for (const Case& c : cases) {
        const glm::vec3 v = tetherVelocity(c.velocity, out, c.caught);
        EXPECT_NEAR(glm::length(v - c.expected), 0.0f, 1e-5f) << c.velocity.x << " with " << c.caught.x;
    }
}

}  // namespace
