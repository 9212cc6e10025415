// Scenario tests of the seaplane, each graded by "plane: PASS|FAIL step detail"
// lines and one "plane: RESULT n/m" line:
//   "--planetest"   (open sea) a whole flight: the cold cockpit, the master and
//                   magnetos without fuel, flooding and clearing the engine, the
//                   start, take-off, climb, a 90° turn, hands-off level flight,
//                   the approach, landing, braking and getting out (11 steps).
//   "--planecrash"  (open sea) the plane put 90 m over the sea at 55 m/s and dived
//                   60° into the water: it must be wrecked, the pilot out and hurt.
//   "--planeexit"   (open sea) the game changes map with the engine running: the
//                   pilot must be out of the plane and the new map without planes.
//   "--planelake"   (forest) the plane on lake 0: it floats level at its rest
//                   height, starts, and taxis round with the stick hard over.
// The open-sea runs keep the sea monster away by holding its timer.
#include "selftests/scripts/plane_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "aircraft/Seaplane.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// Radians in one degree: multiply to turn degrees into radians, divide to print radians as
// degrees.
constexpr float kDegree = 0.0174533f;

// ---- routines the plane tests share ----------------------------------------

Seaplane* usablePlane(World& world, int index) {
    // Null covers a missing plane, a wreck and a plane without a physics body, so a caller that
    // gets a pointer may read plane->body without another check. The tests also take null as the
    // sign that the plane was lost.
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr || plane->wrecked || plane->body.get() == nullptr) return nullptr;
    return plane;
}

// Needs a plane with a body, as usablePlane returns it. The columns are read below as right (0),
// up (1), forward (2) and position (3).
glm::mat4 frameOf(World& world, const Seaplane& plane) { return world.physics.bodyTransform(plane.body->body); }

// Gives a unit vector in every case: a lost plane or a collapsed axis yields +Z, so the result can
// go straight into command or an asin.
glm::vec3 forwardOf(World& world, int index) {
    const Seaplane* plane = usablePlane(world, index);
    if (plane == nullptr) return glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 f(frameOf(world, *plane)[2]);
    return glm::length(f) > 1e-6f ? glm::normalize(f) : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Asks planeAt rather than usablePlane, so it needs no physics body and is simply false when the
// plane is gone.
bool engineRunning(World& world, int index) {
    const Seaplane* plane = planeAt(world, index);
    return plane != nullptr && plane->model.engineState == FlightModel::EngineState::Running;
}

// For log lines only: a missing plane also gives 0, the same number the logs explain as engine
// off.
int engineCode(World& world, int index) {
    const Seaplane* plane = planeAt(world, index);
    return plane != nullptr ? int(plane->model.engineState) : 0;
}

// The controls for one frame. Phases that fly a course pass a direction to steer at with follow
// set; the others pass the plane's own nose with follow clear, so that nothing is steered, and use
// the throttle, stick and starter alone.
void command(World& world, int index, float throttle, float stick, const glm::vec3& aim, bool follow, bool starter) {
    setPlaneTestControls(world, index, throttle, stick, aim, follow, starter);
}

// Sets the plane on the water 60 m along +X from the spawn point. Success is judged by the list
// growing: a new plane goes at the end, so its index is the old size (0 for an empty list), and -1
// means that none was added.
int spawnTestPlane(World& world) {
    const size_t before = planeState(world).list.size();
    const glm::vec3 spawn = world.scenario.spawnPoint;
    spawnPlane(world, 0, glm::vec3(spawn.x + 60.0f, world.water.level, spawn.z), 0.0f);
    return planeState(world).list.size() > before ? int(before) : -1;
}

// Works the control a step at a time, as a hand would, and reads it back before each step, so one
// already at the value isn't touched. The limit of four steps ends the loop when the control never
// reaches the value; callers that care must read it afterwards.
void setPlaneControl(World& world, int index, CockpitControl control, int value, int direction) {
    for (int i = 0; i < 4; ++i) {
        const Seaplane* plane = planeAt(world, index);
        if (plane == nullptr || plane->model.control(control) == value) return;
        operatePlaneControl(world, index, int(control), direction);
    }
}

// Pressure is tested before each stroke, so a line already at 4 psi takes none, and six strokes is
// the limit if it never gets there.
void pumpFuelPressure(World& world, int index) {
    for (int i = 0; i < 6; ++i) {
        const Seaplane* plane = planeAt(world, index);
        if (plane == nullptr || plane->model.fuelPressure >= 4.0f) return;
        operatePlaneControl(world, index, int(CockpitControl::FuelPump), 1);
    }
}

// Tops up the fuel pressure before every stroke, because pressure may have dropped since the last
// one. A count of zero or less does nothing.
void primeEngine(World& world, int index, int strokes) {
    for (int i = 0; i < strokes; ++i) {
        pumpFuelPressure(world, index);
        operatePlaneControl(world, index, int(CockpitControl::Primer), 1);
    }
}

// Does everything a start needs except crank: the caller must then hold the starter through
// command for the following frames. It is harmless to repeat on a prepared plane, since each part
// looks at the present state first.
void runStartChecklist(World& world, int index) {
    for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture})
        setPlaneControl(world, index, c, 1, 1);
    pumpFuelPressure(world, index);
    const Seaplane* plane = planeAt(world, index);
    // Only an engine with oil under 40 degrees is primed, and only up to three strokes in total:
    // with 1 already given it adds 2, with 3 or more it adds none. That matters after the flooding
    // phase, which may leave strokes behind.
    if (plane != nullptr && plane->model.oilTemperature < 40.0f && plane->model.primerStrokes <= 2)
        primeEngine(world, index, 3 - plane->model.primerStrokes);
    for (int i = 0; i < 4; ++i) {
        plane = planeAt(world, index);
        if (plane == nullptr || plane->model.control(CockpitControl::Magnetos) == 3) return;
        operatePlaneControl(world, index, int(CockpitControl::Magnetos), 1);
    }
}

