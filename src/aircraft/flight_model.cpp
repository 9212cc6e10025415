// The seaplane's flight model: the flight step and aerodynamics, the piston
// engine and its hand start, the cockpit controls and the start checklist.
// Plain data and arithmetic; the World owns one model per plane and feeds it.
#include "aircraft/FlightModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"

namespace {

// Simulates one aircraft step by step: engine state first, then aerodynamic force, then the limits
// that jam flaps, tear off water rudders or destroy the airframe. Cockpit input arrives in two
// ways: operate() moves the stored control positions between steps, while throttle and a held
// starter come in with each step() call. The engine and aerodynamics read those positions back
// through control(), so the two halves meet in the shared model fields. One-step happenings are
// reported in FlightEvents, while the failure field keeps the last reason until something replaces
// it. The checklist and text functions at the end read the state without changing it.
constexpr float kGravity = 9.81f;
constexpr float kSeaLevelDensity = 1.225f;
constexpr float kMaxAttack = 0.5236f;      // 30°
constexpr float kStallDepthSpan = 0.17453f;  // full stall depth 10° past the stall
constexpr float kStallFade = 0.05236f;       // lift margin falls over the last 3°
// About 1.5° in radians. Once stalled, the attack angle must come back this far inside the limit
// before the stall ends.
constexpr float kStallHysteresis = 0.026f;
constexpr float kMaxLoad = 58.86f;           // 6 g per kilogram
// Oil below this counts as cold in three places that must agree: running power, the primer needed
// to catch, and the checklist.
constexpr float kWarmOil = 40.0f;

const AircraftParams kAircraftTypes[] = {AircraftParams{}};

// x moves toward target by at most step, without overshooting.
float stepToward(float x, float target, float step) {
    if (x < target) return std::min(x + step, target);
    return std::max(x - step, target);
}

// Any non-zero position counts as on, so this suits the two-position controls. The four-position
// dials are compared by number instead.
bool on(const FlightModel& m, CockpitControl c) { return m.control(c) != 0; }

const char* const kFlapNames[4] = {"RECOGIDOS", "ASCENSO", "DESPEGUE", "ATERRIZAJE"};
const char* const kMagnetoNames[4] = {"NO", "IZQUIERDO", "DERECHO", "AMBOS"};

const CockpitControlRow kCockpitRows[kCockpitControlCount] = {
    {{0.5f, -0.1f, 1.18f}, 0.065f, CockpitControl::Master, "MASTER"},
    {{0.37f, -0.1f, 1.18f}, 0.065f, CockpitControl::Magnetos, "MAGNETOS"},
    {{0.5f, -0.23f, 1.18f}, 0.065f, CockpitControl::Lights, "LUCES"},
    {{0.37f, -0.23f, 1.18f}, 0.065f, CockpitControl::Starter, "ARRANQUE"},
    {{0.5f, -0.4f, 1.18f}, 0.065f, CockpitControl::FuelSelector, "SELECTOR DE COMBUSTIBLE"},
    {{0.37f, -0.4f, 1.17f}, 0.065f, CockpitControl::Primer, "CEBADOR"},
    {{-0.06f, 0.39f, 1.05f}, 0.06f, CockpitControl::Mixture, "MEZCLA"},
    {{0.0f, -0.2f, 0.8f}, 0.09f, CockpitControl::FuelPump, "BOMBA DE COMBUSTIBLE"},
    {{0.0f, -0.2f, 0.55f}, 0.09f, CockpitControl::Flaps, "FLAPS"},
    {{0.0f, -0.2f, 0.3f}, 0.09f, CockpitControl::WaterRudders, "TIMONES DE AGUA"},
};

}  // namespace

// Out-of-range indices are clamped to the nearest row, so the returned reference is valid for any
// index. It points at static storage.
const AircraftParams& aircraftType(int index) {
    constexpr int last = static_cast<int>(std::size(kAircraftTypes)) - 1;
    return kAircraftTypes[std::clamp(index, 0, last)];
}

FlightModel::FlightModel(const AircraftParams& row) {
    // Copies the row into the base part of the model, so every method reads the parameters as its
    // own fields. This has to come before the next line, which fills the tank from the capacity
    // just copied.
    static_cast<AircraftParams&>(*this) = row;
    fuel = fuelCapacity;
}

bool FlightModel::hasPower() const { return on(*this, CockpitControl::Master) && battery > 0.02f; }

