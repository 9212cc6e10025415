// The seaplane on the open sea laid over the flat test map (sea at 420 m):
// floating at rest, and the take-off run flown by the test controls.
#include <algorithm>
#include <cmath>

#include "aircraft/Seaplane.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class SeaplaneWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    Seaplane& spawn(const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f), float heading = 0.0f) {
        Seaplane* plane = spawnPlane(*world, 0, at, heading);
        EXPECT_NE(plane, nullptr);
        return *plane;
    }
    BodyId body(const Seaplane& plane) const { return plane.body->body; }
    glm::vec3 position(const Seaplane& plane) const { return world->physics.bodyPosition(body(plane)); }
    glm::mat4 frame(const Seaplane& plane) const { return world->physics.bodyTransform(body(plane)); }
    float bank(const Seaplane& plane) const {
        const glm::mat4 m = frame(plane);
        return std::atan2(glm::normalize(glm::vec3(m[0])).y, glm::normalize(glm::vec3(m[1])).y);
    }
};

TEST_F(SeaplaneWorld, APlaneAtRestFloatsAtItsRestDepth) {
    Seaplane& plane = spawn();
    EXPECT_NEAR(position(plane).y, kSea + 1.6f, 1e-3f);  // the keels 0.35 m under the calm level
    EXPECT_FLOAT_EQ(planeHeightAboveSurface(*world, plane), 0.0f);
    run(5 * 60);
    EXPECT_NEAR(plane.floatLoad, 0.47f, 0.05f);
    EXPECT_NEAR(position(plane).y, kSea + 1.6f, 0.12f);
    EXPECT_GT(glm::normalize(glm::vec3(frame(plane)[1])).y, 0.99f);
    EXPECT_LT(world->physics.linearVelocity(body(plane)).y, 0.2f);
    EXPECT_FALSE(plane.wrecked);
}

TEST_F(SeaplaneWorld, TheTestControlsTakeOffAndClimbWithinTheLimits) {
    Seaplane& plane = spawn();
    FlightModel& fm = plane.model;
    for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture})
        fm.operate(static_cast<int>(c), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::FuelPump), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::Primer), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::Magnetos), 1);
    fm.control(CockpitControl::Flaps) = 2;
    setPlaneTestControls(*world, 0, 0.0f, 0.0f, glm::vec3(0.0f), false, true);
    run(2 * 60);
    ASSERT_EQ(fm.engineState, FlightModel::EngineState::Running);

    const float up6 = 6.0f * 0.0174533f;
    setPlaneTestControls(*world, 0, 1.0f, 0.0f, glm::vec3(0.0f, std::sin(up6), std::cos(up6)), true, false);
    const glm::vec3 start = position(plane);
    float liftOffTime = -1.0f;
    float liftOffDistance = 0.0f;
    float maxBank = 0.0f;
    float maxSpeed = 0.0f;
    float height = 0.0f;
    for (int frame = 0; frame < 80 * 60 && height < 60.0f; ++frame) {
        run(1);
        height = planeHeightAboveSurface(*world, plane);
        if (liftOffTime < 0.0f && plane.airTime > 0.5f) {
            liftOffTime = float(frame) / 60.0f;
            const glm::vec3 d = position(plane) - start;
            liftOffDistance = std::sqrt(d.x * d.x + d.z * d.z);
        }
        maxBank = std::max(maxBank, std::abs(bank(plane)));
        maxSpeed = std::max(maxSpeed, plane.speed);
    }
    EXPECT_GT(liftOffTime, 0.0f);
    EXPECT_LE(liftOffTime, 35.0f);
    EXPECT_LE(liftOffDistance, 600.0f);
    EXPECT_GE(height, 60.0f);
    EXPECT_LT(maxBank, 35.0f * 0.0174533f);
    EXPECT_LT(maxSpeed, 70.0f);
    EXPECT_FALSE(plane.wrecked);
    std::printf("take-off after %.1f s and %.0f m; top speed %.1f m/s, bank %.1f deg\n", liftOffTime, liftOffDistance,
                maxSpeed, maxBank * 57.29578f);
}

}  // namespace