// Takes its detail printf-style and cuts it at 511 characters. Only a pass raises the count, so
// the RESULT line shows a step that was never reached as missing from the total. The flush puts
// the line out at once, where it stays even if a later frame brings the program down.
void reportCheck(int& passCount, bool pass, const char* name, const char* format, ...) {
    char detail[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    if (pass) ++passCount;
    std::printf("plane: %s %s %s\n", pass ? "PASS" : "FAIL", name, detail);
    std::fflush(stdout);
}

// The result is always true, the value that ends a scenario, so a test can print its total and
// stop in one return statement.
bool finish(int passCount, int steps) {
    std::printf("plane: RESULT %d/%d\n", passCount, steps);
    std::fflush(stdout);
    return true;
}

// The open sea's start: out of the submarine the map boards the player into,
// the sea monster held far away.
void openSeaFrame(World& world, double elapsed, bool holdMonster) {
    // Only the first tenth of a second may move the player; later on this would pull the pilot
    // away from the plane.
    if (elapsed < 0.1 && submarineState(world).boarded) world.teleportPlayer(world.scenario.spawnPoint);
    // Written again every frame, so whatever the timer loses in between is put back and it can't
    // run out while the test holds it.
    if (holdMonster) leviathanState(world).timer = 200.0f;
}

// The plane spawned and boarded at 0.5 s; false (the RESULT line printed) when none appeared.
bool boardTestPlane(World& world, int& planeIndex, int steps) {
    // The index is written even on failure, and stays negative then, which the callers' own guards
    // also test.
    planeIndex = spawnTestPlane(world);
    if (planeIndex < 0) {
        std::printf("plane: no aparecio el avion\n");
        finish(0, steps);
        return false;
    }
    enterPlane(world, planeIndex);
    return true;
}

}  // namespace

namespace {

// Indexed by planeTest's phase number, so the order must match the cases of its switch. Adding a
// phase shifts the names, the enter() calls and the range tests on 13 and 14 together.
const char* const kPhaseNames[15] = {"espera",  "frio",    "magnetos", "ahogar",   "desahogar",
                                     "arranque", "ralenti", "despegue", "trepada",  "viraje",
                                     "nivelado", "aproximacion", "frenando", "foto", "bajar"};

// What the plane test reads of its plane each frame.
struct PlaneReading {
    // Speeds are in m/s; pitch and bank are in radians, but heading is in degrees. The defaults
    // describe a level plane at the origin and stand in when the plane is gone, which only the
    // last phase allows.
    glm::vec3 position{0.0f}, velocity{0.0f}, forward{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    float speed = 0.0f, pitch = 0.0f, bank = 0.0f, heading = 0.0f, altimeter = 0.0f;
};

// Needs a usable plane, since it reads the body's transform and velocity directly.
PlaneReading readPlane(World& world, const Seaplane& plane) {
    PlaneReading r;
    const glm::mat4 m = frameOf(world, plane);
    r.position = glm::vec3(m[3]);
    r.velocity = world.physics.linearVelocity(plane.body->body);
    r.forward = glm::normalize(glm::vec3(m[2]));
    r.up = glm::normalize(glm::vec3(m[1]));
    const glm::vec3 right = glm::normalize(glm::vec3(m[0]));
    r.speed = glm::length(r.velocity);
    // Rounding can leave a unit vector's component a hair over 1, where asin would give NaN, hence
    // the clamp.
    r.pitch = std::asin(std::clamp(r.forward.y, -1.0f, 1.0f));
    // Zero with the wings level, and positive when the body's X axis points above the horizon.
    r.bank = std::atan2(right.y, r.up.y);
    // atan2 gives -180 to 180; adding 360 and taking the remainder moves that to 0 to 360. A nose
    // along -X gives -90, then 270; one along +X gives 90, then 450, then 90.
    r.heading = std::fmod(std::atan2(r.forward.x, r.forward.z) / kDegree + 360.0f, 360.0f);
    r.altimeter = planeHeightAboveSurface(world, plane);
    return r;
}

// Turns a level unit heading, stored as (x, z), and an elevation in radians into a direction to
// steer at. Heading (0, 1) with 6 degrees gives about (0, 0.105, 0.995).
glm::vec3 along(const glm::vec2& heading, float elevation) {
    return glm::normalize(glm::vec3(std::cos(elevation) * heading.x, std::sin(elevation), std::cos(elevation) * heading.y));
}

}  // namespace

// Called once per frame, so the flight is a state machine whose memory lives in statics. Each
// phase sends this frame's controls, watches the readings and, on success or on its own time
// limit, grades its step and calls enter() for the next. Most failed steps let the flight go on;
// no engine, no take-off or a lost plane ends it early, and the steps not reached count as not
// passed.
bool planeTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int planeIndex = -1;
    static int phase = 0;
    static double phaseStart = 0.0;
    static bool phaseEntered = true;
    static int passCount = 0;
    static float minFps = 1e9f;
    static float baseHeight = 0.0f;
    static double nextStatus = 0.0;
    static glm::vec2 takeoffHeading(0.0f, 1.0f), turnHeading(1.0f, 0.0f);
    static float refAlt = 0.0f, minAlt = 0.0f, climbStartAlt = 0.0f, turnStartAlt = 0.0f;
    static float maxSpeed = 0.0f, maxBank = 0.0f, prevVy = 0.0f;
    static glm::vec2 runStart(0.0f);
    static bool liftedOff = false;
    static float liftOffSpeed = 0.0f, liftOffRun = 0.0f, liftOffTime = 0.0f;
    static bool climbShot = false, turnShot = false;
    static bool speedAt8Taken = false, handsOff = false;
    static float speedAt8 = 0.0f, timeAt8 = 0.0f, handsOffPitch = 0.0f, handsOffBank = 0.0f, pitchDrift = 0.0f;
    static bool landingFlaps = false, flareNoted = false;
    static float trim = 0.0f, touchSpeed = 0.0f, touchVy = 0.0f;
    static bool photoTaken = false;
    static bool finished = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/avion", shots, Invulnerable::Yes);
    constexpr int kSteps = 11;
    openSeaFrame(world, elapsed, true);
    // The first second is left out, so that slow frames at the start don't set the minimum.
    if (elapsed > 1.0) minFps = std::min(minFps, ctx.fps);
    if (crossed(0.5)) {
        if (!boardTestPlane(world, planeIndex, kSteps)) return true;
        std::printf("plane: aviones %d, se usa el %d, al mando=%d\n", int(planeState(world).list.size()), planeIndex,
                    world.flyingPlane() ? 1 : 0);
    }
    // Nothing below may run before the plane is boarded, since it all relies on a valid index.
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;

    // True for just the first frame of a phase: enter() sets the flag, and the next call copies
    // and clears it here. One-time work such as setting switches hangs on it.
    const bool entry = phaseEntered;
    phaseEntered = false;
    const double phaseTime = elapsed - phaseStart;
    // Takes effect on the next call. The rest of the current frame still sees the old entry and
    // phaseTime, so code after an enter() must not treat them as the new phase's.
    auto enter = [&](int k) {
        phase = k;
        phaseStart = elapsed;
        phaseEntered = true;
    };
    auto end = [&]() {
        fixedCameraOff(world);
        std::printf("plane: fin a los %.0f s, fps minimo %.0f\n", elapsed, minFps);
        return finish(passCount, kSteps);
    };

