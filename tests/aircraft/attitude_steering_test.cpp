// The seaplane's attitude steering as pure arithmetic: the trim, the bank
// limit, the take-off attitude on the floats, the ground floor of a dive and
// the nose drop in a stall.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/AttitudeSteering.h"
#include "aircraft/FlightModel.h"

namespace {

constexpr float kDegree = 0.0174533f;

// A hull pitched by `pitch` (nose up positive) heading along +z at `speed`.
AttitudeInput pitched(float pitch, float speed) {
    AttitudeInput in;
    in.nose = glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    in.up = glm::vec3(0.0f, std::cos(pitch), -std::sin(pitch));
    in.velocity = glm::vec3(0.0f, 0.0f, speed);
    in.dt = 10.0f;  // long enough that the rates reach their targets in one call
    return in;
}

FlightModel fullAuthority() {
    FlightModel m(aircraftType(0));
    m.controlAuthority = 1.0f;
    return m;
}

TEST(AttitudeSteering, TrimHoldsTheWeightAndIsClampedAtLowAndHighSpeed) {
    const FlightModel m(aircraftType(0));
    const std::pair<float, float> rows[] = {{35.0f, 0.162f}, {60.0f, 0.007f}, {30.0f, 0.24f}, {15.0f, 0.24f},
                                            {200.0f, -0.06f}};
    for (const auto& [speed, trim] : rows) EXPECT_NEAR(trimAngleOfAttack(m, speed, 0.0f, 0.0f, 9.81f), trim, 0.001f) << speed;
    // Banked, more lift is needed.
    EXPECT_GT(trimAngleOfAttack(m, 60.0f, 0.0f, 0.8f, 9.81f), trimAngleOfAttack(m, 60.0f, 0.0f, 0.0f, 9.81f) + 0.02f);
}

TEST(AttitudeSteering, BankLimitGrowsWithSpeedAndHeight) {
    const FlightModel m(aircraftType(0));
    struct Row {
        float speed, height, limit;
    };
    const Row rows[] = {
        {40.0f, 0.0f, 0.2f},    // at the surface
        {40.0f, 100.0f, 0.96f}, // the load factor's limit
        {60.0f, 100.0f, 1.05f}, // the full bank
        {30.0f, 100.0f, 0.0f},  // too slow for any turn by the load factor (the steering keeps 0.12)
    };
    for (const Row& row : rows)
        EXPECT_NEAR(steeringBankLimit(m, row.speed, row.height), row.limit, 0.015f) << row.speed << " " << row.height;
}

TEST(AttitudeSteering, AtRestWithoutAuthorityTheHullKeepsItsRates) {
    FlightModel m(aircraftType(0));
    AttitudeInput in = pitched(0.0f, 0.0f);
    in.floatSum = 0.47f;
    in.angularVelocity = glm::vec3(0.1f, -0.2f, 0.3f);
    in.throttle = 1.0f;
    in.rudder = 1.0f;
    const AttitudeResult out = steerAttitude(m, in);
    EXPECT_FLOAT_EQ(out.angularVelocity.x, 0.1f);
    EXPECT_FLOAT_EQ(out.angularVelocity.y, -0.2f);
    EXPECT_FLOAT_EQ(out.angularVelocity.z, 0.3f);
}

TEST(AttitudeSteering, OnTheFloatsTheNoseIsHeldAtTheTakeOffAttitude) {
    FlightModel m = fullAuthority();
    const float rotate = 1.05f * m.stallSpeed();
    struct Row {
        float speed, throttle, attitudeDeg;
    };
    const Row rows[] = {{10.0f, 0.3f, 3.5f}, {10.0f, 1.0f, 5.0f}, {rotate, 1.0f, 10.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        const auto pitchCommand = [&](float pitchDeg) {
            AttitudeInput in = pitched(pitchDeg * kDegree, row.speed);
            in.velocity = row.speed * in.nose;
            in.floatSum = 0.3f;
            in.throttle = row.throttle;
            return -steerAttitude(m, in).angularVelocity.x;  // nose-up rate
        };
        EXPECT_NEAR(pitchCommand(row.attitudeDeg), 0.0f, 1e-3f);
        EXPECT_GT(pitchCommand(row.attitudeDeg - 1.0f), 0.01f);
        EXPECT_LT(pitchCommand(row.attitudeDeg + 1.0f), -0.01f);
        // Close to the stall the nose-up command fades with the lift margin.
        const float full = pitchCommand(row.attitudeDeg - 1.0f);
        m.liftMargin = 0.5f;
        EXPECT_NEAR(pitchCommand(row.attitudeDeg - 1.0f), 0.5f * full, 1e-4f);
        m.liftMargin = 1.0f;
    }
    // Below planing speed the nose is left alone.
    AttitudeInput slow = pitched(0.0f, 6.0f);
    slow.floatSum = 0.3f;
    slow.throttle = 1.0f;
    EXPECT_FLOAT_EQ(steerAttitude(m, slow).angularVelocity.x, 0.0f);
}

TEST(AttitudeSteering, ADiveAimedIntoTheSeaIsFlattenedNearTheSurface) {
    FlightModel m = fullAuthority();
    const float speed = 40.0f;
    const float height = 5.0f;
    const float floorAngle = std::asin((0.3f * height + 1.2f) / speed);
    const float trim = trimAngleOfAttack(m, speed, height, 0.0f, 9.81f);
    const auto noseUpRate = [&](float pitch, float h) {
        AttitudeInput in = pitched(pitch, speed);
        in.mouseSteering = true;
        in.aim = glm::vec3(0.0f, -0.9f, 0.44f);
        in.height = h;
        in.airTime = 5.0f;
        return -steerAttitude(m, in).angularVelocity.x;
    };
    EXPECT_NEAR(noseUpRate(-floorAngle + trim, height), 0.0f, 1e-3f);
    EXPECT_NEAR(noseUpRate(0.0f, 100.0f), -m.maxPitchRate, 1e-3f);  // high up the dive is granted
}

TEST(AttitudeSteering, InAStallTheNoseDropsAtHalfRateWhateverTheAim) {
    FlightModel m = fullAuthority();
    m.stalled = 1;
    m.angleOfAttack = 0.4f;
    m.liftMargin = 0.0f;
    for (const glm::vec3 aim : {glm::vec3(0.0f, 0.9f, 0.4f), glm::vec3(0.0f, -0.9f, 0.4f), glm::vec3(0.0f)}) {
        AttitudeInput in = pitched(0.3f, 30.0f);
        in.mouseSteering = true;
        in.aim = aim;
        in.height = 200.0f;
        in.airTime = 5.0f;
        const AttitudeResult out = steerAttitude(m, in);
        EXPECT_NEAR(-out.angularVelocity.x, -0.5f * m.maxPitchRate, 1e-3f);
        EXPECT_NEAR(out.shake, 0.3f, 1e-4f);  // the buffet at zero lift margin
    }
}

}  // namespace
