// The seaplane's flight model as pure code: the record, the aerodynamics, the
// airframe's limits, the hand start of the engine and the cockpit controls.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/FlightModel.h"

namespace {

// Step length in seconds. Timers build up from many such steps, so the tests look a few steps
// before and after a limit, for example at 1.45 s and 1.55 s for one of 1.5 s, rather than exactly
// on it.
constexpr float kStep = 1.0f / 60.0f;

using CC = CockpitControl;
using EngineState = FlightModel::EngineState;

// operate and cockpitControlText take a plain int, and startChecklistStep returns one so that -1
// can mean no step. control() takes the enum itself.
int idx(CC c) { return static_cast<int>(c); }

// Events of several steps, any step's flag kept.
struct EventLog {
    // Counts rather than flags, so a test can tell an event reported once from one repeated on
    // later steps.
    int starterEngaged = 0, engineStarted = 0, startFailed = 0, flooded = 0, engineStopped = 0;
    int stallEntered = 0, flapsJammed = 0, ruddersTorn = 0, overspeedWarning = 0, structuralFailure = 0;
    int fuelExhausted = 0;
    void add(const FlightEvents& e) {
        starterEngaged += e.starterEngaged;
        engineStarted += e.engineStarted;
        startFailed += e.startFailed;
        flooded += e.flooded;
        engineStopped += e.engineStopped;
        stallEntered += e.stallEntered;
        flapsJammed += e.flapsJammed;
        ruddersTorn += e.ruddersTorn;
        overspeedWarning += e.overspeedWarning;
        structuralFailure += e.structuralFailure;
        fuelExhausted += e.fuelExhausted;
    }
};

// Holds the controls and the air data constant for the whole time. The log covers this call alone,
// so an event from an earlier run does not show in it.
EventLog run(FlightModel& m, float seconds, const FlightControls& in, const AirData& air) {
    EventLog log;
    // The same object goes through all the steps, so step has to clear the flags it does not
    // raise. With stale flags the overspeed test would count far more than 5 warnings in its 240
    // steps.
    FlightEvents events;
    // Rounded, not truncated, because the float quotient can fall just below a whole number and
    // lose a step. 1.45 s gives 87 steps and kStep gives exactly one.
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        m.step(events, kStep, in, air);
        log.add(events);
    }
    return log;
}

// The values are sideways, upward and forward speed, then height, then a figure that is 0.5 for an
// aircraft afloat and 0 for one aloft.
AirData onWater(float forward = 0.0f) { return AirData{0.0f, 0.0f, forward, 0.0f, 0.5f}; }
// A negative up means sinking through the air, which gives a positive angle of attack. Passing up
// = -forward * tan(a) therefore sets the angle to a.
AirData aloft(float forward, float up = 0.0f, float height = 100.0f) {
    return AirData{0.0f, up, forward, height, 0.0f};
}

// Returned by value, so no test sees the state another one left behind.
FlightModel fresh() { return FlightModel(aircraftType(0)); }

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST(FlightModelRecord, EveryTypeIndexGivesTheOneRowAndANewAircraftIsColdDarkAndFull) {
    // Indices outside the table must still give a usable row, negative ones included.
    for (int index : {0, 5, -3}) EXPECT_STREQ(aircraftType(index).name, "Hidroavion");
    const FlightModel m = fresh();
    EXPECT_EQ(m.engineState, EngineState::Off);
    EXPECT_EQ(m.failure, StartFailure::None);
    for (int c = 0; c < kCockpitControlCount; ++c) EXPECT_EQ(m.controls[c], 0) << c;
    EXPECT_FLOAT_EQ(m.fuel, 360.0f);
    EXPECT_FLOAT_EQ(m.battery, 1.0f);
    EXPECT_FLOAT_EQ(m.oilTemperature, 18.0f);
    EXPECT_FLOAT_EQ(m.manifoldPressure, 29.9f);
    EXPECT_EQ(m.primerStrokes, 0);
    EXPECT_FLOAT_EQ(FlightModel().fuel, 0.0f);  // only a model built from a row is fuelled

    FlightModel power = fresh();
    power.control(CC::Master) = 1;
    // Power needs the master switch on and enough charge as well: 0.02 is too little and 0.03 is
    // enough.
    power.battery = 0.02f;
    EXPECT_FALSE(power.hasPower());
    power.battery = 0.03f;
    EXPECT_TRUE(power.hasPower());
    power.control(CC::Lights) = 1;
    EXPECT_TRUE(power.landingLightOn());
    // The lights switch stays at 1 here. The lamp goes out because it also depends on power, not
    // on its switch alone.
    power.control(CC::Master) = 0;
    EXPECT_FALSE(power.landingLightOn());
}