    Seaplane* plane = usablePlane(world, planeIndex);
    // Losing the plane or the pilot's seat fails the current phase and ends the run. After this
    // test, phases 0 to 13 can use plane and fm without checking; phase 14 is let through because
    // the pilot leaves on purpose there, and it must allow for a null plane.
    if ((plane == nullptr || !world.flyingPlane()) && phase < 14) {
        const Seaplane* any = planeAt(world, planeIndex);
        reportCheck(passCount, false, kPhaseNames[phase], "t=%.1f: el avion se perdio (restos=%d, al mando=%d)", elapsed,
                    any != nullptr ? int(any->wrecked) : -1, world.flyingPlane() ? 1 : 0);
        return finish(passCount, kSteps);
    }
    PlaneReading r;
    if (plane != nullptr) r = readPlane(world, *plane);
    // Height over the plane's own floating position, so 0 means resting on the water. The base is
    // stored at the end of phase 0; until then this is the plain world height.
    const float alt = r.position.y - baseHeight;
    const float vy = r.velocity.y;
    const glm::vec3 forward = forwardOf(world, planeIndex);
    const FlightModel* fm = plane != nullptr ? &plane->model : nullptr;
    auto release = [&]() { command(world, planeIndex, 0.0f, 0.0f, forward, false, false); };

    // One status line every 4 s. The mark starts at 0, so the first comes as soon as phase 1
    // begins.
    if (phase >= 1 && phase <= 13 && elapsed >= nextStatus && fm != nullptr) {
        nextStatus = elapsed + 4.0;
        std::printf("plane: t=%.0f [%s] alt %.1f m, %.1f m/s (vert %+.1f), cabeceo %+.0f, alabeo %+.0f, mojado %.2f, rpm %.0f, "
                    "motor %d, flaps %d, nafta %.0f l, bateria %.0f%%, perdida=%d\n",
                    elapsed, kPhaseNames[phase], alt, r.speed, vy, r.pitch / kDegree, r.bank / kDegree, plane->floatLoad,
                    fm->rpm, int(fm->engineState), fm->control(CockpitControl::Flaps), fm->fuel, fm->battery * 100.0f,
                    int(fm->stalled));
    }

