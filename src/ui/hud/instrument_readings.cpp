// The two accessors of the cockpit instruments: the flown seaplane's and the
// boarded submarine's values copied into the HUD's plain records.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "aircraft/Seaplane.h"
#include "ocean/Sonar.h"
#include "ocean/Submarines.h"
#include "ui/hud/InstrumentRecords.h"
#include "voxel/VoxelObject.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Seaplane
// ---------------------------------------------------------------------------
namespace {

// Copies cockpit values out of the live seaplane and the boarded submarine into plain records.
// Both readers return false before touching the record when there is nothing to read, so callers
// must test the result. The plane reader resets its record, copies model and control values, then
// lets `readHullAttitude` add heading, attitude and the flight-path marker from the physics body;
// without a valid body those fields keep their defaults. The submarine reader overwrites fields in
// place and rebuilds the contact list.
void readHullAttitude(const World& world, const Seaplane& plane, PlaneInstrumentRecord& out) {
    const VoxelObject* hull = plane.body.get();
    if (hull == nullptr || !world.physics.isValid(hull->body)) return;
    out.heading = planeHeading(world);
    out.pitch = planePitchAngle(world);
    out.bank = planeBankAngle(world);
    out.verticalSpeed = planeVerticalSpeed(world);
    out.altitude = planeAltitude(world);
    const glm::vec3 velocity = world.physics.linearVelocity(hull->body);
    // A hull almost at rest has no direction to mark, and normalising a zero vector would divide
    // by zero. Below this speed the marker fields keep the record's defaults.
    if (glm::length(velocity) > 0.0001f) {
        // A point 600 units along the velocity, so the marker shows where the plane is going
        // rather than where its nose points.
        const glm::vec3 ahead = world.physics.bodyPosition(hull->body) + 600.0f * glm::normalize(velocity);
        glm::vec2 screen;
        // The coordinates are view fractions from 0 to 1, tested once the projection has
        // succeeded. The copies below mean something only while this flag is true: x = 1.2 is
        // stored but leaves it false.
        out.pathMarkerOnScreen = world.worldToScreen(ahead, screen) && screen.x >= 0.0f && screen.x <= 1.0f &&
                                 screen.y >= 0.0f && screen.y <= 1.0f;
        out.pathMarkerX = screen.x;
        out.pathMarkerY = screen.y;
    }
}

}  // namespace

bool readPlaneInstruments(const World& world, PlaneInstrumentRecord& out) {
    const Seaplane* plane = planeState(world).flown.get();
    if (plane == nullptr) return false;
    const FlightModel& f = plane->model;
    // Clears the previous reading, since `readHullAttitude` may write nothing; stale attitude
    // would otherwise stay in a reused record.
    out = PlaneInstrumentRecord{};
    out.stallSpeed = f.stallSpeed();
    out.neverExceedSpeed = f.neverExceedSpeed;
    out.flapSpeedLimit = f.flapSpeedLimit;
    out.maxRpm = f.maxRpm;
    out.fuelCapacity = f.fuelCapacity;
    out.hasWaterRudders = f.hasFloats != 0;

    out.airspeed = f.airspeed;
    out.stalled = f.stalled != 0;
    out.stallMargin = f.liftMargin;
    out.waterContact = plane->floatLoad;
    out.airTime = plane->airTime;

    // Passed as a plain number: the engine panel hides normal rows at 2 and treats 3 as flooded
    // and 4 as broken, so the enum's order matters there.
    out.engineState = static_cast<int>(f.engineState);
    out.throttle = plane->throttle;
    out.rpm = f.rpm;
    out.manifoldPressure = f.manifoldPressure;
    out.fuel = f.fuel;
    out.fuelPressure = f.fuelPressure;
    out.oilPressure = f.oilPressure;
    out.oilTemperature = f.oilTemperature;
    out.battery = f.battery;
    out.primerStrokes = f.primerStrokes;

    out.batteryMaster = f.control(CockpitControl::Master) != 0;
    out.fuelSelector = f.control(CockpitControl::FuelSelector) != 0;
    out.mixtureRich = f.control(CockpitControl::Mixture) != 0;
    // A position rather than a flag; the start checklist ticks its magneto row at 3.
    out.magnetos = f.control(CockpitControl::Magnetos);
    out.flaps = f.flapIndex();
    out.flapsJammed = f.flapsJammed != 0;
    out.waterRuddersDown = f.control(CockpitControl::WaterRudders) != 0;
    out.waterRuddersBroken = f.rudderTorn != 0;
    out.lightsSwitch = f.control(CockpitControl::Lights) != 0;

    out.checklistStep = f.startChecklistStep();
    out.primedEnough = f.primedEnough();

    // The reticle while the mouse flies the plane, else the cockpit's cursor and
    // the control it rests on.
    out.flightView = plane->mouseSteering != 0;
    // Negative while no control is aimed at, which the cursor drawing tests for.
    out.hoveredControl = planeState(world).aimedControl;
    out.exteriorCamera = plane->externalCamera != 0;
    out.wrecked = plane->wrecked != 0 || f.destroyed != 0;
    readHullAttitude(world, *plane, out);
    return true;
}

// ---------------------------------------------------------------------------
// Submarine
// ---------------------------------------------------------------------------
bool readSubmarineHud(const World& world, SubmarineHudRecord& out) {
    const Submarine* sub = submarineState(world).boarded.get();
    if (sub == nullptr || !submarineAfloat(world, *sub)) return false;
    const SubmarineSystems& sys = sub->systems;
    out.depth = sys.depth;
    out.verticalSpeed = sys.verticalSpeed;
    out.testDepth = sys.spec.testDepth;
    out.depthRatio = sys.depthRatio;
    out.ballast = sys.ballast;
    out.battery = sys.battery;
    out.air = sys.air;
    out.hull = sys.hull;
    out.cabinWater = sys.flooding;
    out.waterTemperature = sys.waterTemperature;
    out.keelClearance = sys.heightAboveFloor;
    out.speed = sub->speed;
    out.sonarRange = sys.spec.sonarRange;
    out.sonarPeriod = sys.spec.sonarPeriod;
    out.sonarSweep = sys.sonarPhase;
    out.warnings = sys.warnings;
    out.harpoonsLeft = sys.harpoonsLeft;
    out.lightsSwitch = sys.lightsOn;
    out.hullFailed = sys.wrecked || sub->lost;
    out.rebootTimer = sub->hitTimer;
    out.contactLostTimer = sub->contactLostTimer;
    out.heading = submarineHeading(world);
    out.pitch = submarinePitch(world);
    // This record is not reset as the plane's is, so old contacts must go first or the list would
    // grow with each call.
    out.contacts.clear();
    out.contacts.reserve(sub->blips.size());
    for (const SonarBlip& b : sub->blips)
        out.contacts.push_back({b.bearing, b.range, b.height, b.size, b.age, int(b.kind)});
    return true;
}