// Checks power again as well as the switch, because the switch stays in its on position when the
// battery runs down or Master is turned off.
bool FlightModel::landingLightOn() const { return on(*this, CockpitControl::Lights) && hasPower(); }

int FlightModel::flapIndex() const { return std::clamp(control(CockpitControl::Flaps), 0, 3); }

// The angle where the linear lift line reaches maxLift. Flap lift is left out because computeAero
// adds it to both the line and the maximum, which leaves the crossing angle unchanged.
float FlightModel::stallAngle() const { return (maxLift - liftAtZero) / std::max(liftSlope, 0.5f); }

// The angle where the linear lift line reaches a coefficient of -1. Flap lift raises the line but
// not that limit, so extending flaps moves this angle further negative.
float FlightModel::negativeStallAngle() const {
    return (-1.0f - liftAtZero - flapLift[flapIndex()]) / std::max(liftSlope, 0.5f);
}

// Solves weight = lift for speed at sea-level density. With mass 1000, a lift coefficient of 2 and
// 20 of wing area, 19620 / 49 is about 400, so the result is about 20 m/s. The floors keep the
// divisor above zero.
float FlightModel::stallSpeed() const {
    const float lift = std::max(maxLift + flapLift[flapIndex()], 0.2f);
    return std::sqrt(2.0f * mass * kGravity / (lift * std::max(wingArea, 1.0f) * kSeaLevelDensity));
}

// With floats this rests on the immersion stored by step(), otherwise on the stored height, so the
// answer is as fresh as the last step.
bool FlightModel::touchingSurface() const {
    return hasFloats ? floatImmersion > 0.2f : heightAboveSurface < 2.0f;
}

// ---------------------------------------------------------------------------
// Flight step
// ---------------------------------------------------------------------------

void FlightModel::step(FlightEvents& events, float dt, const FlightControls& input, const AirData& air) {
    // Events are wiped at the start of each step, so the caller must read them before stepping
    // again.
    events = FlightEvents{};
    // A long frame is cut to 0.1 s, which bounds how far the timers and gauges can move in one
    // call. A negative dt becomes zero.
    dt = std::clamp(dt, 0.0f, 0.1f);
    floatImmersion = std::clamp(air.floatLoad, 0.0f, 1.0f);
    heightAboveSurface = air.heightAboveSurface;

    // The engine goes first because computeAero turns this step's rpm and engine state into
    // thrust. The limit checks further down then need the airspeed that computeAero stores.
    stepEngine(dt, input, events);
    computeAero(air, events);

    // Contact with the water (or the ground) and time aloft.
    if (touchingSurface()) {
        airborneTime = 0.0f;
        // After a landing the flag stays set until the throttle is opened past half on the
        // surface. Until then startChecklistStep() gives no takeoff advice to a plane that has
        // just arrived.
        if (input.throttle > 0.5f) airborne = 0;
    } else {
        airborneTime += dt;
    }
    // Two seconds clear of the surface are needed, so a bounce or a wave crest doesn't count as
    // flight.
    if (airborneTime > 2.0f) airborne = 1;

    // Extended flaps above their speed jam.
    if (control(CockpitControl::Flaps) > 0 && !flapsJammed && airspeed > flapSpeedLimit) {
        // The time must be unbroken: one step at or below the limit resets it. Jamming leaves the
        // flaps where they are, and operate() then refuses to move them.
        flapOverspeedTime += dt;
        if (flapOverspeedTime > 1.5f) {
            flapsJammed = 1;
            events.flapsJammed = 1;
        }
    } else {
        flapOverspeedTime = 0.0f;
    }

    // Lowered water rudders tear off when run fast through the water.
    if (on(*this, CockpitControl::WaterRudders) && !rudderTorn && floatImmersion > 0.2f &&
        airspeed > waterRudderSpeedLimit) {
        rudderOverspeedTime += dt;
        if (rudderOverspeedTime > 2.0f) {
            rudderTorn = 1;
            // Torn rudders are put in the raised position, so the checklist stops asking for them
            // to be raised.
            control(CockpitControl::WaterRudders) = 0;
            events.ruddersTorn = 1;
        }
    } else {
        rudderOverspeedTime = 0.0f;
    }

    // Overspeed warning, repeated while it lasts.
    overspeedWarnCooldown = std::max(overspeedWarnCooldown - dt, 0.0f);
    if (airspeed > neverExceedSpeed && overspeedWarnCooldown <= 0.0f && !destroyed) {
        events.overspeedWarning = 1;
        overspeedWarnCooldown = 0.8f;
    }

    // Held well past the never-exceed speed the airframe fails.
    if (airspeed > 1.12f * neverExceedSpeed && !destroyed) {
        overspeedTime += dt;
        if (overspeedTime >= 3.0f) {
            events.structuralFailure = 1;
            // Sets destroyed, which blocks this branch and the overspeed warning from then on, so
            // the failure is reported once.
            wreck();
        }
    } else {
        overspeedTime = 0.0f;
    }
}