    switch (phase) {
    case 0:
        if (crossed(1.0)) {
            for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture,
                                     CockpitControl::Magnetos, CockpitControl::Lights})
                setPlaneControl(world, planeIndex, c, 0, 1);
            // The point looked at is 1 m ahead of the pilot's eye and 0.22 m below it in the
            // plane's own space; the 1.0 in the fourth place makes the matrix apply its
            // translation too.
            lookAt(world, glm::vec3(frameOf(world, *plane) * glm::vec4(fm->eyePoint + glm::vec3(0.0f, -0.22f, 1.0f), 1.0f)));
            std::printf("plane: flotando: centro %.2f m sobre el agua, mojado %.2f, derecho %.2f, lista pide el mando %d (0 = master)\n",
                        r.position.y - world.water.level, plane->floatLoad, r.up.y, fm->startChecklistStep());
        }
        if (crossed(1.3)) shot("cabina_fria");
        // By now the plane has had a second since boarding to settle on its floats, and its height
        // becomes the zero for every altitude below.
        if (elapsed >= 1.5) {
            baseHeight = r.position.y;
            enter(1);
        }
        break;
    // With every switch off, holding the starter for 3 s must leave the engine off and the
    // propeller under 50 rpm.
    case 1:
        command(world, planeIndex, 0.0f, 0.0f, forward, false, phaseTime < 3.0);
        if (phaseTime >= 3.0) {
            const bool off = fm->engineState == FlightModel::EngineState::Off && fm->rpm < 50.0f;
            reportCheck(passCount, off, "frio", "motor %d (0 = apagado), rpm %.0f", int(fm->engineState), fm->rpm);
            enter(2);
        }
        break;
    // Electricity and ignition without fuel: the selector and mixture are still at 0 from phase 0.
    // Cranking must not start the engine, and the model must also name some cause of failure, so a
    // starter that does nothing silently doesn't pass.
    case 2:
        if (entry) {
            setPlaneControl(world, planeIndex, CockpitControl::Master, 1, 1);
            setPlaneControl(world, planeIndex, CockpitControl::Magnetos, 3, 1);
        }
        command(world, planeIndex, 0.0f, 0.0f, forward, false, phaseTime > 0.3 && phaseTime < 3.3);
        if (phaseTime >= 3.3) {
            const bool pass = fm->engineState != FlightModel::EngineState::Running && fm->failure != StartFailure::None;
            reportCheck(passCount, pass, "master_y_magnetos", "motor %d, falla %d (3 = mezcla), rpm %.0f, bateria %.0f%%",
                        int(fm->engineState), int(fm->failure), fm->rpm, fm->battery * 100.0f);
            enter(3);
        }
        break;
    // Eight primer strokes are meant to drown the engine: it has to reach Flooded while cranking.
    // The starter waits 0.3 s after the switches are set, which is why 0.3 is taken off the times
    // printed here and in the next two phases.
    case 3:
        if (entry) {
            setPlaneControl(world, planeIndex, CockpitControl::FuelSelector, 1, 1);
            setPlaneControl(world, planeIndex, CockpitControl::Mixture, 1, 1);
            primeEngine(world, planeIndex, 8);
            // The last primer stroke may have used up pressure, so it is brought back before
            // cranking.
            pumpFuelPressure(world, planeIndex);
            setPlaneControl(world, planeIndex, CockpitControl::Magnetos, 3, 1);
            // fm points at the live model, so these numbers already include the strokes just made.
            std::printf("plane: cebado %d toques, presion %.1f psi\n", fm->primerStrokes, fm->fuelPressure);
        }
        command(world, planeIndex, 0.0f, 0.0f, forward, false, phaseTime > 0.3);
        if (fm->engineState == FlightModel::EngineState::Flooded || phaseTime > 4.0) {
            reportCheck(passCount, fm->engineState == FlightModel::EngineState::Flooded, "ahogado",
                        "motor %d (3 = ahogado) a los %.1f s, falla %d, cebado %d, lista pide %d (2 = mezcla)",
                        int(fm->engineState), phaseTime - 0.3, int(fm->failure), fm->primerStrokes, fm->startChecklistStep());
            enter(4);
        }
        break;
    // Clears the flooded engine with the mixture cut, full throttle and the starter held.
    case 4: {
        if (entry) setPlaneControl(world, planeIndex, CockpitControl::Mixture, 0, 1);
        command(world, planeIndex, 1.0f, 0.0f, forward, false, phaseTime > 0.3);
        const bool flooded = fm->engineState == FlightModel::EngineState::Flooded;
        // Three ways out: the engine has gone back to Off after at least 0.6 s, it is no longer
        // flooded and under 7 strokes after 3.6 s, or 5.5 s have passed. The first and last can
        // arrive with too much fuel left, so the grade tests both conditions again.
        if ((phaseTime > 0.6 && fm->engineState == FlightModel::EngineState::Off) ||
            (phaseTime > 3.6 && !flooded && fm->primerStrokes < 7) || phaseTime > 5.5) {
            reportCheck(passCount, !flooded && fm->primerStrokes < 7, "desahogado", "motor %d a los %.1f s de arranque, cebado %d",
                        int(fm->engineState), phaseTime - 0.3, fm->primerStrokes);
            enter(5);
        }
        break;
    }
    // A good start isn't graded here but in phase 6, once the idle has settled; a failed one is
    // graded here under the same name. Either way the step is counted once.
    case 5:
        if (entry) {
            release();
            runStartChecklist(world, planeIndex);
            std::printf("plane: lista hecha: presion %.1f psi, cebado %d, magnetos %d, lista pide %d (6 = arranque)\n",
                        fm->fuelPressure, fm->primerStrokes, fm->control(CockpitControl::Magnetos), fm->startChecklistStep());
        }
        // The starter is let go as soon as the engine runs.
        command(world, planeIndex, 0.0f, 0.0f, forward, false, phaseTime > 0.3 && !engineRunning(world, planeIndex));
        if (engineRunning(world, planeIndex)) {
            std::printf("plane: prendio a los %.1f s de arranque, bateria %.0f%%\n", phaseTime - 0.3, fm->battery * 100.0f);
            enter(6);
        } else if (phaseTime > 4.3) {
            reportCheck(passCount, false, "arranque", "no prendio en 4 s: motor %d, falla %d, presion %.1f psi, cebado %d, bateria %.0f%%",
                        int(fm->engineState), int(fm->failure), fm->fuelPressure, fm->primerStrokes, fm->battery * 100.0f);
            // Every later phase needs the engine, so the run stops at this step.
            finished = true;
        }
        break;
    // After 2.5 s at closed throttle the engine must still run, between 500 and 800 rpm. Then the
    // plane is set up for take-off, with flaps at 2 and the water rudders at 0.
    case 6:
        release();
        if (entry) setPlaneControl(world, planeIndex, CockpitControl::Lights, 1, 1);
        if (passedAt(phaseStart + 2.0, elapsed, ctx.dt)) shot("cabina_en_marcha");
        if (phaseTime >= 2.5) {
            const bool idle = engineRunning(world, planeIndex) && fm->rpm >= 500.0f && fm->rpm <= 800.0f;
            reportCheck(passCount, idle, "arranque", "motor %d (2 = andando), %.0f rpm regulando, aceite %.0f psi %.0f C, presion %.1f psi",
                        int(fm->engineState), fm->rpm, fm->oilPressure, fm->oilTemperature, fm->fuelPressure);
            setPlaneControl(world, planeIndex, CockpitControl::Flaps, 2, 1);
            setPlaneControl(world, planeIndex, CockpitControl::WaterRudders, 0, 1);
            std::printf("plane: flaps %d, timones de agua %d, lista pide %d (-1 = listo); perdida con estos flaps %.1f m/s\n",
                        fm->control(CockpitControl::Flaps), fm->control(CockpitControl::WaterRudders), fm->startChecklistStep(),
                        fm->stallSpeed());
            runStart = glm::vec2(r.position.x, r.position.z);
            const glm::vec2 flat(forward.x, forward.z);
            // The nose is flattened to a level heading to hold through the run and the climb; a
            // nose pointing almost straight up or down has none, so +Z is taken.
            takeoffHeading = glm::length(flat) < 0.001f ? glm::vec2(0.0f, 1.0f) : glm::normalize(flat);
            enter(7);
        }
        break;
    // Full throttle with the aim held 6 degrees above the horizon along the starting heading.
    case 7: {
        command(world, planeIndex, 1.0f, 0.0f, along(takeoffHeading, 6.0f * kDegree), true, false);
        // Straight-line distance from where the run began, not the length of the track.
        const float run = glm::length(glm::vec2(r.position.x, r.position.z) - runStart);
        // Unloaded floats mean the plane is off the water. Touching again clears the flag, so
        // after a skip the speed, run and time kept are those of the last lift-off, and the step
        // needs 3 m of height before it counts.
        if (plane->floatLoad <= 0.001f) {
            if (!liftedOff) {
                liftedOff = true;
                liftOffSpeed = r.speed;
                liftOffRun = run;
                liftOffTime = float(phaseTime);
            }
        } else {
            liftedOff = false;
        }
        if (liftedOff && alt > 3.0f) {
            reportCheck(passCount, phaseTime <= 35.0 && liftOffRun < 600.0f, "despegue",
                        "carrera %.0f m en %.1f s, despego a %.1f m/s (%.0f kn); a 3 m a los %.1f s (altimetro %.1f m)", liftOffRun,
                        liftOffTime, liftOffSpeed, liftOffSpeed * 1.944f, phaseTime, r.altimeter);
            climbStartAlt = alt;
            // Both maxima start afresh, so the climb is judged on its own bank and speed.
            maxBank = 0.0f;
            maxSpeed = 0.0f;
            enter(8);
        } else if (phaseTime > 35.0) {
            reportCheck(passCount, false, "despegue", "a los 35 s sigue en el agua: %.1f m/s, mojado %.2f, recorrio %.0f m, rpm %.0f, flaps %d",
                        r.speed, plane->floatLoad, run, fm->rpm, fm->control(CockpitControl::Flaps));
            finished = true;
        }
        break;
    }
    // Climbs to 60 m, or gives up after 30 s and goes on from whatever height it has.
    case 8: {
        // Trades climb for speed: 12 degrees at 38 m/s, 1.2 more or less for each m/s, kept
        // between 4 and 18. At 33 m/s the nose aims at 6 degrees, at 30 m/s at the floor of 4, and
        // from 43 m/s at the full 18. A slow plane thus lowers its nose and gains speed instead of
        // stalling.
        const float a = std::clamp((r.speed - 38.0f) * 1.2f + 12.0f, 4.0f, 18.0f) * kDegree;
        command(world, planeIndex, 1.0f, 0.0f, along(takeoffHeading, a), true, false);
        maxBank = std::max(maxBank, std::abs(r.bank));
        maxSpeed = std::max(maxSpeed, r.speed);
        if (phaseTime >= 1.0) plane->externalCamera = 1;
        if (alt > 25.0f && !climbShot) {
            climbShot = true;
            shot("trepada_de_afuera");
        }
        if (alt >= 60.0f || phaseTime > 30.0) {
            reportCheck(passCount, alt >= 60.0f && maxBank < 35.0f * kDegree && maxSpeed < fm->neverExceedSpeed, "trepada",
                        "%.0f m a los %.1f s: %.1f m/s de trepada (variometro %+.1f), alabeo maximo %.0f, velocidad maxima %.1f m/s",
                        alt, phaseTime, (alt - climbStartAlt) / std::max(0.1f, float(phaseTime)), vy, maxBank / kDegree, maxSpeed);
            setPlaneControl(world, planeIndex, CockpitControl::Flaps, 0, -1);
            // A quarter turn in the horizontal plane: (x, z) becomes (z, -x), so a take-off along
            // (0, 1) turns to (1, 0).
            turnHeading = glm::vec2(takeoffHeading.y, -takeoffHeading.x);
            refAlt = minAlt = turnStartAlt = alt;
            enter(9);
        }
        break;
    }
    // The turn and the level flight share one altitude hold and differ in what they grade.
    case 9:
    case 10: {
        // Aims 2 degrees up, plus 0.6 for each metre below the reference height, less 0.8 for each
        // m/s of climb, which damps the swing. Being 5 m low and sinking at 1 m/s gives 3 + 2 +
        // 0.8 = 5.8 degrees. The limits of -8 and 12 keep a large error from asking for a steep
        // dive or climb.
        const float theta = std::clamp((refAlt - alt) * 0.6f + 2.0f - vy * 0.8f, -8.0f, 12.0f) * kDegree;
        maxSpeed = std::max(maxSpeed, r.speed);
        if (phase == 9) {
            command(world, planeIndex, 1.0f, 0.0f, along(turnHeading, theta), true, false);
            minAlt = std::min(minAlt, alt);
            const glm::vec2 flatV(r.velocity.x, r.velocity.z);
            // The turn is measured on the direction of travel, not on the nose, so a plane that
            // points the right way but still slides along the old course isn't done. With almost
            // no horizontal speed the target itself is used, which reads as zero error.
            const glm::vec2 unitV = glm::length(flatV) > 1e-3f ? glm::normalize(flatV) : turnHeading;
            const float error = std::acos(std::clamp(glm::dot(unitV, turnHeading), -1.0f, 1.0f)) / kDegree;
            if (phaseTime > 2.0 && !turnShot) {
                turnShot = true;
                std::printf("plane: virando: alabeo %+.0f, faltan %.0f grados, %.1f m/s\n", r.bank / kDegree, error, r.speed);
                shot("viraje");
            }
            if (error < 12.0f || phaseTime > 20.0) {
                reportCheck(passCount, error < 12.0f && turnStartAlt - minAlt < 20.0f, "viraje",
                            "error de rumbo %.0f grados a los %.1f s, perdio %.1f m (quedo a %.0f m), rumbo %.0f", error, phaseTime,
                            turnStartAlt - minAlt, alt, r.heading);
                // The turn's speed must not count towards the top speed of level flight.
                maxSpeed = 0.0f;
                plane->externalCamera = 0;
                // Level flight holds the height at which the turn ended, rather than climbing back
                // to where it began.
                refAlt = alt;
                enter(10);
            }
            // Phase 9 stops here; the rest of the case belongs to phase 10.
            break;
        }
        if (!handsOff) {
            command(world, planeIndex, 1.0f, 0.0f, along(turnHeading, theta), true, false);
        } else {
            // From 10 s to 13 s the stick is centred and nothing is steered, so the worst bank and
            // the change of pitch since letting go show whether the plane is stable by itself.
            command(world, planeIndex, 1.0f, 0.0f, forward, false, false);
            handsOffBank = std::max(handsOffBank, std::abs(r.bank));
            pitchDrift = std::max(pitchDrift, std::abs(r.pitch - handsOffPitch));
        }
        // First point of the acceleration printed at 10 s. The frame's real time is kept with it,
        // because the frame may fall a little after 8 s.
        if (phaseTime >= 8.0 && !speedAt8Taken) {
            speedAt8Taken = true;
            speedAt8 = r.speed;
            timeAt8 = float(phaseTime);
        }
        if (phaseTime >= 10.0 && !handsOff) {
            handsOff = true;
            handsOffPitch = r.pitch;
            std::printf("plane: nivelado: %.1f m/s a los 10 s y todavia acelera %.2f m/s2; ahora sin manos\n", r.speed,
                        (r.speed - speedAt8) / std::max(0.1f, float(phaseTime) - timeAt8));
        }
        if (phaseTime >= 13.0) {
            // The top speed is taken over the whole phase, so it includes the powered seconds
            // before the hands-off part.
            const bool pass = maxSpeed > 45.0f && maxSpeed < fm->neverExceedSpeed && handsOffBank < 8.0f * kDegree &&
                              pitchDrift < 6.0f * kDegree;
            reportCheck(passCount, pass, "nivelado",
                        "maxima %.1f m/s (%.0f kn) a %.0f m, a fondo; %.0f rpm, admision %.1f inHg; sin manos 3 s: alabeo maximo %.1f, "
                        "cabeceo se movio %.1f grados, vert %+.1f",
                        maxSpeed, maxSpeed * 1.944f, alt, fm->rpm, fm->manifoldPressure, handsOffBank / kDegree,
                        pitchDrift / kDegree, vy);
            landingFlaps = false;
            trim = 0.0f;
            enter(11);
        }
        break;
    }
    // Comes down with the throttle closed, first level to lose speed, then on a stepped descent.
    // Touching the water leads to phase 12, where the landing is graded; 60 s in the air fails
    // that same step here and skips to phase 14.
    case 11: {
        // Landing flaps go down once, when the speed has dropped under 44 m/s, and this flag also
        // starts the descent.
        if (!landingFlaps && r.speed < 44.0f) {
            landingFlaps = true;
            setPlaneControl(world, planeIndex, CockpitControl::Flaps, 3, 1);
            std::printf("plane: flaps de aterrizaje (%d) a %.1f m/s y %.0f m, trabados=%d\n", fm->control(CockpitControl::Flaps),
                        r.speed, alt, int(fm->flapsJammed));
        }
        // Wanted vertical speed in m/s: none until the flaps are down, then 5 down, 2.5 down under
        // 20 m and 0.8 down under 4 m, so that the floats meet the water gently.
        const float w = !landingFlaps ? 0.0f : alt < 4.0f ? -0.8f : alt < 20.0f ? -2.5f : -5.0f;
        // Slowly adds up the remaining error, so that a steady miss is corrected in the end: 1 m/s
        // off for 10 s gives the full 0.1 rad. Multiplying by the frame time keeps this
        // independent of the frame rate, and the limit stops it from building up further.
        trim = std::clamp(trim + (w - vy) * 0.01f * ctx.dt, -0.1f, 0.1f);
        // Path angle for the wanted sink at this speed, plus a push for the present error, plus
        // the trim. With 5 m/s down wanted, 4 m/s down measured, 40 m/s of speed and no trim:
        // -0.125 - 0.02 = -0.145 rad, about 8 degrees down. Taking the speed as at least 15 keeps
        // the division tame when slow, and the nose stays between 20 down and 6 up.
        const float pitch = std::clamp(std::asin(std::clamp(w / std::max(15.0f, r.speed), -0.5f, 0.5f)) + (w - vy) * 0.02f + trim,
                                       -20.0f * kDegree, 6.0f * kDegree);
        // A little power under 20 m, to carry the plane through the last, shallow part.
        command(world, planeIndex, landingFlaps && alt < 20.0f ? 0.2f : 0.0f, 0.0f, along(turnHeading, pitch), true, false);
        if (alt < 4.0f && !flareNoted) {
            flareNoted = true;
            std::printf("plane: arredondeo a %.1f m: %.1f m/s, vert %+.1f, cabeceo %+.0f\n", alt, r.speed, vy, r.pitch / kDegree);
        }
        if (plane->floatLoad > 0.02f) {
            touchSpeed = r.speed;
            // The water may already have slowed the fall in the frame that notices the contact, so
            // the faster sink of this frame and the one before is kept.
            touchVy = std::min(vy, prevVy);
            std::printf("plane: toco el agua a los %.1f s de empezar a bajar: vert %+.1f m/s, %.1f m/s, cabeceo %+.0f, alabeo %+.0f\n",
                        phaseTime, touchVy, r.speed, r.pitch / kDegree, r.bank / kDegree);
            enter(12);
        } else if (phaseTime > 60.0) {
            reportCheck(passCount, false, "amerizaje", "a los 60 s sigue en el aire: %.0f m, %.1f m/s, vert %+.1f, flaps %d", alt,
                        r.speed, vy, fm->control(CockpitControl::Flaps));
            enter(14);
        }
        break;
    }
    // Lets the plane run out with the throttle closed. The landing passes once it is under 4 m/s
    // and upright, with a lean of less than about 26 degrees; 40 s is the limit.
    case 12: {
        release();
        // The water rudders wait until the plane is under 10 m/s, and are left alone if already
        // torn off.
        if (r.speed < 10.0f && fm->control(CockpitControl::WaterRudders) == 0 && !fm->rudderTorn)
            setPlaneControl(world, planeIndex, CockpitControl::WaterRudders, 1, 1);
        const bool stopped = r.speed < 4.0f && r.up.y > 0.9f;
        if (stopped || phaseTime > 40.0) {
            reportCheck(passCount, stopped, "amerizaje",
                        "toco a %+.1f m/s de vertical y %.1f m/s; a los %.1f s va a %.1f m/s, derecho %.2f, salud del avion %.0f%%, motor %d",
                        touchVy, touchSpeed, phaseTime, r.speed, r.up.y, fm->engineHealth * 100.0f, int(fm->engineState));
            // The tiny addition to z keeps the vector from being zero, which can't be normalized,
            // if the nose stands vertical.
            const glm::vec3 F = glm::normalize(glm::vec3(forward.x, 0.0f, forward.z + 1e-6f));
            const glm::vec3 R(F.z, 0.0f, -F.x);
            world.setFixedCamera(true, r.position + 9.0f * F + 8.0f * R + glm::vec3(0.0f, 2.5f, 0.0f), r.position);
            enter(13);
        }
        break;
    }
    case 13:
        release();
        // The picture waits 0.4 s after the camera was moved, and the flag makes sure it is taken
        // once.
        if (phaseTime > 0.4 && !photoTaken) {
            photoTaken = true;
            shot("amerizado");
        }
        if (phaseTime > 0.6) {
            fixedCameraOff(world);
            enter(14);
        }
        break;
    // The only phase that may run without a plane or a pilot in it, and the last step after a
    // landing or a failed approach.
    case 14:
        if (entry) {
            fixedCameraOff(world);
            if (world.flyingPlane()) leavePlane(world, false, r.velocity);  // onto the float, with the hull's velocity
        }
        // Gives the player 0.6 s to come to rest after leaving, then wants them alive and within 5
        // m of the plane's centre. With no plane left the distance counts as 999, so the step
        // fails.
        if (phaseTime > 0.6) {
            const float distance = plane != nullptr ? glm::length(r.position - world.playerPosition()) : 999.0f;
            const bool alive = !world.player.dead;
            const bool flying = world.flyingPlane();
            reportCheck(passCount, alive && !flying && distance < 5.0f, "bajar",
                        "jugador vivo=%d (salud %.0f), al mando=%d, a %.1f m del avion, %.2f m sobre el agua", alive ? 1 : 0,
                        world.player.hudHealth, flying ? 1 : 0, distance, world.playerPosition().y - world.water.level);
            finished = true;
        }
        break;
    default: break;
    }
    // Stored after the switch, so that phase 11 can still see the previous frame's value at
    // touchdown.
    prevVy = vy;
    // Backstop for the whole flight, whichever phase it is in.
    if (!finished && elapsed > 140.0) {
        std::printf("plane: se acabo el tiempo en [%s]\n", kPhaseNames[phase]);
        finished = true;
    }
    return finished ? end() : false;
}

