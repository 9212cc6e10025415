// The submarine's on-board systems, one sub-step at a time (see SubmarineSystems.h).
#include "ocean/SubmarineSystems.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;


float moveToward(float value, float target, float maxStep) {
    if (value < target) return std::min(value + maxStep, target);
    return std::max(value - maxStep, target);
}

}  // namespace

const SubmarineSpec& submarineSpecDsv() {
    static const SubmarineSpec dsv;
    return dsv;
}

float submarineSurfaceTemperature(float daylight, float snowCover) {
    return (1.0f - daylight) * 17.0f + daylight * 23.0f - snowCover * 14.0f;
}

void SubmarineSystems::damageHull(float amount) {
    if (wrecked) return;
    hull = std::max(0.0f, hull - amount);
    creakTimer = std::min(creakTimer, 0.4f);
}

bool SubmarineSystems::takeHarpoon() {
    if (harpoonsLeft <= 0 || wrecked) return false;
    --harpoonsLeft;
    return true;
}

void SubmarineSystems::step(SubmarineEvents& events, float dt, const SubmarineControls& controls,
                            const SubmarineEnv& env, bool manned) {
    events = SubmarineEvents{};
    const float a = std::max(env.depth, 0.0f);

    // Depth, the smoothed vertical speed and the water around the hull.
    depth = a;
    heightAboveFloor = std::max(env.floorClearance, 0.0f);
    if (started && dt > 0.00001f)
        verticalSpeed += ((previousDepth - env.depth) / dt - verticalSpeed) * std::min(4.0f * dt, 1.0f);
    previousDepth = env.depth;
    started = true;
    waterTemperature = std::exp(-a / 55.0f) * (env.surfaceTemperature - 4.0f) + 4.0f;
    depthRatio = a / spec.testDepth;

    // A wreck only sinks nose down.
    if (wrecked) {
        throttle = 0.0f;
        rudder = 0.0f;
        targetVerticalSpeed = -1.2f;
        surfaceBuoyancy = 0.55f;
        warnings = 0;
        return;
    }

    // Ballast: without power the tanks can be blown but not flooded.
    const bool powered = battery > 0.0f;
    float d = manned ? std::clamp(controls.dive, -1.0f, 1.0f) : 0.0f;
    if (!powered && d < 0.0f) d = 0.0f;
    const float ballastTarget = 0.5f - 0.5f * d;
    const float before = ballast;
    ballast = moveToward(ballast, ballastTarget, spec.ballastRate * dt);
    ballastSoundTimer -= dt;
    if (std::fabs(ballast - before) > 0.0001f && std::fabs(ballastTarget - ballast) > 0.2f &&
        ballastSoundTimer <= 0.0f && env.submersion > 0.3f) {
        events.ballastMoving = true;
        ballastSoundTimer = 2.5f;
    }
    targetVerticalSpeed = (0.5f - ballast) * 2.0f * spec.maxVerticalSpeed - spec.maxVerticalSpeed * flooding * 0.9f;
    surfaceBuoyancy = 1.24f - std::max(ballast - 0.5f, 0.0f) - 0.3f * flooding;

    // Throttle and rudder follow the pilot while there is power.
    const bool driven = manned && powered;
    const float t = driven ? std::clamp(controls.throttle, -1.0f, 1.0f) : 0.0f;
    const float r = driven ? std::clamp(controls.rudder, -1.0f, 1.0f) : 0.0f;
    throttle += (t - throttle) * std::min(2.2f * dt, 1.0f);
    rudder += (r - rudder) * std::min(3.0f * dt, 1.0f);

    // Battery and air are spent only with a pilot aboard.
    if (manned) {
        const float drain = 0.78f * std::fabs(throttle) + 0.12f + 0.1f * std::fabs(rudder) +
                            (lightsOn ? 0.1f : 0.0f) + 0.2f * std::fabs(d);
        battery = std::max(0.0f, battery - drain * dt / (spec.batteryMinutes * 60.0f));
        air = std::max(0.0f, air - dt / (spec.airMinutes * 60.0f));
    }

    // Pressure past the test depth, growing with the square toward the crush depth.
    const float over = (a - spec.testDepth) / std::max(spec.crushDepth - spec.testDepth, 1.0f);
    if (over > 0.0f) hull = std::max(0.0f, hull - (0.125f * over * over + 0.008f) * dt);

    // Creaks come faster from a weak hull and deeper water.
    creakTimer -= dt * (hull < 0.6f ? 1.6f : 1.0f);
    if (a > 55.0f && creakTimer <= 0.0f) {
        const float c = std::clamp(depthRatio, 0.0f, 1.3f) / 1.3f;
        events.creak = true;
        events.creakVolume = std::clamp((1.0f - hull) * 0.3f + c * 0.7f + 0.3f, 0.0f, 1.0f);
        creakSeed = creakSeed * 1664525u + 1013904223u;
        const float u = float((creakSeed >> 8) & 0xFFFFu) / 65535.0f;
        creakTimer = (26.0f - 23.0f * c) * (0.6f + 0.8f * u);
    }

    // A weak hull under water lets the sea into the cabin; reported once per episode.
    bool floodingNow = false;
    if (hull < 0.5f && env.submersion > 0.5f) {
        if (!floodReported) events.floodingStarted = true;
        floodReported = true;
        floodingNow = true;
        flooding = std::min(1.0f, flooding + (0.5f - hull) * dt * (0.0006f * a + 0.02f));
    } else {
        floodReported = false;
    }

    if (hull <= 0.0f) {
        wrecked = true;
        events.hullGaveWay = true;
        return;
    }

    // The sonar turns while there is power.
    if (powered) {
        sonarPhase += dt * kTwoPi / spec.sonarPeriod;
        if (sonarPhase >= kTwoPi) {
            sonarPhase -= kTwoPi;
            if (manned) events.ping = true;
        }
    }

    warnings = 0;
    if (air < 0.12f) warnings |= kSubWarnAir;
    if (hull < 0.7f) warnings |= kSubWarnHull;
    if (depthRatio > 0.92f) warnings |= kSubWarnDepth;
    if (battery < 0.15f) warnings |= kSubWarnBattery;
    if (floodingNow) warnings |= kSubWarnFlooding;

    alarmTimer -= dt;
    if (manned && (warnings & (kSubWarnDepth | kSubWarnFlooding)) && alarmTimer <= 0.0f) {
        events.alarm = true;
        alarmTimer = 1.6f;
    }
}