void FlightModel::computeAero(const AirData& air, FlightEvents& events) {
    const glm::vec3 v(std::clamp(air.right, -400.0f, 400.0f), std::clamp(air.up, -400.0f, 400.0f),
                      std::clamp(air.forward, -400.0f, 400.0f));
    airspeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Speed used for forces and thrust is capped at 1.25 times the never-exceed speed, which
    // bounds dynamic pressure in a runaway dive. The stored airspeed stays uncapped for the limit
    // checks.
    const float vq = std::min(airspeed, 1.25f * neverExceedSpeed);
    const float h = std::clamp(air.heightAboveSurface, -500.0f, 20000.0f);
    // Density falls by a factor of e every 8500 m: at that height it is about 0.45 instead of
    // 1.225.
    const float rho = kSeaLevelDensity * std::exp(-h / 8500.0f);
    const int f = flapIndex();
    const bool moving = airspeed > 0.5f;

    float alpha = 0.0f;
    float beta = 0.0f;
    if (moving) {
        // Sinking air velocity gives a positive angle: 2 down and 20 forward is atan(0.1), about
        // 5.7°. The floor of 1 on forward speed keeps the angle finite when the plane drops
        // vertically or slides backwards.
        alpha = std::atan2(-v.y, std::max(v.z, 1.0f));
        beta = std::asin(std::clamp(v.x / airspeed, -1.0f, 1.0f));
    }
    alpha = std::clamp(alpha, -kMaxAttack, kMaxAttack);
    angleOfAttack = alpha;

    // Lift: linear between the stalls, falling off by up to 40 % past them.
    const float slope = std::max(liftSlope, 0.5f);
    const float stallPos = (maxLift - liftAtZero) / slope;
    const float stallNeg = (-1.0f - liftAtZero - flapLift[f]) / slope;
    float depth = 0.0f;
    float cl = 0.0f;
    if (alpha > stallPos) {
        depth = std::clamp((alpha - stallPos) / kStallDepthSpan, 0.0f, 1.0f);
        // At 5° past the stall depth is 0.5, leaving 80 % of the maximum lift. At zero depth this
        // equals the linear formula, so lift doesn't jump at the boundary.
        cl = (1.0f - 0.4f * depth) * (maxLift + flapLift[f]);
    } else if (alpha < stallNeg) {
        depth = std::clamp((stallNeg - alpha) / kStallDepthSpan, 0.0f, 1.0f);
        cl = -(1.0f - 0.4f * depth);
    } else {
        cl = slope * alpha + liftAtZero + flapLift[f];
    }
    const float cd = zeroDrag + inducedDrag * cl * cl + flapDrag[f] + depth * stallDrag;

    glm::vec3 force(0.0f);
    if (moving) {
        const float q = 0.5f * rho * vq * vq * wingArea;
        const float fwd = std::max(v.z, 1.0f);
        // Perpendicular to the motion in the up-forward plane: the dot product of (fwd, -v.y) with
        // (v.y, fwd) is zero. In a descent the lift therefore tilts forward.
        const glm::vec3 liftDir = glm::vec3(0.0f, fwd, -v.y) / std::sqrt(fwd * fwd + v.y * v.y);
        force = liftDir * (q * cl) - v / airspeed * (q * cd);
        force.x -= q * sideForce * beta;
        const float limit = kMaxLoad * mass;
        const float length = std::sqrt(force.x * force.x + force.y * force.y + force.z * force.z);
        // Scales the whole vector so that its direction survives the 6 g cap. Thrust is added
        // afterwards and lies outside the cap.
        if (length > limit) force *= limit / length;
    }

    thrust = 0.0f;
    if (engineState == EngineState::Running) {
        const float spread = std::max(maxRpm - idleRpm, 1.0f);
        const float share = std::clamp((rpm - idleRpm) / spread, 0.0f, 1.0f);
        float power = 0.06f + 0.94f * share;
        if (oilTemperature < kWarmOil) power *= 0.8f;
        if (control(CockpitControl::Magnetos) != 3) power *= 0.93f;
        // Constant power gives less thrust as speed rises, and maxThrust takes over at low speed,
        // where the division would grow too large. The power share runs from 6 % at idle to 100 %;
        // cold oil on a single magneto leaves 0.8 × 0.93 = 74 % of it.
        thrust = std::min(propEfficiency * enginePower / std::max(vq, 1.0f), maxThrust) * power;
    }
    aeroForce = force;
    aeroForce.z += thrust;

    const float authority = std::clamp(airspeed / std::max(controlSpeed, 1.0f), 0.0f, 1.0f);
    // Squared to follow dynamic pressure: at half of controlSpeed the controls have a quarter of
    // their effect.
    controlAuthority = authority * authority;

    // The stall band, with a little hysteresis so the stall is entered once.
    if (airspeed > 8.0f) {
        // Falls from 1 to 0 over the last 3° before the positive stall, so it reads 0.5 at 1.5°
        // short of it.
        liftMargin = 1.0f - std::clamp((alpha - (stallPos - kStallFade)) / kStallFade, 0.0f, 1.0f);
        if (destroyed) {
            stalled = 0;
        } else {
            const float m = stalled ? kStallHysteresis : 0.0f;
            const bool inStall = alpha > stallPos - m || alpha < stallNeg + m;
            if (inStall && !stalled) events.stallEntered = 1;
            stalled = inStall ? 1 : 0;
        }
    } else {
        stalled = 0;
        liftMargin = 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Engine and battery
// ---------------------------------------------------------------------------

void FlightModel::stepEngine(float dt, const FlightControls& input, FlightEvents& events) {
    // Broken is final here: the gauges run down to rest and the early return skips fuel, battery
    // and starter.
    if (engineState == EngineState::Broken) {
        cranking = 0;
        rpm = stepToward(rpm, 0.0f, 900.0f * dt);
        oilPressure = stepToward(oilPressure, 0.0f, 30.0f * dt);
        manifoldPressure = stepToward(manifoldPressure, 29.9f, 30.0f * dt);
        oilTemperature = stepToward(oilTemperature, 18.0f, 0.15f * dt);
        fuelPressure = std::max(fuelPressure - 0.15f * dt, 0.0f);
        return;
    }
    const float t = std::clamp(input.throttle, 0.0f, 1.0f);
    const float spread = std::max(maxRpm - idleRpm, 1.0f);
    const bool bothMagnetos = control(CockpitControl::Magnetos) == 3;

    if (engineState == EngineState::Running) {
        cranking = 0;
        crankTime = 0.0f;
        floodClearTime = 0.0f;
        bool quits = !on(*this, CockpitControl::Mixture) || control(CockpitControl::Magnetos) == 0;
        // A closed selector lets the engine run on for two seconds. Reopening it sooner clears the
        // timer.
        if (!on(*this, CockpitControl::FuelSelector)) {
            starveTime += dt;
            if (starveTime >= 2.0f) {
                quits = true;
                events.startFailed = 1;
                failure = StartFailure::NoFuel;
            }
        } else {
            starveTime = 0.0f;
        }
        // Burn runs from 15 % of fuelBurn at closed throttle to 100 % at full; half throttle uses
        // 57.5 %.
        fuel = std::max(fuel - (0.15f + 0.85f * t) * fuelBurn * dt, 0.0f);
        if (fuel <= 0.0f) {
            events.fuelExhausted = 1;
            failure = StartFailure::NoFuel;
            quits = true;
        }
        if (!quits) {
            rpm = stepToward(rpm, t * spread + idleRpm - (bothMagnetos ? 0.0f : 80.0f), 900.0f * dt);
            manifoldPressure = stepToward(manifoldPressure, 12.0f + 24.5f * t, 30.0f * dt);
            const float share = std::clamp((rpm - idleRpm) / spread, 0.0f, 1.0f);
            oilPressure = stepToward(oilPressure, 70.0f + 20.0f * share, 30.0f * dt);
            // Warming from 18 to the 40 that counts as warm takes about 22 / 2.3 = 9.6 s.
            oilTemperature = stepToward(oilTemperature, 75.0f + 12.0f * t, 2.3f * dt);
            fuelPressure = stepToward(fuelPressure, 5.0f, 4.0f * dt);
            if (on(*this, CockpitControl::Master)) battery = std::min(battery + 0.01f * dt, 1.0f);
            return;
        }
        events.engineStopped = 1;
        // There is no return here: the stopped engine continues into the code below in the same
        // step, so a held starter can begin cranking at once.
        engineState = EngineState::Off;
        starveTime = 0.0f;
    }

    // Not running: the starter, the battery and the cooling engine.
    const bool starterAble = on(*this, CockpitControl::Master) && battery > 0.1f;
    if (input.starterHeld && starterAble) {
        if (!cranking) {
            events.starterEngaged = 1;
            // A new attempt clears the old reason, except on a flooded engine, whose message must
            // stay until it is cleared.
            if (engineState != EngineState::Flooded) failure = StartFailure::None;
        }
        cranking = 1;
    } else {
        if (input.starterHeld) failure = StartFailure::NoBattery;
        cranking = 0;
    }

    if (on(*this, CockpitControl::Master)) {
        const float drain = 0.0008f + (on(*this, CockpitControl::Lights) ? 0.0015f : 0.0f);
        battery = std::max(battery - drain * dt, 0.0f);
    } else if (battery < 0.5f) {
        // With Master off a weak battery recovers to half charge, enough to crank again after a
        // wait.
        battery = std::min(battery + 0.01f * dt, 0.5f);
    }

    fuelPressure = std::max(fuelPressure - 0.15f * dt, 0.0f);
    oilTemperature = stepToward(oilTemperature, 18.0f, 0.15f * dt);
    manifoldPressure = stepToward(manifoldPressure, 29.9f, 30.0f * dt);

    if (!cranking) {
        crankTime = 0.0f;
        floodClearTime = 0.0f;
        // Releasing the starter ends a cranking attempt, but Flooded is kept and has to be cleared
        // by the procedure below.
        if (engineState == EngineState::Cranking) engineState = EngineState::Off;
        rpm = stepToward(rpm, 0.0f, 500.0f * dt);
        oilPressure = stepToward(oilPressure, 0.0f, 30.0f * dt);
        return;
    }

    // Cranking drains no lower than 0.2, above the 0.1 the starter needs, so repeated attempts
    // alone can't lock it out.
    if (battery > 0.2f) battery = std::max(battery - 0.04f * dt, 0.2f);
    rpm = stepToward(rpm, 120.0f, 900.0f * dt);
    oilPressure = stepToward(oilPressure, 12.0f, 30.0f * dt);

    // A flooded engine is cleared by cranking with the mixture cut and the throttle open.
    if (engineState == EngineState::Flooded) {
        failure = StartFailure::Flooded;
        if (!on(*this, CockpitControl::Mixture) && t > 0.9f) {
            floodClearTime += dt;
            if (floodClearTime >= 3.0f) {
                // Three strokes are enough for a cold start and well below the seven that flood,
                // so no more priming is needed.
                primerStrokes = 3;
                engineState = EngineState::Off;
                failure = StartFailure::None;
                crankTime = 0.0f;
                floodClearTime = 0.0f;
            }
        } else {
            floodClearTime = 0.0f;
        }
        return;
    }

    engineState = EngineState::Cranking;
    crankTime += dt;
    // The engine must turn for 1.6 s before it can catch. The checks below then run in order, and
    // the first unmet one gives the reason.
    if (crankTime < 1.6f) return;
    if (control(CockpitControl::Magnetos) == 0) {
        // Here and for a cut mixture crankTime is kept, so correcting the control while still
        // cranking lets the engine catch without another wait. The fuel and priming failures
        // restart the wait.
        failure = StartFailure::MagnetosOff;
    } else if (!on(*this, CockpitControl::Mixture)) {
        failure = StartFailure::MixtureCut;
    } else if (!on(*this, CockpitControl::FuelSelector) || fuel <= 0.0f) {
        failure = StartFailure::NoFuel;
        events.startFailed = 1;
        crankTime = 0.0f;
    } else if (fuelPressure < 3.0f) {
        failure = StartFailure::NoFuelPressure;
        events.startFailed = 1;
        crankTime = 0.0f;
    } else if (primerStrokes <= 1 && oilTemperature < kWarmOil) {
        // A cold engine needs at least two strokes and a warm one none; seven or more flood
        // either. A failed cold attempt also uses up the primer.
        failure = StartFailure::ColdEngine;
        events.startFailed = 1;
        primerStrokes = 0;
        crankTime = 0.0f;
    } else if (primerStrokes >= 7) {
        engineState = EngineState::Flooded;
        failure = StartFailure::Flooded;
        events.flooded = 1;
        crankTime = 0.0f;
        floodClearTime = 0.0f;
    } else {
        engineState = EngineState::Running;
        failure = StartFailure::None;
        events.engineStarted = 1;
        primerStrokes = 0;
        starveTime = 0.0f;
        cranking = 0;
        crankTime = 0.0f;
    }
}

void FlightModel::damageEngine(float amount) {
    // Returning early keeps Broken final, and damage that brings health to zero stops the engine
    // without marking the plane destroyed.
    if (engineState == EngineState::Broken) return;
    engineHealth = std::max(engineHealth - amount, 0.0f);
    if (engineHealth <= 0.0f) {
        engineState = EngineState::Broken;
        cranking = 0;
    }
}

void FlightModel::wreck() {
    engineState = EngineState::Broken;
    engineHealth = 0.0f;
    battery = 0.0f;
    fuelPressure = 0.0f;
    thrust = 0.0f;
    cranking = 0;
    destroyed = 1;
}

// ---------------------------------------------------------------------------
// Cockpit controls and the start checklist
// ---------------------------------------------------------------------------

bool FlightModel::operate(int controlNumber, int direction) {
    if (controlNumber < 0 || controlNumber >= kCockpitControlCount) return false;
    const auto c = static_cast<CockpitControl>(controlNumber);
    int32_t& position = controls[controlNumber];
    // Adding 3 modulo 4 steps back by one without going negative: from 0 it gives 3, so the dial
    // wraps both ways.
    const auto stepDial = [&] { position = (position + (direction < 0 ? 3 : 1)) % 4; };
    switch (c) {
    case CockpitControl::Master:
    case CockpitControl::FuelSelector:
    case CockpitControl::Mixture:
        position = position ? 0 : 1;
        return true;
    case CockpitControl::FuelPump:
        if (!on(*this, CockpitControl::FuelSelector) || fuel <= 0.0f) {
            failure = StartFailure::NoFuel;
            return false;
        }
        // Pressure leaks away at 0.15 per second while the engine is stopped, so pumping has to be
        // followed up soon. From zero, two quick strokes give 3.4, enough for the primer.
        fuelPressure = std::min(fuelPressure + 1.7f, 6.0f);
        return true;
    case CockpitControl::Primer:
        if (fuelPressure < 3.0f) {
            failure = StartFailure::NoFuelPressure;
            return false;
        }
        if (engineState != EngineState::Running && engineState != EngineState::Broken)
            primerStrokes = std::min(primerStrokes + 1, 12);
        return true;
    case CockpitControl::Magnetos:
        stepDial();
        return true;
    case CockpitControl::Starter:
        if (engineState == EngineState::Running || engineState == EngineState::Broken) return false;
        if (!on(*this, CockpitControl::Master) || battery <= 0.1f) {
            failure = StartFailure::NoBattery;
            return false;
        }
        // Acceptance leaves the position unchanged. Cranking itself comes from starterHeld in
        // step().
        return true;
    case CockpitControl::Flaps:
        if (flapsJammed) return false;
        stepDial();
        return true;
    case CockpitControl::WaterRudders:
        if (rudderTorn || !hasFloats) return false;
        position = position ? 0 : 1;
        return true;
    case CockpitControl::Lights:
        // Switching off works without power; switching on needs Master and some charge.
        if (position) {
            position = 0;
            return true;
        }
        if (!hasPower()) {
            failure = StartFailure::NoBattery;
            return false;
        }
        position = 1;
        return true;
    }
    return false;
}

// The threshold drops from 4.0 to 3.2 once primed or warm. The higher figure leaves pressure to
// spare for the primer strokes, and the lower one keeps the checklist from returning to the pump
// after a slight leak.
bool FlightModel::primedEnough() const {
    const bool primed = primerStrokes > 2 || oilTemperature >= kWarmOil;
    return fuelPressure >= (primed ? 3.2f : 4.0f);
}

// Returns the number of the next control to use, or -1 when there is nothing to advise. It is
// worked out afresh from the current state, so undoing an earlier step brings that step back.
int FlightModel::startChecklistStep() const {
    const auto next = [](CockpitControl c) { return static_cast<int>(c); };
    switch (engineState) {
    case EngineState::Broken:
        return -1;
    case EngineState::Flooded:
        // Clearing needs the mixture cut first and cranking second, matching the flooded branch of
        // stepEngine().
        return next(on(*this, CockpitControl::Mixture) ? CockpitControl::Mixture : CockpitControl::Starter);
    case EngineState::Running:
        if (!touchingSurface() || airborne) return -1;
        if (control(CockpitControl::Magnetos) != 3) return next(CockpitControl::Magnetos);
        // Position 2 is the takeoff setting. Jammed flaps are skipped because the pilot could not
        // carry out the advice.
        if (control(CockpitControl::Flaps) != 2 && !flapsJammed) return next(CockpitControl::Flaps);
        if (on(*this, CockpitControl::WaterRudders)) return next(CockpitControl::WaterRudders);
        return -1;
    case EngineState::Off:
    case EngineState::Cranking:
        break;
    }
    // The order follows what each step depends on: the pump needs the selector open, and the
    // primer needs pump pressure.
    if (!on(*this, CockpitControl::Master)) return next(CockpitControl::Master);
    if (!on(*this, CockpitControl::FuelSelector)) return next(CockpitControl::FuelSelector);
    if (!on(*this, CockpitControl::Mixture)) return next(CockpitControl::Mixture);
    if (!primedEnough()) return next(CockpitControl::FuelPump);
    if (primerStrokes < 3 && oilTemperature < kWarmOil) return next(CockpitControl::Primer);
    if (control(CockpitControl::Magnetos) != 3) return next(CockpitControl::Magnetos);
    return next(CockpitControl::Starter);
}

const CockpitControlRow* cockpitControlTable() { return kCockpitRows; }

// Gives the translated position or a live reading for a control, and an empty string for a number
// out of range.
std::string cockpitControlText(const FlightModel& model, int control) {
    if (control < 0 || control >= kCockpitControlCount) return {};
    const int32_t position = model.controls[control];
    // Keeps the name lookups inside their four entries whatever position is stored.
    const int dial = std::clamp(position, 0, 3);
    char buffer[32];
    switch (static_cast<CockpitControl>(control)) {
    case CockpitControl::Master:
    case CockpitControl::Lights:
        return tr(position ? "SI" : "NO");
    case CockpitControl::FuelSelector:
        return tr(position ? "ABIERTO" : "CERRADO");
    case CockpitControl::Mixture:
        return tr(position ? "RICA" : "CORTE");
    case CockpitControl::FuelPump:
        std::snprintf(buffer, sizeof buffer, "%.1f psi", model.fuelPressure);
        return buffer;
    case CockpitControl::Primer:
        std::snprintf(buffer, sizeof buffer, "%d", model.primerStrokes);
        return buffer;
    case CockpitControl::Magnetos:
        return tr(kMagnetoNames[dial]);
    case CockpitControl::Starter:
        return tr("mantener");
    case CockpitControl::Flaps:
        return tr(model.flapsJammed ? "TRABADOS" : kFlapNames[dial]);
    case CockpitControl::WaterRudders:
        if (model.rudderTorn) return tr("ARRANCADOS");
        return tr(position ? "BAJADOS" : "SUBIDOS");
    }
    return {};
}

const char* startFailureText(const FlightModel& model, StartFailure code) {
    switch (code) {
    case StartFailure::None: return "";
    case StartFailure::NoBattery: return tr("Sin bateria");
    case StartFailure::MagnetosOff: return tr("Gira pero no prende: magnetos apagados");
    case StartFailure::MixtureCut: return tr("Gira pero no prende: mezcla en corte");
    case StartFailure::NoFuel:
        // One code covers two causes, told apart by the fuel left now, not when the failure was
        // recorded.
        return model.fuel <= 0.0f ? tr("Tanque vacio") : tr("Sin combustible: abrir el selector");
    case StartFailure::NoFuelPressure: return tr("Sin presion de combustible: dale a la bomba de mano");
    case StartFailure::ColdEngine: return tr("Motor frio: falta cebar");
    case StartFailure::Flooded: return tr("Motor ahogado: mezcla en corte, acelerador a fondo y arranque");
    }
    return "";
}