// Runs in three stages told apart by two marks that start negative: start the engine, dive until
// diveStart and then crashTime are set, and grade the pilot. Each stage returns false until its
// end, so a later one never runs early.
bool planeCrashTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int planeIndex = -1;
    static int passCount = 0;
    static double diveStart = -1.0;
    static double crashTime = -1.0;
    static float healthBefore = 100.0f;
    static glm::vec3 diveHeading(0.0f, 0.0f, 1.0f);
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/choque", shots);
    // The pilot must be able to take damage here, or the check for injury would have nothing to
    // measure.
    world.selfTest.playerInvulnerable = false;
    openSeaFrame(world, elapsed, true);
    if (crossed(0.5)) {
        if (!boardTestPlane(world, planeIndex, 3)) return true;
        healthBefore = world.player.hudHealth;
        runStartChecklist(world, planeIndex);
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;

    if (diveStart < 0.0) {
        if (usablePlane(world, planeIndex) == nullptr) {
            std::printf("plane: FAIL choque el avion desaparecio antes de volar\n");
            return finish(0, 3);
        }
        const bool starter = elapsed > 0.8 && !engineRunning(world, planeIndex);
        command(world, planeIndex, 0.0f, 0.0f, forwardOf(world, planeIndex), false, starter);
        // The dive goes ahead at 5.5 s even if the engine never caught, since the crash needs
        // height and speed rather than power.
        if ((engineRunning(world, planeIndex) && elapsed > 1.2) || elapsed > 5.5) {
            diveStart = elapsed;
            const glm::vec3 f = forwardOf(world, planeIndex);
            // Only the compass direction of the nose is kept, so the plane starts level however it
            // was rocking on the water.
            diveHeading = glm::normalize(glm::vec3(f.x, 0.0f, f.z + 1e-6f));
            std::printf("plane: motor %d a los %.1f s; a 90 m y 55 m/s, clavado 60 grados. Salud %.0f\n",
                        engineCode(world, planeIndex), elapsed, healthBefore);
            Seaplane& plane = *usablePlane(world, planeIndex);
            const glm::vec3 p = world.physics.bodyPosition(plane.body->body);
            placePlane(world, planeIndex, p + glm::vec3(0.0f, 90.0f, 0.0f), 55.0f * diveHeading, 0.0f);
            plane.externalCamera = 1;
        }
        return false;
    }
    if (crashTime < 0.0) {
        // A unit vector 60 degrees below the horizon: for a heading of +Z it is (0, -0.866, 0.5).
        const glm::vec3 down = glm::normalize(glm::vec3(std::cos(60.0f * kDegree) * diveHeading.x, -std::sin(60.0f * kDegree),
                                                        std::cos(60.0f * kDegree) * diveHeading.z));
        command(world, planeIndex, 0.6f, 0.0f, down, true, false);
        if (crossedAt(diveStart + 1.0, elapsed, ctx.dt)) {
            if (const Seaplane* plane = usablePlane(world, planeIndex)) {
                const glm::vec3 f = forwardOf(world, planeIndex);
                std::printf("plane: picando: %.0f m sobre el agua, %.1f m/s, cabeceo %+.0f\n",
                            planeHeightAboveSurface(world, *plane), plane->speed,
                            std::asin(std::clamp(f.y, -1.0f, 1.0f)) / kDegree);
            }
            shot("picada");
        }
        // Stays in the dive while the plane is whole, for 8 s at most. The mark is then set in
        // both cases, so a plane that survived fails its check and the pilot is still graded.
        if (usablePlane(world, planeIndex) != nullptr && elapsed - diveStart <= 8.0) return false;
        crashTime = elapsed;
        const bool gone = usablePlane(world, planeIndex) == nullptr;
        reportCheck(passCount, gone, "choque", "restos=%d a los %.1f s de clavarlo", gone ? 1 : 0, elapsed - diveStart);
    }
    if (crossedAt(crashTime + 0.3, elapsed, ctx.dt)) shot("estrellado");
    // The 0.8 s after the wreck leaves time for the pilot to be thrown out and hurt before the
    // checks read the state.
    if (elapsed > crashTime + 0.8 || elapsed > 25.0) {
        const bool flying = world.flyingPlane();
        reportCheck(passCount, !flying, "piloto_afuera", "al mando=%d", flying ? 1 : 0);
        const float health = world.player.hudHealth;
        const bool hurt = health < healthBefore || world.playerDeadOrGodMode();
        reportCheck(passCount, hurt, "piloto_lastimado", "salud %.0f -> %.0f, muerto=%d", healthBefore, health,
                    world.playerDeadOrGodMode() ? 1 : 0);
        return finish(passCount, 3);
    }
    return false;
}

