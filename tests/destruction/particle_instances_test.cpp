// What the particle system hands the renderer: stretched blood and sparks, the
// boxes of debris chunks, effect shapes narrowing as they die, the instance
// check of the scenario tests, and the geometry of every effect shape.
#include <cmath>
#include <limits>
#include <vector>

#include "particle_fixture.h"

using namespace particletest;

using ParticleInstances = ParticleRoom;

namespace {

// The first three columns of a model matrix are its axes, each as long as the scale on that axis,
// so this reads an edge length whatever the rotation. Column 3 is the position and must not be
// passed.
float axisLength(const ModelInstance& m, int c) { return glm::length(glm::vec3(m.model[c])); }

}  // namespace

TEST_F(ParticleInstances, FastBloodAndSparksStretchAlongTheirMotionButEmbersNever) {
    struct Case {
        const char* name;
        bool blood, emissive, ember;
        glm::vec3 velocity;
        float along, across;  // in sizes
        // The expected alpha of the instance colour: 3 for a particle set emissive, 1 for the
        // others.
        float flag;
    };
    // The expected lengths fit 1 + 0.35 × speed, held at 4: 4 m/s gives 2.4, 6 m/s gives 3.1, and
    // 10 m/s would give 4.5 but stops at 4. Blood at 1 m/s is too slow to stretch at all and stays
    // a cube. A stretched particle also thins to 0.75 of its size.
    const Case cases[] = {
        {"blood at 10 m/s", true, false, false, {0.0f, 0.0f, 10.0f}, 4.0f, 0.75f, 1.0f},
        {"blood at 4 m/s", true, false, false, {0.0f, -4.0f, 0.0f}, 2.4f, 0.75f, 1.0f},
        {"blood at 1 m/s", true, false, false, {1.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 1.0f},
        {"a spark at 6 m/s", false, true, false, {6.0f, 0.0f, 0.0f}, 3.1f, 0.75f, 3.0f},
        {"dust at 10 m/s", false, false, false, {10.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 1.0f},
        {"an ember at 10 m/s", false, true, true, {10.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps.particles.clear();
        Particle p;
        p.position = {1.0f, 2.0f, 3.0f};
        p.velocity = c.velocity;
        p.size = 0.02f;
        p.blood = c.blood;
        p.emissive = c.emissive;
        p.fire = c.ember;
        p.color = kRed;
        ps.particles.push_back(p);
        std::vector<ModelInstance> out;
        ps.buildParticleInstances(out);
        ASSERT_EQ(out.size(), 1u);
        const ModelInstance& m = out[0];
        // Comparing the extremes leaves open which axis carries the stretch; for an unstretched
        // particle both are simply its size.
        const float longest = std::max({axisLength(m, 0), axisLength(m, 1), axisLength(m, 2)});
        const float shortest = std::min({axisLength(m, 0), axisLength(m, 1), axisLength(m, 2)});
        EXPECT_NEAR(longest, c.along * 0.02f, 1e-5f);
        EXPECT_NEAR(shortest, c.across * 0.02f, 1e-5f);
        // Only a stretched box has a direction to check: its third axis must point along the
        // velocity, so a dot product of 1 and not -1.
        if (c.along > 1.0f) {
            EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(m.model[2])), glm::normalize(c.velocity)), 1.0f, 1e-5f);
        }
        EXPECT_EQ(glm::vec3(m.model[3]), p.position);
        EXPECT_EQ(m.color, glm::vec4(kRed, c.flag));
    }
}

TEST_F(ParticleInstances, AParticleOfInfiniteSizeIsNotDrawnAndTheCheckDescribesIt) {
    ps.spawnParticle({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), kRed, 0.02f, true, 1.0f, false, 1.0f);
    // Set after spawning, so the broken value reaches the instance builder and the check whatever
    // the spawn does with its arguments.
    ps.particles[0].size = std::numeric_limits<float>::infinity();
    std::vector<ModelInstance> out;
    ps.buildParticleInstances(out);
    EXPECT_TRUE(out.empty());
    std::string text;
    EXPECT_EQ(ps.debugDump(text), 1);
    // The whole text is compared, so a change to the wording, the order or the number of decimals
    // of the dump fails here.
    EXPECT_EQ(text, "particula size=inf v=(0.0 0.0 0.0) blood=1 emis=0 fire=0");
}

TEST_F(ParticleInstances, TheCheckCountsBrokenStainsShapesAndChunks) {
    ps.addSplat({1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.2f);
    ps.addLongShotTrail({0.0f, 2.0f, 0.0f}, {60.0f, 2.0f, 0.0f});  // long but thin: fine
    std::string text;
    EXPECT_EQ(ps.debugDump(text), 0);
    EXPECT_TRUE(text.empty());

    // Element [3][3] is the homogeneous w, which is 1 in any matrix that only moves, turns and
    // scales; another value rescales the whole shape once divided by it.
    ps.stains[0].model[3][3] = 2.0f;  // no longer a point
    ps.spawnBlastFlash({1.0f, 2.0f, 1.0f}, 10.0f);  // 6 m cubes and more
    ps.fxShapes.back().instance.model[3][3] = 0.5f;
    // One stain and the three cubes of the flash. The last cube is both too large and has a wrong
    // w, yet counts once; the thin trail still counts as fine.
    EXPECT_EQ(ps.debugDump(text), 4);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(text.rfind("fx escala=", 0), 0u) << text;  // the longest so far

    // NaN loses every comparison, so it could not win as the largest by its own value; the dump
    // gives it a scale of 1000000000 instead, which puts it ahead of the large cubes.
    ps.stains[0].model[1][1] = std::numeric_limits<float>::quiet_NaN();
    ps.debugDump(text);
    EXPECT_NE(text.find("mancha escala=1000000000.00 nan=1"), std::string::npos) << text;
}

TEST_F(ParticleInstances, AChunkIsDrawnAtItsShapeScale) {
    buildBodies();
    ps.spawnDebris({1.0f, 2.0f, 1.0f}, glm::vec3(0.0f), glm::vec3(0.3f), 0.05f, false);
    DebrisChunk& chunk = *ps.debris[0];
    // The size passed to the spawn is half an edge, so each drawn edge is 2 × 0.05 × the scale of
    // its axis: 0.1, 0.08 and 0.12 m.
    chunk.shapeScale = {1.0f, 0.8f, 1.2f};
    step();
    std::vector<ModelInstance> out;
    ps.buildDebrisInstances(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(axisLength(out[0], 0), 0.1f, 1e-5f);
    EXPECT_NEAR(axisLength(out[0], 1), 0.08f, 1e-5f);
    EXPECT_NEAR(axisLength(out[0], 2), 0.12f, 1e-5f);
    // Compared with the chunk's own transform and not with the spawn point, because the step may
    // already have moved the body.
    EXPECT_EQ(glm::vec3(out[0].model[3]), glm::vec3(chunk.transform[3]));
    EXPECT_EQ(out[0].color, glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
}

TEST_F(ParticleInstances, ShapesNarrowToAQuarterAsTheyDie) {
    ps.addShotStreak({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 5.0f});
    // This reference points into the vector, so it must not be used after the shapes are cleared
    // below.
    FxShape& core = ps.fxShapes[0];
    ASSERT_FLOAT_EQ(core.maxLife, 0.05f);
    // Half of the life is left, so the width factor is 0.25 + 0.75 × 0.5 = 0.625 of the core's 9
    // mm; at the very end it would reach 0.25.
    core.life = 0.025f;
    std::vector<ModelInstance> out;
    ps.buildFxInstances(out);
    EXPECT_NEAR(axisLength(out[0], 0), 0.625f * 0.009f, 1e-6f);
    EXPECT_NEAR(axisLength(out[0], 1), 0.625f * 0.009f, 1e-6f);
    EXPECT_NEAR(axisLength(out[0], 2), 5.0f, 1e-5f);  // the length stays

    ps.fxShapes.clear();
    ps.spawnBlastFlash({0.0f, 2.0f, 0.0f}, 1.0f);
    // Nearly dead, when a shape with a maxLife would be close to a quarter of its width. With a
    // maxLife of 0 there is no fraction of life to take, and the matrix must come out unchanged.
    ps.fxShapes[0].life = 0.001f;  // no maxLife: never narrows
    out.clear();
    ps.buildFxInstances(out);
    EXPECT_EQ(out[0].model, ps.fxShapes[0].instance.model);
}

// ---------------------------------------------------------------------------
// Effect shapes
// ---------------------------------------------------------------------------
TEST_F(ParticleInstances, AShockRingHasAtLeastTwelveSegmentsOnItsCircle) {
    struct Case {
        float radius;
        size_t segments;
    };
    // The two small rings get the minimum of 12. At 2 m the circle is about 12.57 m round, so each
    // of its 28 segments covers 0.449 m and is drawn 0.494 m long.
    for (const Case c : {Case{0.5f, 12}, Case{2.0f, 28}, Case{0.1f, 12}}) {
        ps.fxShapes.clear();
        ps.spawnShockRing({1.0f, 0.5f, 1.0f}, c.radius, 0.3f, glm::vec4(1.0f, 0.8f, 0.5f, 3.0f));
        ASSERT_EQ(ps.fxShapes.size(), c.segments) << c.radius;
        for (const FxShape& s : ps.fxShapes) {
            const glm::vec3 centre(s.instance.model[3]);
            const glm::vec3 out = centre - glm::vec3(1.0f, 0.5f, 1.0f);
            EXPECT_NEAR(glm::length(out), c.radius, 1e-4f);
            // Its length follows the tangent, 10 % longer than its share of the circle.
            const glm::vec3 along(s.instance.model[2]);
            // The vector from the ring's centre to the segment is the radius there, and a tangent
            // is perpendicular to it, so the dot product is 0.
            EXPECT_NEAR(glm::dot(glm::normalize(along), glm::normalize(out)), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::length(along), 1.1f * 6.2831f * c.radius / float(c.segments), 1e-5f);
            EXPECT_FLOAT_EQ(s.maxLife, 0.3f);
        }
    }
    ps.fxShapes.clear();
    // The number of segments depends on the radius, and NaN gives no usable number, so the ring
    // must be dropped whole.
    ps.spawnShockRing({0.0f, 0.0f, 0.0f}, std::numeric_limits<float>::quiet_NaN(), 0.3f, glm::vec4(1.0f));
    EXPECT_TRUE(ps.fxShapes.empty());
}

TEST_F(ParticleInstances, ShortStreaksTrailsAndStillBladesAddNothing) {
    ps.addShotStreak({0.0f, 2.0f, 0.0f}, {0.005f, 2.0f, 0.0f});
    ps.addLongShotTrail({0.0f, 2.0f, 0.0f}, {0.4f, 2.0f, 0.0f});
    const glm::vec3 a0(0.0f, 1.0f, 0.0f), a1(0.0f, 2.0f, 0.0f);
    // The edge is the same before and after, so the blade swept no area and gives no direction of
    // motion to build a frame from.
    ps.addTrailQuad(a0, a1, a0, a1, glm::vec4(1.0f), 0.11f);
    EXPECT_TRUE(ps.fxShapes.empty());

    ps.addShotStreak({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 1.0f});
    ASSERT_EQ(ps.fxShapes.size(), 2u);  // a hot core and a glow
    EXPECT_EQ(ps.fxShapes[0].instance.color, glm::vec4(1.0f, 0.93f, 0.7f, 3.0f));
    // The glow comes second and ends up 3 cm shorter than the 1 m shot.
    EXPECT_NEAR(axisLength(ps.fxShapes[1].instance, 2), 0.97f, 1e-5f);
    ps.addTrailQuad(a0, a1, a0 + glm::vec3(0.2f, 0.0f, 0.0f), a1 + glm::vec3(0.2f, 0.0f, 0.0f), glm::vec4(1.0f), 0.11f);
    ASSERT_EQ(ps.fxShapes.size(), 3u);
    // The quad is centred on the mean of its four corners: x is (0 + 0 + 0.2 + 0.2) / 4 = 0.1 and
    // y is (1 + 2 + 1 + 2) / 4 = 1.5.
    EXPECT_NEAR(glm::length(glm::vec3(ps.fxShapes[2].instance.model[3]) - glm::vec3(0.1f, 1.5f, 0.0f)), 0.0f, 1e-6f);
    // For a trail quad the third axis is the 4 mm thickness, whereas for a streak it is the
    // length.
    EXPECT_NEAR(axisLength(ps.fxShapes[2].instance, 2), 0.004f, 1e-6f);
}

TEST_F(ParticleInstances, AMuzzleFlashPointingStraightDownHasAValidFrame) {
    // The direction is parallel to world up, where a cross product of the two is zero and cannot
    // give a side axis, and it is 3 long, so it also has to be normalised.
    ps.spawnMuzzleFlash({0.0f, 2.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, 0.03f);
    EXPECT_EQ(ps.fxShapes.size(), 6u);  // core, jet, four petals
    EXPECT_EQ(ps.particleCount(), 4);   // two puffs of smoke, two sparks
    std::string text;
    EXPECT_EQ(ps.debugDump(text), 0) << text;
    const glm::vec3 jet(ps.fxShapes[1].instance.model[2]);
    EXPECT_NEAR(glm::normalize(jet).y, -1.0f, 1e-5f);
    ps.spawnMuzzleFlash({0.0f, 2.0f, 0.0f}, glm::vec3(0.0f), 0.03f);  // no direction: nothing
    EXPECT_EQ(ps.fxShapes.size(), 6u);
}

TEST_F(ParticleInstances, ABlastFlashIsThreeGlowingCubesThatNeverShrink) {
    ps.spawnBlastFlash({0.0f, 2.0f, 0.0f}, 1.0f);
    ASSERT_EQ(ps.fxShapes.size(), 3u);
    for (const FxShape& s : ps.fxShapes) {
        EXPECT_FLOAT_EQ(s.life, 0.04f);
        // This zero is what keeps the cubes at full width until they go, since narrowing needs a
        // maxLife.
        EXPECT_FLOAT_EQ(s.maxLife, 0.0f);
        EXPECT_EQ(s.instance.color.a, 3.0f);
        const float edge = axisLength(s.instance, 0);
        // Edges range from 0.6 to 1.2 times the size argument, which is 1 here; the small margins
        // absorb float rounding.
        EXPECT_GE(edge, 0.6f - 1e-5f);
        EXPECT_LT(edge, 1.2f + 1e-5f);
        EXPECT_NEAR(axisLength(s.instance, 1), edge, 1e-5f);
    }
}
