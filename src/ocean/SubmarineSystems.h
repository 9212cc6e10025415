// The submarine's on-board systems: depth, ballast, battery, cabin air, hull
// pressure, creaks, flooding, the sonar sweep's angle and the warning lights.
//
// `SubmarineSystems::step` is pure: it reads the water around the hull
// (`SubmarineEnv`) and the pilot's controls, advances the record by one
// sub-step and says what happened (`SubmarineEvents`); the World turns the
// events into sounds, messages and bubbles and drives the hull body with the
// targets it leaves behind (`targetVerticalSpeed`, `surfaceBuoyancy`,
// `throttle`, `rudder`). Tests run it without a World.
#pragma once

#include <cstdint>

// The constants of the one submarine class, "DSV".
struct SubmarineSpec {
    const char* name = "DSV";
    float mass = 5200.0f;           // kg
    float maxSpeed = 5.5f;          // top speed ahead, m/s
    float reverseFactor = 0.45f;    // top speed astern as a fraction of maxSpeed
    float thrust = 1.6f;            // propeller acceleration at full throttle, m/s²
    float turnRate = 0.75f;         // yaw rate at full rudder, rad/s
    float maxVerticalSpeed = 2.3f;  // climb or sink rate full ballast commands, m/s
    float ballastRate = 0.55f;      // fastest change of the ballast level, per second
    float testDepth = 250.0f;       // deeper than this the pressure damages the hull, m
    float crushDepth = 330.0f;      // pressure damage at its full rate, m
    float batteryMinutes = 14.0f;   // a full battery at the unit drain
    float airMinutes = 25.0f;       // cabin air
    float sonarRange = 160.0f;      // m
    float sonarPeriod = 3.2f;       // seconds per sonar sweep
    int32_t harpoons = 6;           // loaded at spawn
};

// The one class every submarine is built from.
const SubmarineSpec& submarineSpecDsv();

// The pilot's commands (the `Submarine` record's inputs).
struct SubmarineControls {
    float throttle = 0.0f;  // -1..1
    float rudder = 0.0f;    // -1..1, positive turns to starboard
    float dive = 0.0f;      // +1 blow the tanks (rise), -1 flood them (dive), 0 hold neutral
};

// The water around the hull this sub-step.
struct SubmarineEnv {
    float depth = -1.0f;              // water level minus the hull centre's height; -1 off the water
    float submersion = 0.0f;          // 0 clear of the water .. 1 fully under
    float floorClearance = 0.0f;      // metres between keel and sea floor
    float surfaceTemperature = 21.0f; // °C at the surface
};

// What one step raised; all false and 0 at the start of each step.
struct SubmarineEvents {
    bool ping = false;            // the sonar sweep completed a turn (manned only)
    bool creak = false;           // a hull creak is due
    bool alarm = false;           // an alarm beep is due
    bool ballastMoving = false;   // the tanks are audibly moving water
    bool floodingStarted = false; // the cabin began to take water
    bool hullGaveWay = false;     // the hull integrity reached 0 this step
    float creakVolume = 0.0f;     // 0..1
};

// Warning bits of `SubmarineSystems::warnings`.
enum SubmarineWarning : int32_t {
    kSubWarnDepth = 1,     // depthRatio above 0.92
    kSubWarnHull = 2,      // hull below 0.7
    kSubWarnFlooding = 4,  // the cabin took water this step
    kSubWarnBattery = 8,   // battery below 0.15
    kSubWarnAir = 16,      // air below 0.12
};

struct SubmarineSystems {
    // Each submarine reads its constants from its own copy of the class.
    SubmarineSpec spec;

    float depth = 0.0f;              // metres below the surface, never negative
    float previousDepth = 0.0f;      // last step's measured depth (-1 off the water)
    float verticalSpeed = 0.0f;      // smoothed rate of rise, m/s (positive = rising)
    float ballast = 0.0f;            // 0 tanks blown .. 1 flooded
    float battery = 1.0f;
    float air = 1.0f;
    float hull = 1.0f;               // integrity 0..1
    float flooding = 0.0f;           // water in the cabin 0..1
    float depthRatio = 0.0f;         // depth / testDepth
    float waterTemperature = 21.0f;  // °C at the hull
    float heightAboveFloor = 0.0f;   // clearance under the keel, m
    float sonarPhase = 0.0f;         // 0..2π
    float throttle = 0.0f;           // smoothed -1..1
    float rudder = 0.0f;             // smoothed -1..1
    float targetVerticalSpeed = 0.0f;  // what the ballast commands, m/s
    float surfaceBuoyancy = 1.0f;    // buoyancy factor while partly out of the water
    float creakTimer = 8.0f;         // s to the next hull creak
    float alarmTimer = 0.0f;         // s to the next alarm beep
    float ballastSoundTimer = 0.0f;  // s before the next ballast sound may play
    int32_t warnings = 0;            // SubmarineWarning bits
    int32_t harpoonsLeft = 6;
    bool lightsOn = true;
    bool wrecked = false;            // the hull integrity reached 0; for good
    bool floodReported = false;      // flooding raised, and the cabin is still taking water
    bool started = false;            // previousDepth holds a measurement
    uint32_t creakSeed = 12345;      // creak timing generator

    SubmarineSystems() : SubmarineSystems(submarineSpecDsv()) {}
    explicit SubmarineSystems(const SubmarineSpec& classSpec)
        : spec(classSpec), harpoonsLeft(classSpec.harpoons) {}

    // One sub-step. `manned`: boarded, or driven by a script.
    void step(SubmarineEvents& events, float dt, const SubmarineControls& controls,
              const SubmarineEnv& env, bool manned);
    // Pressure or a blow; a creak follows within 0.4 s. A wreck takes no more.
    void damageHull(float amount);
    // Uses one harpoon; false (and nothing changed) on a wreck or an empty launcher.
    bool takeHarpoon();
};

// The water temperature at the surface: 17 °C at night, 23 °C by day, 14 °C
// colder under full snow cover.
float submarineSurfaceTemperature(float daylight, float snowCover);