// Starts the engine, changes map with the pilot at the controls, then looks at what is left on the
// new map. A negative mapChange means that the first part is still under way.
bool planeExitTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int planeIndex = -1;
    static int passCount = 0;
    static double runningSince = -1.0;
    static double mapChange = -1.0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock, Invulnerable::Yes);
    // The monster is held only until the map changes; after that its state is left alone.
    openSeaFrame(world, elapsed, mapChange < 0.0);
    if (crossed(0.5)) {
        if (!boardTestPlane(world, planeIndex, 3)) return true;
        runStartChecklist(world, planeIndex);
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;

    if (mapChange < 0.0) {
        Seaplane* plane = usablePlane(world, planeIndex);
        if (plane == nullptr) {
            std::printf("plane: FAIL salida el avion se perdio antes de cambiar de mapa\n");
            return finish(0, 3);
        }
        const bool starter = elapsed > 0.8 && !engineRunning(world, planeIndex);
        if (engineRunning(world, planeIndex)) {
            command(world, planeIndex, 0.3f, 0.0f, forwardOf(world, planeIndex), false, starter);
            if (runningSince < 0.0) {
                runningSince = elapsed;
                plane->externalCamera = 1;
            }
        } else {
            command(world, planeIndex, 0.0f, 0.0f, forwardOf(world, planeIndex), false, starter);
        }
        // Normally 0.8 s after the engine caught; if it never does, the map still changes at 5.5
        // s.
        if ((runningSince >= 0.0 && elapsed > runningSince + 0.8) || elapsed > 5.5) {
            mapChange = elapsed;
            std::printf("plane: salida: al mando=%d, motor %d, camara de afuera=%d, aviones %d; cambio de mapa...\n",
                        world.flyingPlane() ? 1 : 0, engineCode(world, planeIndex), plane->externalCamera,
                        int(planeState(world).list.size()));
            // Flushed before the change, so the log shows how far the run got if newGame doesn't
            // come back.
            std::fflush(stdout);
            world.newGame(3, false);
            // Passes by being reached: the check is that newGame returned at all. The plane
            // pointer fetched above belongs to the old map and must not be used from here on.
            reportCheck(passCount, true, "cambio_de_mapa", "armado sin caerse, mapa %d", world.scenario.mapKind);
        }
        return false;
    }
    // Waits 1.5 s on the new map, so a plane or pilot state left over from the old one would show
    // in running frames and not just right after loading.
    if (elapsed > mapChange + 1.5 || elapsed > 10.0) {
        const bool flying = world.flyingPlane();
        reportCheck(passCount, !flying, "sin_piloto", "al mando=%d", flying ? 1 : 0);
        const int planes = int(planeState(world).list.size());
        reportCheck(passCount, planes == 0, "sin_aviones", "aviones %d, jugador vivo=%d a %.1f m de altura", planes,
                    world.player.dead ? 0 : 1, world.playerPosition().y);
        return finish(passCount, 3);
    }
    return false;
}

