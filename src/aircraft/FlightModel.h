// The seaplane's flight model: its fixed parameters and the live state of the
// engine, the electrical system, the cockpit switches and the last aerodynamic
// results, all in one plain record.
//
// `FlightModel::step` advances it by one physics sub-step from the controls
// (`FlightControls`) and what the World measured about the hull (`AirData`);
// it reports what happened as `FlightEvents` and leaves the body-frame force in
// `aeroForce`. It touches no physics, sound or World: the World turns the
// force into a world force, the events into messages and sounds. The engine is
// started by hand through `operate`, one cockpit control at a time, and
// `startChecklistStep` names the control the pilot should touch next.
//
// Local frame of the aircraft: x across the wings (the pilot's seat lies on the
// +x side), y up, z forward to the nose; the origin is the voxel model's centre.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

// Index of `FlightModel::controls` and of the cockpit control table.
enum class CockpitControl : int32_t {
    Master = 0,
    FuelSelector = 1,
    Mixture = 2,
    FuelPump = 3,
    Primer = 4,
    Magnetos = 5,
    Starter = 6,
    Flaps = 7,
    WaterRudders = 8,
    Lights = 9,
};
constexpr int kCockpitControlCount = 10;

// Why the last start (or the running engine) failed; shown to the pilot.
enum class StartFailure : int32_t {
    None = 0,
    NoBattery = 1,
    MagnetosOff = 2,
    MixtureCut = 3,
    NoFuel = 4,
    NoFuelPressure = 5,
    ColdEngine = 6,
    Flooded = 7,
};

// One static row of aircraft parameters.
struct AircraftParams {
    const char* name = "Hidroavion";
    float mass = 2000.0f;               // kg, also the body's mass
    float wingArea = 23.2f;             // m², reference area of lift, drag and side force
    float wingSpan = 14.6f;             // m
    float liftAtZero = 0.35f;           // lift coefficient at zero angle of attack
    float liftSlope = 4.8f;             // per radian (used with a floor of 0.5)
    float maxLift = 1.9f;               // lift coefficient at the positive stall, flaps up
    float flapLift[4] = {0.0f, 0.22f, 0.42f, 0.58f};
    float zeroDrag = 0.062f;
    float inducedDrag = 0.046f;         // k of k·CL²
    float stallDrag = 0.9f;             // added at full stall depth
    float flapDrag[4] = {0.0f, 0.01f, 0.03f, 0.11f};
    float sideForce = 2.5f;             // per radian of sideslip
    float enginePower = 335000.0f;      // W at full rpm
    float propEfficiency = 0.68f;
    float maxThrust = 7500.0f;          // N, static thrust ceiling
    float idleRpm = 600.0f;
    float maxRpm = 2300.0f;
    float fuelCapacity = 360.0f;        // litres
    float fuelBurn = 0.09f;             // l/s at full throttle
    float neverExceedSpeed = 70.0f;     // m/s; structure fails above 1.12 times it
    float flapSpeedLimit = 46.0f;       // m/s; extended flaps jam above it
    float maxPitchRate = 0.9f;          // rad/s
    float maxRollRate = 1.7f;           // rad/s
    float rudderYawRate = 0.5f;         // rad/s per unit of rudder in the air
    float maxBank = 1.05f;              // rad
    float controlSpeed = 30.0f;         // m/s of full control authority
    uint8_t hasFloats = 1;              // on two floats, else on wheels
    float floatOffsetX = 1.45f;
    float floatRearZ = -2.8f;
    float floatFrontZ = 3.6f;
    float floatBottomY = -1.95f;        // keel line, the aircraft's lowest point
    float floatTopY = -1.2f;
    float floatRestDepth = 0.35f;       // immersion that carries the whole weight
    float waterDragSlow = 0.4f;
    float waterDragPlaning = 0.07f;
    float waterSideDrag = 1.6f;
    float planingStartSpeed = 8.0f;
    float planingFullSpeed = 16.0f;
    float waterYawRate = 0.7f;          // rad/s at full steering on the water
    float waterRudderSpeedLimit = 18.0f;  // m/s; lowered water rudders tear off above it
    glm::vec3 eyePoint{0.32f, 0.58f, 0.55f};
    glm::vec3 seatPoint{0.32f, -0.62f, 0.45f};
    glm::vec3 exitPoint{1.45f, -1.1f, 0.4f};   // on the +x float
    glm::vec3 nosePoint{0.0f, -0.05f, 3.4f};
};

// The parameter row of an aircraft type; every index gives the one row there is.
const AircraftParams& aircraftType(int index);