// ---------------------------------------------------------------------------
// Aerodynamics
// ---------------------------------------------------------------------------

TEST(FlightModelAero, StallSpeedFallsWithEachFlapSettingWhileTheStallAngleStays) {
    // These follow from weight = lift at the maximum coefficient. With flaps up, sqrt(2 * 2000 *
    // 9.81 / (1.225 * 23.2 * 1.9)) = 26.96 m/s, for 2000 kg, 23.2 m2 of wing and a coefficient of
    // 1.9. A change to any of these in the record moves the speeds.
    const float speeds[4] = {26.96f, 25.52f, 24.40f, 23.60f};
    FlightModel m = fresh();
    for (int flaps = 0; flaps < 4; ++flaps) {
        m.control(CC::Flaps) = flaps;
        EXPECT_NEAR(m.stallSpeed(), speeds[flaps], 0.01f) << flaps;
        // In radians, about 18.5 degrees. Flaps raise the maximum lift but not the angle at which
        // the wing lets go.
        EXPECT_NEAR(m.stallAngle(), 0.3229f, 1e-4f) << flaps;
    }
    m.control(CC::Flaps) = 7;  // out of range reads as the last setting
    EXPECT_NEAR(m.stallSpeed(), speeds[3], 0.01f);
}

TEST(FlightModelAero, PastTheStallLiftFallsAndDragRises) {
    FlightModel m = fresh();
    const float alpha = 0.4f;
    const float forward = 40.0f;
    // Sinking at 40 * tan(0.4) = 16.9 m/s gives an airspeed of 43.4 m/s at 0.4 rad. Height 0 goes
    // with the sea-level density of 1.225 used below.
    const AirData air = aloft(forward, -forward * std::tan(alpha), 0.0f);
    FlightEvents events;
    m.computeAero(air, events);
    EXPECT_NEAR(m.angleOfAttack, alpha, 1e-4f);
    EXPECT_TRUE(m.stalled);
    EXPECT_TRUE(events.stallEntered);

    // Depth into the stall in units of 10 degrees, 0.17453 rad. Here (0.4 - 0.3229) / 0.17453 =
    // 0.44, so the lift coefficient drops from 1.9 to 1.56 and the drag coefficient comes to about
    // 0.57, of which 0.40 is due to the stall.
    const float depth = (alpha - m.stallAngle()) / 0.17453f;
    const float cl = (1.0f - 0.4f * depth) * 1.9f;
    const float cd = 0.062f + 0.046f * cl * cl + depth * 0.9f;
    EXPECT_NEAR(cl, 1.56f, 0.01f);
    const float q = 0.5f * 1.225f * m.airspeed * m.airspeed * 23.2f;
    // The aircraft moves along (0, -sin, cos) in its own axes. Drag points straight back along
    // that and lift stands at right angles to it, so projecting the force on both separates the
    // two coefficients. The engine is off, so no thrust mixes in.
    const glm::vec3 liftDir(0.0f, std::cos(alpha), std::sin(alpha));
    const glm::vec3 dragDir(0.0f, std::sin(alpha), -std::cos(alpha));
    const glm::vec3 f = m.aeroForce;
    EXPECT_NEAR(f.y * liftDir.y + f.z * liftDir.z, q * cl, q * 0.002f);
    EXPECT_NEAR(f.y * dragDir.y + f.z * dragDir.z, q * cd, q * 0.002f);
}