// Watches the plane float by itself first, boards it at 3 s, grades its rest at 5 s, then starts
// the engine and taxis in a circle. A negative taxiStart means that the engine is still being
// started.
bool planeLakeTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int planeIndex = -1;
    static int passCount = 0;
    static double taxiStart = -1.0;
    static float lakeLevel = 0.0f;
    static float maxSpeed = 0.0f;
    static float turnTotal = 0.0f;
    static float lastYaw = 0.0f;
    static glm::vec3 taxiFrom(0.0f);
    static PeriodicTimer status;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/avionlago", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        if (world.terrain.lakes.empty()) {
            std::printf("plane: este bosque no tiene lago\n");
            return finish(0, 3);
        }
        const LakeSite& lake = world.terrain.lakes.front();
        lakeLevel = world.water.level;
        const size_t before = planeState(world).list.size();
        spawnPlane(world, 0, glm::vec3(lake.x, lakeLevel, lake.z), 0.0f);
        if (planeState(world).list.size() == before) {
            std::printf("plane: no aparecio el avion\n");
            return finish(0, 3);
        }
        // The new plane sits at the end of the list, so the old size is its index.
        planeIndex = int(before);
        std::printf("plane: lago en (%.0f, %.0f) radio %.0f m, nivel %.2f, %.1f m de agua al centro\n", lake.x, lake.z,
                    lake.radius, lakeLevel, world.water.depthAt(lake.x, lake.z));
        world.setFixedCamera(true, glm::vec3(lake.x + 11.0f, lakeLevel + 4.5f, lake.z + 12.0f),
                             glm::vec3(lake.x, lakeLevel + 1.2f, lake.z));
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;
    Seaplane* plane = usablePlane(world, planeIndex);
    if (plane == nullptr) {
        std::printf("plane: FAIL lago el avion se perdio a los %.1f s\n", elapsed);
        return finish(passCount, 3);
    }
    const glm::vec3 forward = forwardOf(world, planeIndex);
    // Zero when facing -Z and growing towards +X, so a growing yaw is a turn to the right.
    const float yaw = std::atan2(forward.x, -forward.z);
    const glm::vec3 p = world.physics.bodyPosition(plane->body->body);
    const float upY = glm::normalize(glm::vec3(frameOf(world, *plane)[1])).y;
    if (crossed(2.5)) shot("flotando");
    if (crossed(3.0)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        enterPlane(world, planeIndex);
    }
    if (crossed(5.0)) {
        // At rest the float's bottom lies floatRestDepth under the surface, and floatBottomY is
        // that bottom's height relative to the centre, so both are subtracted. A depth of 0.4 and
        // a bottom at -1.5, for example, would put the centre 1.1 m above the level.
        const float rest = lakeLevel - (plane->model.floatRestDepth + plane->model.floatBottomY);
        // Level means a lean under about 14 degrees. The load on the floats is checked too, so
        // that a plane merely passing through the right height doesn't pass.
        const bool level = upY > 0.97f && std::abs(p.y - rest) < 0.6f && plane->floatLoad > 0.02f;
        reportCheck(passCount, level, "flota", "derecho %.3f, centro %.2f m sobre el nivel (esperado %.2f), mojado %.2f, al mando=%d",
                    upY, p.y - lakeLevel, rest - lakeLevel, plane->floatLoad, world.flyingPlane() ? 1 : 0);
        runStartChecklist(world, planeIndex);
    }
    if (elapsed <= 5.0) return false;
    if (taxiStart < 0.0) {
        const bool starter = elapsed > 5.3 && !engineRunning(world, planeIndex);
        command(world, planeIndex, 0.0f, 0.0f, forward, false, starter);
        // After 9.6 s the taxi begins even without an engine, so the start fails but the turn is
        // still graded.
        if (engineRunning(world, planeIndex) || elapsed > 9.6) {
            taxiStart = elapsed;
            reportCheck(passCount, engineRunning(world, planeIndex), "arranque", "motor %d a los %.1f s de arranque, falla %d, %.0f rpm",
                        engineCode(world, planeIndex), elapsed - 5.3, int(plane->model.failure), plane->model.rpm);
            setPlaneControl(world, planeIndex, CockpitControl::WaterRudders, 1, 1);
            // Start values for the taxi: distance, turn and status lines all count from this
            // frame.
            taxiFrom = p;
            lastYaw = yaw;
            turnTotal = 0.0f;
            status.nextTime = elapsed;
        }
        return elapsed > 20.0 ? finish(passCount, 3) : false;
    }
    command(world, planeIndex, 0.3f, 1.0f, forward, false, false);
    // Yaw jumps by a full circle at half a turn, so the difference is brought back into the
    // half-turn range. Going from 3.10 to -3.10 gives -6.20, which becomes about +0.08.
    float turn = yaw - lastYaw;
    while (turn > 3.14159265f) turn -= 6.2831853f;
    while (turn < -3.14159265f) turn += 6.2831853f;
    // Summed with its sign, so full circles keep adding up while swings to and fro cancel out.
    turnTotal += turn;
    lastYaw = yaw;
    maxSpeed = std::max(maxSpeed, plane->speed);
    if (status.due(elapsed, 2.0))
        std::printf("plane: lago t=%.0f: %.1f m/s, giro %+.0f grados, mojado %.2f, derecho %.2f, rpm %.0f, timones de agua %d\n",
                    elapsed, plane->speed, turnTotal / kDegree, plane->floatLoad, upY, plane->model.rpm,
                    plane->model.control(CockpitControl::WaterRudders));
    if (crossedAt(taxiStart + 4.0, elapsed, ctx.dt)) shot("carreteando");
    if (elapsed > taxiStart + 8.0) {
        const float moved = glm::length(glm::vec2(p.x - taxiFrom.x, p.z - taxiFrom.z));
        // More than 40 degrees either way passes; the sign is only printed.
        reportCheck(passCount, std::abs(turnTotal) > 40.0f * kDegree, "carreteo",
                    "giro %+.0f grados en 8 s (> 0 a la derecha), maxima %.1f m/s, se movio %.0f m, derecho %.2f",
                    turnTotal / kDegree, maxSpeed, moved, upY);
        return finish(passCount, 3);
    }
    // The taxi starts soon after 9.6 s at the latest and lasts 8 s, so this limit is normally out
    // of reach.
    if (elapsed > 20.0) {
        std::printf("plane: lago: se acabo el tiempo\n");
        return finish(passCount, 3);
    }
    return false;
}
