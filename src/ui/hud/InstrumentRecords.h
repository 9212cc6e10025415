// What the seaplane's cockpit and the submarine's HUD show, as two plain
// read-only records filled each frame by two accessors. The instruments read
// nothing else, so they can be drawn from a fixture in a test and stay apart
// from the vehicles' own records.
//
// `readPlaneInstruments` answers false when no plane is flown and
// `readSubmarineHud` when no submarine is boarded (ui/hud/instrument_readings.cpp).
#pragma once
#include <cstdint>
#include <vector>

class World;

// ---------------------------------------------------------------------------
// The flown seaplane
// ---------------------------------------------------------------------------
struct PlaneInstrumentRecord {
    // The plane's parameters (m/s, rpm).
    float stallSpeed = 30.0f;       // at sea level with the current flaps
    float neverExceedSpeed = 70.0f;
    float flapSpeedLimit = 46.0f;
    float maxRpm = 2300.0f;
    float fuelCapacity = 360.0f;    // litres
    bool hasWaterRudders = true;

    // Flight.
    float airspeed = 0.0f;          // m/s
    bool stalled = false;
    float stallMargin = 1.0f;       // 1 well below the stall, 0 at it
    float waterContact = 0.0f;      // float immersion 0..1
    float airTime = 0.0f;           // s since the floats last touched
    float altitude = 0.0f;          // m above the water or the ground
    float verticalSpeed = 0.0f;     // m/s, positive up
    float heading = 0.0f;           // degrees 0..360, 0 toward -z
    float pitch = 0.0f;             // rad, nose up positive
    float bank = 0.0f;              // rad

    // Engine and systems.
    int engineState = 0;            // 0 off, 1 cranking, 2 running, 3 flooded, 4 broken
    float throttle = 0.0f;          // 0..1
    float rpm = 0.0f;
    float manifoldPressure = 29.9f; // inHg
    float fuel = 0.0f;              // litres
    float fuelPressure = 0.0f;      // psi
    float oilPressure = 0.0f;       // psi
    float oilTemperature = 18.0f;   // °C
    float battery = 1.0f;           // charge 0..1
    int primerStrokes = 0;

    // Cockpit switches.
    bool batteryMaster = false;
    bool fuelSelector = false;
    bool mixtureRich = false;
    int magnetos = 0;               // 3 both
    int flaps = 0;                  // 0..3
    bool flapsJammed = false;
    bool waterRuddersDown = false;
    bool waterRuddersBroken = false;
    bool lightsSwitch = false;

    // The start checklist as the flight model names it.
    int checklistStep = -1;         // the cockpit control to touch next, or -1
    bool primedEnough = false;

    // View and cursor.
    bool flightView = false;        // flying with the reticle (else looking at the panel)
    bool exteriorCamera = false;
    bool wrecked = false;
    int hoveredControl = -1;        // cockpit control under the cursor, -1 none
    bool pathMarkerOnScreen = false;  // the point 600 m ahead along the velocity
    float pathMarkerX = 0.5f, pathMarkerY = 0.5f;  // screen fractions 0..1
};

// Fills the record from the flown plane; false when none is flown.
bool readPlaneInstruments(const World& world, PlaneInstrumentRecord& out);

// ---------------------------------------------------------------------------
// The boarded submarine
// ---------------------------------------------------------------------------
// A sonar contact relative to the bow.
struct SonarScreenContact {
    float bearing = 0.0f;           // rad, 0 ahead, growing to starboard
    float distance = 0.0f;          // horizontal, m
    float verticalOffset = 0.0f;    // m, negative below
    float size = 1.0f;
    float age = 0.0f;               // s since the sweep last painted it
    int kind = 0;                   // 0 small, 1 medium, 2 large
};

struct SubmarineHudRecord {
    float depth = 0.0f;             // m, positive down
    float verticalSpeed = 0.0f;     // m/s, positive up
    float testDepth = 250.0f;       // m
    float depthRatio = 0.0f;        // depth / test depth
    float ballast = 0.0f;           // 0..1
    float battery = 1.0f;
    float air = 1.0f;
    float hull = 1.0f;
    float cabinWater = 0.0f;        // 0..1
    float waterTemperature = 21.0f; // °C
    float keelClearance = 0.0f;     // m
    float speed = 0.0f;             // m/s
    float sonarRange = 160.0f;      // m
    float sonarPeriod = 3.2f;       // s a sweep
    float sonarSweep = 0.0f;        // rad, 0 ahead, growing clockwise
    int32_t warnings = 0;           // the systems' `SubmarineWarning` bits
    int harpoonsLeft = 0;
    bool lightsSwitch = false;
    bool hullFailed = false;
    float rebootTimer = 0.0f;       // s left of the systems' restart
    float contactLostTimer = 0.0f;  // s
    float heading = 0.0f;           // degrees 0..360
    float pitch = 0.0f;             // rad
    std::vector<SonarScreenContact> contacts;
};

// Fills the record from the boarded submarine; false when none is boarded.
bool readSubmarineHud(const World& world, SubmarineHudRecord& out);