// The rows share one model and their order matters, because the stalled state carries over from
// one call to the next.
TEST(FlightModelAero, TheStallIsEnteredOnceAndLeftOnlyWellBelowTheStallAngle) {
    FlightModel m = fresh();
    const float stall = m.stallAngle();
    struct Row {
        float alpha;
        bool stalled;
        bool entered;
    };
    // Going past the stall angle enters the stall and reports it once. At 0.02 rad below that
    // angle the model is still stalled, at 0.03 rad below it has recovered, and the next entry is
    // reported again. Without this gap an angle hovering at the limit would raise the event over
    // and over.
    const Row rows[] = {
        {0.1f, false, false},          {0.4f, true, true},
        {0.4f, true, false},           {stall - 0.02f, true, false},  // inside the hysteresis
        {stall - 0.03f, false, false}, {stall + 0.01f, true, true},
    };
    for (const Row& row : rows) {
        // New for each row, so a flag raised by the row before cannot pass for this one's.
        FlightEvents events;
        m.computeAero(aloft(40.0f, -40.0f * std::tan(row.alpha)), events);
        EXPECT_EQ(bool(m.stalled), row.stalled) << row.alpha;
        EXPECT_EQ(bool(events.stallEntered), row.entered) << row.alpha;
    }
    // Slow, nothing is stalled and the margin is full; a wreck never stalls.
    FlightEvents events;
    // The last row left the model stalled, so this also shows that low speed ends a stall, even at
    // 0.45 rad, well past the stall angle.
    m.computeAero(aloft(7.0f, -7.0f * std::tan(0.45f)), events);
    EXPECT_FALSE(m.stalled);
    EXPECT_FLOAT_EQ(m.liftMargin, 1.0f);
    m.wreck();
    m.computeAero(aloft(40.0f, -40.0f * std::tan(0.45f)), events);
    EXPECT_FALSE(m.stalled);
    EXPECT_FLOAT_EQ(m.liftMargin, 0.0f);
}