// What one step reports; all cleared at the start of the step.
struct FlightEvents {
    uint8_t starterEngaged = 0;
    uint8_t engineStarted = 0;
    uint8_t startFailed = 0;
    uint8_t flooded = 0;
    uint8_t engineStopped = 0;
    uint8_t stallEntered = 0;
    uint8_t flapsJammed = 0;
    uint8_t ruddersTorn = 0;
    uint8_t overspeedWarning = 0;
    uint8_t structuralFailure = 0;
    uint8_t fuelExhausted = 0;
};

// What the pilot (or a test) feeds each sub-step.
struct FlightControls {
    float throttle = 0.0f;      // clamped to 0..1 by the step
    uint8_t starterHeld = 0;
};

// What the World measured about the hull for this sub-step.
struct AirData {
    float right = 0.0f;         // body-frame velocity, m/s
    float up = 0.0f;
    float forward = 0.0f;
    float heightAboveSurface = 0.0f;  // m
    float floatLoad = 0.0f;     // sum of the float samples' immersion (clamped to 0..1)
};

// Invariants: flaps and magnetos in 0..3, primerStrokes in 0..12, battery in
// 0..1, fuel in 0..fuelCapacity, engineHealth in 0..1; once `destroyed` is
// set it stays set and the engine stays Broken.
struct FlightModel : AircraftParams {
    // Broken: no fuel path left (engine worn out, structural failure or wreck); nothing restarts it.
    // (Kept inside the model: the road vehicles' engine record owns the plain name.)
    enum class EngineState : int32_t { Off = 0, Cranking = 1, Running = 2, Flooded = 3, Broken = 4 };

    int32_t controls[kCockpitControlCount] = {};  // by CockpitControl; pump, primer, starter stay 0
    EngineState engineState = EngineState::Off;
    StartFailure failure = StartFailure::None;
    glm::vec3 aeroForce{0.0f};       // body frame, N; z includes the thrust
    float thrust = 0.0f;             // N
    float controlAuthority = 0.0f;   // 0..1
    float liftMargin = 1.0f;         // 1 well below the stall, 0 at it
    float rpm = 0.0f;
    float manifoldPressure = 29.9f;  // inHg
    float oilPressure = 0.0f;        // psi
    float oilTemperature = 18.0f;    // °C; warm from 40
    float fuelPressure = 0.0f;       // psi
    float fuel = 0.0f;               // litres
    float battery = 1.0f;            // 0..1
    float airspeed = 0.0f;           // m/s
    float angleOfAttack = 0.0f;      // rad, within ±30°
    float engineHealth = 1.0f;
    float crankTime = 0.0f;
    float floodClearTime = 0.0f;
    float starveTime = 0.0f;
    float overspeedTime = 0.0f;
    float overspeedWarnCooldown = 0.0f;
    float rudderOverspeedTime = 0.0f;
    float flapOverspeedTime = 0.0f;
    float floatImmersion = 0.0f;
    float heightAboveSurface = 0.0f;
    int32_t primerStrokes = 0;       // 0..12
    float airborneTime = 0.0f;       // s since the last contact with water or ground
    uint8_t stalled = 0;
    uint8_t flapsJammed = 0;
    uint8_t rudderTorn = 0;
    uint8_t cranking = 0;
    uint8_t destroyed = 0;
    uint8_t airborne = 0;            // flown more than 2 s since the last contact

    // The default row's values with an empty tank.
    FlightModel() = default;
    // The row's parameters with a full tank.
    explicit FlightModel(const AircraftParams& row);

    bool hasPower() const;
    bool landingLightOn() const;

    // One physics sub-step.
    void step(FlightEvents& events, float dt, const FlightControls& input, const AirData& air);
    void computeAero(const AirData& air, FlightEvents& events);
    void stepEngine(float dt, const FlightControls& input, FlightEvents& events);

    float stallAngle() const;
    float negativeStallAngle() const;
    float stallSpeed() const;  // sea level, current flaps

    // Works one cockpit control; the sign of `direction` sets a dial's way.
    bool operate(int control, int direction);
    void damageEngine(float amount);
    void wreck();

    int startChecklistStep() const;  // the CockpitControl to touch next, or -1
    bool primedEnough() const;
    bool touchingSurface() const;    // floats wet, or close to the ground on wheels

    int flapIndex() const;
    int32_t& control(CockpitControl c) { return controls[static_cast<int>(c)]; }
    int32_t control(CockpitControl c) const { return controls[static_cast<int>(c)]; }
};

// One cockpit control's place, pick radius and label.
struct CockpitControlRow {
    glm::vec3 position;   // local frame
    float radius;         // m
    CockpitControl control;
    const char* label;    // Spanish, goes through tr
};
const CockpitControlRow* cockpitControlTable();  // kCockpitControlCount rows

// The state shown after a control's label ("SI", "3.4 psi", "DESPEGUE"...).
std::string cockpitControlText(const FlightModel& model, int control);
// The text for a start failure, as the pilot reads it; empty for None.
const char* startFailureText(const FlightModel& model, StartFailure code);