TEST(FlightModelAero, LowSpeedHasOnlyThrustAndExtremeSpeedIsCappedAtSixG) {
    FlightModel m = fresh();
    m.engineState = EngineState::Running;
    // Set by hand because computeAero takes the engine's state as it finds it. Warm oil and both
    // magnetos keep the thrust free of reductions.
    m.rpm = 2300.0f;
    m.oilTemperature = 80.0f;
    m.control(CC::Magnetos) = 3;
    FlightEvents events;
    // The airspeed is about 0.4 m/s. Taken literally, sinking and advancing at 0.2 m/s would be an
    // angle of attack of 45 degrees, so at such speeds the model reports 0 and leaves out lift and
    // drag.
    m.computeAero(AirData{0.3f, -0.2f, 0.2f, 0.0f, 0.0f}, events);
    EXPECT_FLOAT_EQ(m.angleOfAttack, 0.0f);
    EXPECT_FLOAT_EQ(m.aeroForce.x, 0.0f);
    EXPECT_FLOAT_EQ(m.aeroForce.y, 0.0f);
    EXPECT_FLOAT_EQ(m.aeroForce.z, 7500.0f);  // the static thrust ceiling

    // One magneto: 7 % less thrust. Cold oil: 20 % less.
    m.control(CC::Magnetos) = 1;
    m.computeAero(AirData{}, events);
    EXPECT_NEAR(m.thrust, 7500.0f * 0.93f, 0.5f);
    m.oilTemperature = 20.0f;
    m.computeAero(AirData{}, events);
    // The two losses multiply: 7500 * 0.93 * 0.8 = 5580, not 7500 less 27 %.
    EXPECT_NEAR(m.thrust, 7500.0f * 0.93f * 0.8f, 0.5f);

    FlightModel fast = fresh();
    // Each speed component is held to 400 m/s, which gives sqrt(3) * 400 = 692.8. The force is
    // held to 6 * 9.81 = 58.86 m/s2 on 2000 kg, 117720 N, so a wild input cannot throw the
    // aircraft about.
    fast.computeAero(AirData{1000.0f, 1000.0f, 1000.0f, 0.0f, 0.0f}, events);
    EXPECT_NEAR(fast.airspeed, 692.8f, 0.1f);
    EXPECT_NEAR(glm::length(fast.aeroForce), 58.86f * 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ(fast.controlAuthority, 1.0f);
}

// ---------------------------------------------------------------------------
// Airframe limits and timers
// ---------------------------------------------------------------------------

TEST(FlightModelAirframe, FlapsJamOnlyAfterOneAndAHalfSecondsTooFast) {
    FlightModel m = fresh();
    m.control(CC::Flaps) = 3;
    // With full flaps 47 m/s counts as too fast and 45 m/s does not.
    run(m, 1.4f, {}, aloft(47.0f));
    run(m, 0.1f, {}, aloft(45.0f));  // slowing down resets the count
    EXPECT_FLOAT_EQ(m.flapOverspeedTime, 0.0f);
    // Had the first 1.4 s still counted, the flaps would jam early in this run. Getting through
    // 1.45 s shows that the time must be unbroken.
    EventLog log = run(m, 1.45f, {}, aloft(47.0f));
    EXPECT_FALSE(m.flapsJammed);
    log = run(m, 0.1f, {}, aloft(47.0f));
    EXPECT_TRUE(m.flapsJammed);
    EXPECT_EQ(log.flapsJammed, 1);
    // Jammed flaps refuse the lever and stay where they were, so they cannot be raised again.
    EXPECT_FALSE(m.operate(idx(CC::Flaps), 1));
    EXPECT_EQ(m.control(CC::Flaps), 3);
    EXPECT_EQ(cockpitControlText(m, idx(CC::Flaps)), "TRABADOS");
}

TEST(FlightModelAirframe, LoweredWaterRuddersTearOffOnlyInTheWater) {
    FlightModel water = fresh();
    FlightModel air = fresh();
    water.control(CC::WaterRudders) = 1;
    air.control(CC::WaterRudders) = 1;
    run(water, 1.9f, {}, onWater(19.0f));
    // Same speed and a longer time, but at a height of 0.5 and with a last value of 0.2 the
    // aircraft does not count as being in the water.
    run(air, 5.0f, {}, AirData{0.0f, 0.0f, 19.0f, 0.5f, 0.2f});
    EXPECT_FALSE(water.rudderTorn);
    EXPECT_FALSE(air.rudderTorn);
    // The total passes from 1.9 s to 2.1 s, across the limit. Tearing also sets the control back
    // to 0, and from then on operate refuses to lower the rudders.
    const EventLog log = run(water, 0.2f, {}, onWater(19.0f));
    EXPECT_EQ(log.ruddersTorn, 1);
    EXPECT_TRUE(water.rudderTorn);
    EXPECT_EQ(water.control(CC::WaterRudders), 0);
    EXPECT_FALSE(water.operate(idx(CC::WaterRudders), 1));
    EXPECT_EQ(cockpitControlText(water, idx(CC::WaterRudders)), "ARRANCADOS");
}

TEST(FlightModelAirframe, OverspeedWarnsRepeatedlyAndFailsTheStructureAfterThreeSeconds) {
    FlightModel m = fresh();
    m.engineState = EngineState::Running;
    // 75 m/s is fast enough to warn but not to break anything. The last of the 240 steps starts at
    // about 3.98 s, so a sixth warning at 4.0 s falls outside.
    EventLog log = run(m, 4.0f, {}, aloft(75.0f));
    EXPECT_EQ(log.overspeedWarning, 5);  // at 0, 0.8, 1.6, 2.4 and 3.2 s
    EXPECT_EQ(log.structuralFailure, 0);

    // The 4 s at 75 m/s did not count towards the failure. The structure holds for 2.95 s at 78.5
    // m/s and gives way before 3.05 s.
    log = run(m, 2.95f, {}, aloft(78.5f));
    EXPECT_EQ(log.structuralFailure, 0);
    log = run(m, 0.1f, {}, aloft(78.5f));
    EXPECT_EQ(log.structuralFailure, 1);
    EXPECT_TRUE(m.destroyed);
    EXPECT_EQ(m.engineState, EngineState::Broken);
    EXPECT_FLOAT_EQ(m.battery, 0.0f);
    EXPECT_FLOAT_EQ(m.fuelPressure, 0.0f);
    // The speed is still excessive, but a destroyed aircraft raises neither warnings nor a second
    // failure.
    log = run(m, 3.0f, {}, aloft(78.5f));
    EXPECT_EQ(log.overspeedWarning, 0);
    EXPECT_EQ(log.structuralFailure, 0);
    EXPECT_TRUE(m.destroyed);
    EXPECT_EQ(m.startChecklistStep(), -1);
}

// The step is held between 0 and 0.1 s. A long frame of 0.5 s adds 0.1 s to the timers and a
// negative one adds nothing, so time cannot run backwards. Both timers start at 0 and take the
// whole step, which makes them a direct reading of the time used.
TEST(FlightModelAirframe, TheStepClampsItsTimeStep) {
    struct Row {
        float dt;
        float timer;
    };
    for (const Row row : {Row{0.5f, 0.1f}, Row{-0.2f, 0.0f}, Row{0.05f, 0.05f}}) {
        FlightModel m = fresh();
        m.control(CC::Flaps) = 1;
        FlightEvents events;
        m.step(events, row.dt, {}, aloft(50.0f));
        EXPECT_FLOAT_EQ(m.flapOverspeedTime, row.timer) << row.dt;
        EXPECT_FLOAT_EQ(m.airborneTime, row.timer) << row.dt;
    }
}

TEST(FlightModelAirframe, AirborneIsSetAfterTwoSecondsAloftAndClearedOnlyByOpeningTheThrottleOnTheWater) {
    FlightModel m = fresh();
    run(m, 1.9f, {}, aloft(40.0f, 0.0f, 10.0f));
    EXPECT_FALSE(m.airborne);
    run(m, 0.2f, {}, aloft(40.0f, 0.0f, 10.0f));
    EXPECT_TRUE(m.airborne);
    // Touching the water resets the time aloft at once but keeps the flag, and a throttle of 0.3
    // is not enough to clear it. A bounce or a taxi after landing therefore still belongs to the
    // flight.
    run(m, 3.0f, FlightControls{0.3f, 0}, onWater(20.0f));
    EXPECT_TRUE(m.airborne);
    EXPECT_FLOAT_EQ(m.airborneTime, 0.0f);
    // One step at 0.6 is enough, since this looks at the throttle and not at a timer.
    run(m, kStep, FlightControls{0.6f, 0}, onWater(20.0f));
    EXPECT_FALSE(m.airborne);

    // A wheeled aircraft touches by height alone.
    FlightModel wheels = fresh();
    // Without floats a height of 1.5 counts as touching although the water figure is 0, and there
    // are no water rudders to lower.
    wheels.hasFloats = 0;
    run(wheels, 1.0f, {}, AirData{0.0f, 0.0f, 20.0f, 1.5f, 0.0f});
    EXPECT_FLOAT_EQ(wheels.airborneTime, 0.0f);
    EXPECT_FALSE(wheels.operate(idx(CC::WaterRudders), 1));
}

// ---------------------------------------------------------------------------
// Start procedure
// ---------------------------------------------------------------------------

// A scripted cockpit session: controls worked, time run, states checked.
struct Act {
    enum Kind { Operate, Run, Expect } kind;
    int control = 0;       // Operate
    int times = 1;
    float seconds = 0.0f;  // Run
    float throttle = 0.0f;
    bool starter = false;
    bool flying = false;
    EngineState state = EngineState::Off;  // Expect
    StartFailure failure = StartFailure::None;
    // What startChecklistStep must return: a control's index, or -1 when it has nothing to ask
    // for.
    int next = -1;
    // Checked where a script sets it and ignored when empty, as is strokes.
    std::optional<float> battery = {};
    std::optional<int> strokes = {};
};

// Each press is one operate call with direction +1. Three on the magnetos reach position 3, both,
// and a second one on the mixture cuts it again.
Act press(CC c, int times = 1) { return Act{Act::Operate, idx(c), times}; }
// The starter is held through FlightControls for the whole time, not worked as a cockpit control.
// A script lets go of it with idle.
Act crank(float seconds, float throttle = 0.0f) {
    return Act{Act::Run, 0, 1, seconds, throttle, true};
}
Act idle(float seconds, float throttle = 0.0f, bool flying = false) {
    return Act{Act::Run, 0, 1, seconds, throttle, false, flying};
}
Act expect(EngineState state, StartFailure failure, int next) {
    Act a{Act::Expect};
    a.state = state;
    a.failure = failure;
    a.next = next;
    return a;
}
Act expect(EngineState state, StartFailure failure, CC next) { return expect(state, failure, idx(next)); }

struct StartRow {
    const char* name;
    std::vector<Act> script;
    const char* failureText;  // shown for the final failure
};

// The order counts: the pump is refused while the selector is closed, and the primer while there
// is no pressure. Three pump strokes satisfy the checklist, while two do not but still start the
// engine.
std::vector<Act> ready(int pumps, int primes) {
    return {press(CC::Master), press(CC::FuelSelector), press(CC::Mixture), press(CC::FuelPump, pumps),
            press(CC::Primer, primes), press(CC::Magnetos, 3)};
}

// The left side is a copy, so the result can grow without touching the original. A bare braced
// list cannot be an operand, which is why the scripts spell out std::vector<Act>.
std::vector<Act> operator+(std::vector<Act> a, const std::vector<Act>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FlightModelStart, ScriptedStartsFailuresAndTheChecklist) {
    // Long cranking also bleeds the hand-pumped pressure away.
    Act drained = expect(EngineState::Cranking, StartFailure::MagnetosOff, CC::FuelPump);
    // What 30 s of cranking leaves of a full battery. The checklist asks for the pump before the
    // magnetos, so its next step differs from the failure shown.
    drained.battery = 0.2f;
    Act cleared = expect(EngineState::Cranking, StartFailure::None, CC::Mixture);
    // Clearing takes the seven strokes down to three, not to zero, so the script can open the
    // mixture, pump and start without priming again. Half throttle did not clear it.
    cleared.strokes = 3;
    Act coldReset = expect(EngineState::Off, StartFailure::ColdEngine, CC::Primer);
    // A failed cold attempt leaves no strokes behind, so priming starts over and the checklist
    // goes back to the primer.
    coldReset.strokes = 0;

    // An engine that is ready is still cranking at 1.5 s and has fired by 1.7 s, so the scripts
    // crank for 1.7 s to get a result. The starved engine is likewise checked on both sides of its
    // limit, after 1.9 s and 2.1 s with the selector closed.
    const StartRow rows[] = {
        {"cold start by the checklist",
         std::vector<Act>{expect(EngineState::Off, StartFailure::None, CC::Master)} + ready(3, 3) +
             std::vector<Act>{expect(EngineState::Off, StartFailure::None, CC::Starter), crank(1.5f),
                              expect(EngineState::Cranking, StartFailure::None, CC::Starter), crank(0.2f),
                              expect(EngineState::Running, StartFailure::None, CC::Flaps), idle(1.0f)},
         ""},
        {"starts at 3.4 psi although the checklist wants 4",
         ready(2, 2) + std::vector<Act>{expect(EngineState::Off, StartFailure::None, CC::FuelPump), crank(1.7f),
                                        expect(EngineState::Running, StartFailure::None, CC::Flaps)},
         ""},
        {"one primer stroke is not enough on a cold engine",
         ready(3, 1) + std::vector<Act>{crank(1.7f), idle(0.1f), coldReset}, "Motor frio: falta cebar"},
        {"seven strokes flood it; cut, full throttle and crank clear it",
         ready(3, 7) +
             std::vector<Act>{crank(1.7f), expect(EngineState::Flooded, StartFailure::Flooded, CC::Mixture),
                              press(CC::Mixture), expect(EngineState::Flooded, StartFailure::Flooded, CC::Starter),
                              crank(2.0f, 0.5f), expect(EngineState::Flooded, StartFailure::Flooded, CC::Starter),
                              crank(3.1f, 1.0f), cleared, idle(0.1f), press(CC::Mixture), press(CC::FuelPump, 2),
                              crank(1.7f), expect(EngineState::Running, StartFailure::None, CC::Flaps)},
         ""},
        {"magnetos off: it turns, does not fire and drains the battery to 0.2",
         std::vector<Act>{press(CC::Master), press(CC::FuelSelector), press(CC::Mixture), press(CC::FuelPump, 3),
                          press(CC::Primer, 3), crank(30.0f), drained},
         "Gira pero no prende: magnetos apagados"},
        {"mixture cut while cranking",
         ready(3, 3) + std::vector<Act>{press(CC::Mixture), crank(1.7f),
                                        expect(EngineState::Cranking, StartFailure::MixtureCut, CC::Mixture)},
         "Gira pero no prende: mezcla en corte"},
        {"no pressure: cranking stops the attempt",
         std::vector<Act>{press(CC::Master), press(CC::FuelSelector), press(CC::Mixture), press(CC::FuelPump, 2),
                          press(CC::Primer, 3), press(CC::Magnetos, 3), idle(3.0f), crank(1.7f),
                          expect(EngineState::Cranking, StartFailure::NoFuelPressure, CC::FuelPump)},
         "Sin presion de combustible: dale a la bomba de mano"},
        {"no battery for the starter",
         std::vector<Act>{crank(0.5f), expect(EngineState::Off, StartFailure::NoBattery, CC::Master)},
         "Sin bateria"},
        {"fuel starved in flight stops after two seconds",
         ready(3, 3) + std::vector<Act>{crank(1.7f), idle(5.0f, 1.0f, true), press(CC::FuelSelector),
                                        idle(1.9f, 1.0f, true),
                                        expect(EngineState::Running, StartFailure::None, -1),
                                        idle(0.2f, 1.0f, true),
                                        expect(EngineState::Off, StartFailure::NoFuel, CC::FuelSelector)},
         "Sin combustible: abrir el selector"},
    };

    for (const StartRow& row : rows) {
        // Puts the row's name into any failure message, since the checks below share the same
        // lines for all rows.
        SCOPED_TRACE(row.name);
        FlightModel m = fresh();
        for (const Act& act : row.script) {
            switch (act.kind) {
            case Act::Operate:
                // The result is dropped. A refused press shows up in the states the script expects
                // later.
                for (int i = 0; i < act.times; ++i) m.operate(act.control, 1);
                break;
            case Act::Run:
                run(m, act.seconds, FlightControls{act.throttle, uint8_t(act.starter)},
                    act.flying ? aloft(40.0f) : onWater());
                break;
            case Act::Expect:
                EXPECT_EQ(m.engineState, act.state);
                EXPECT_EQ(m.failure, act.failure);
                EXPECT_EQ(m.startChecklistStep(), act.next);
                if (act.battery) {
                    EXPECT_NEAR(m.battery, *act.battery, 0.01f);
                }
                if (act.strokes) {
                    EXPECT_EQ(m.primerStrokes, *act.strokes);
                }
                break;
            }
        }
        // Checked after the whole script, so it describes the last failure. It is empty when the
        // engine ended up without one.
        EXPECT_STREQ(startFailureText(m, m.failure), row.failureText);
    }
}

TEST(FlightModelStart, TheRunningEngineOnOneMagnetoLosesEightyRpmAndTheTakeOffChecklistFollows) {
    FlightModel m = fresh();
    for (CC c : {CC::Master, CC::FuelSelector, CC::Mixture}) m.operate(idx(c), 1);
    for (int i = 0; i < 3; ++i) m.operate(idx(CC::FuelPump), 1);
    for (int i = 0; i < 3; ++i) m.operate(idx(CC::Primer), 1);
    m.control(CC::Magnetos) = 1;
    run(m, 1.7f, FlightControls{0.0f, 1}, onWater());
    ASSERT_EQ(m.engineState, EngineState::Running);
    // Five seconds let the speed settle at its full-throttle value, 2300 less the 80 lost on one
    // magneto.
    run(m, 5.0f, FlightControls{1.0f, 0}, onWater());
    EXPECT_NEAR(m.rpm, 2220.0f, 0.5f);
    // The engine runs, yet the checklist goes back to the magnetos until both are on.
    EXPECT_EQ(m.startChecklistStep(), idx(CC::Magnetos));
    m.control(CC::Magnetos) = 3;
    run(m, 1.0f, FlightControls{1.0f, 0}, onWater());
    EXPECT_NEAR(m.rpm, 2300.0f, 0.5f);
    // No hand pumping since the start: the running engine holds 5 psi by itself.
    EXPECT_NEAR(m.fuelPressure, 5.0f, 1e-3f);
    EXPECT_EQ(m.startChecklistStep(), idx(CC::Flaps));
    m.control(CC::Flaps) = 2;
    // Lowered water rudders are a step of their own. They must come up before the checklist is
    // done.
    m.control(CC::WaterRudders) = 1;
    EXPECT_EQ(m.startChecklistStep(), idx(CC::WaterRudders));
    m.control(CC::WaterRudders) = 0;
    EXPECT_EQ(m.startChecklistStep(), -1);
    run(m, 1.0f, FlightControls{1.0f, 0}, aloft(40.0f));
    EXPECT_EQ(m.startChecklistStep(), -1);  // off the water

    // Cutting the magnetos stops it.
    m.control(CC::Magnetos) = 0;
    const EventLog log = run(m, kStep, FlightControls{1.0f, 0}, aloft(40.0f));
    EXPECT_EQ(log.engineStopped, 1);
    EXPECT_EQ(m.engineState, EngineState::Off);
}

TEST(FlightModelStart, AnEmptyTankStopsTheEngineAndDamageBreaksIt) {
    FlightModel m = fresh();
    m.engineState = EngineState::Running;
    m.control(CC::Mixture) = 1;
    m.control(CC::FuelSelector) = 1;
    m.control(CC::Magnetos) = 3;
    // Little enough for full throttle to burn within the second. The steps after that must not
    // report the empty tank again or take the fuel below zero.
    m.fuel = 0.05f;
    const EventLog log = run(m, 1.0f, FlightControls{1.0f, 0}, onWater());
    EXPECT_EQ(log.fuelExhausted, 1);
    EXPECT_EQ(log.engineStopped, 1);
    EXPECT_FLOAT_EQ(m.fuel, 0.0f);
    EXPECT_STREQ(startFailureText(m, m.failure), "Tanque vacio");
    // The selector is open, so the refusal comes from the empty tank.
    EXPECT_FALSE(m.operate(idx(CC::FuelPump), 1));

    m.damageEngine(0.6f);
    EXPECT_EQ(m.engineState, EngineState::Off);
    // Two hits of 0.6 add up to more than full damage. Health stops at 0, and it is reaching 0
    // that turns a stopped engine into a broken one.
    m.damageEngine(0.6f);
    EXPECT_FLOAT_EQ(m.engineHealth, 0.0f);
    EXPECT_EQ(m.engineState, EngineState::Broken);
    EXPECT_FALSE(m.operate(idx(CC::Starter), 1));
    EXPECT_EQ(m.startChecklistStep(), -1);
}

// ---------------------------------------------------------------------------
// Cockpit controls
// ---------------------------------------------------------------------------

TEST(FlightModelControls, OperateActsOrRefusesAsTheControlAllows) {
    FlightModel m = fresh();
    EXPECT_FALSE(m.operate(idx(CC::Primer), 1));
    EXPECT_EQ(m.failure, StartFailure::NoFuelPressure);
    EXPECT_FALSE(m.operate(idx(CC::FuelPump), 1));
    // The tank is full. With the selector closed, no fuel reaches the pump and the reason given is
    // the same.
    EXPECT_EQ(m.failure, StartFailure::NoFuel);
    EXPECT_FALSE(m.operate(idx(CC::Lights), 1));
    EXPECT_EQ(m.failure, StartFailure::NoBattery);
    EXPECT_FALSE(m.operate(idx(CC::Starter), 1));
    EXPECT_FALSE(m.operate(-1, 1));
    // The controls run from 0 to 9, so this is the first index past the end.
    EXPECT_FALSE(m.operate(10, 1));

    m.operate(idx(CC::Master), 1);
    EXPECT_TRUE(m.operate(idx(CC::Lights), 1));
    m.operate(idx(CC::Master), 1);
    EXPECT_TRUE(m.operate(idx(CC::Lights), 1));  // switching off always works
    EXPECT_EQ(m.control(CC::Lights), 0);

    m.operate(idx(CC::FuelSelector), 1);
    // Strokes past the limit are still accepted, but the pressure stays at 6 psi. The primer below
    // behaves the same way and stops counting at 12.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(m.operate(idx(CC::FuelPump), 1));
    EXPECT_FLOAT_EQ(m.fuelPressure, 6.0f);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(m.operate(idx(CC::Primer), 1));
    EXPECT_EQ(m.primerStrokes, 12);

    // Dials step by the sign of the direction and wrap.
    const int ups[] = {1, 2, 3, 0};
    for (int expected : ups) {
        m.operate(idx(CC::Magnetos), 1);
        EXPECT_EQ(m.control(CC::Magnetos), expected);
    }
    // From 0 a step down wraps to the last setting, and the step up after it returns to 0.
    m.operate(idx(CC::Flaps), -1);
    EXPECT_EQ(m.control(CC::Flaps), 3);
    m.operate(idx(CC::Flaps), 1);
    EXPECT_EQ(m.control(CC::Flaps), 0);
}

TEST(FlightModelControls, EachControlShowsItsState) {
    FlightModel m = fresh();
    // Shown to one decimal, so 3.44 reads as 3.4.
    m.fuelPressure = 3.44f;
    m.primerStrokes = 4;
    m.control(CC::Magnetos) = 2;
    m.control(CC::Flaps) = 3;
    m.control(CC::FuelSelector) = 1;
    m.control(CC::WaterRudders) = 1;
    const std::pair<CC, const char*> rows[] = {
        {CC::Master, "NO"},          {CC::Lights, "NO"},     {CC::FuelSelector, "ABIERTO"},
        {CC::Mixture, "CORTE"},      {CC::FuelPump, "3.4 psi"}, {CC::Primer, "4"},
        {CC::Magnetos, "DERECHO"},   {CC::Starter, "mantener"}, {CC::Flaps, "ATERRIZAJE"},
        {CC::WaterRudders, "BAJADOS"},
    };
    for (const auto& [control, text] : rows) EXPECT_EQ(cockpitControlText(m, idx(control)), text) << text;
    EXPECT_EQ(cockpitControlText(m, 10), "");
    EXPECT_EQ(cockpitControlText(m, -1), "");
    m.control(CC::Magnetos) = 9;  // out of range reads as the last position
    EXPECT_EQ(cockpitControlText(m, idx(CC::Magnetos)), "AMBOS");

    // The table holds every control once.
    int seen = 0;
    // Sets one bit per control, 1023 for all ten. There are as many rows as controls, so a
    // duplicate would leave another control's bit unset.
    for (int row = 0; row < kCockpitControlCount; ++row) seen |= 1 << idx(cockpitControlTable()[row].control);
    EXPECT_EQ(seen, (1 << kCockpitControlCount) - 1);
}

}  // namespace
