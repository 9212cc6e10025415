// The seaplanes in the World: the plane list, spawning, the test controls and
// queries, and the physics sub-step that floats, flies and steers each hull.
//
// Every force goes to the physics wrapper anew each sub-step, before the one
// physics step: each wet float sample pushes at the middle of its wet part,
// the flight model's body-frame force and the water's drag and planing lift
// act at the centre of mass; the water yaw and the attitude steering are
// written as the body's angular velocity. Allocates nothing per sub-step.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "aircraft/AttitudeSteering.h"
#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "aircraft/SeaplaneModel.h"
#include "ocean/Submarines.h"
#include "render/FrameMath.h"
#include "robot/RobotRules.h"
#include "terrain/WaterWaves.h"
#include "voxel/Random.h"
#include "world/BodyDamping.h"
#include "world/World.h"

namespace {

// Two floats of five samples make ten. The sub-step divides the mass and the mean immersion by a
// literal 10, so those divisors must change together with this count.
constexpr int kFloatSamplesPerSide = 5;
constexpr float kTwoPi = 6.2831853f;
constexpr float kNoseInPitch = -0.06981f;   // -4°: a touchdown nose down this far at speed noses in
constexpr float kTouchdownBank = 0.48869f;  // 28°
constexpr float kHeelBank = 0.5934f;        // 34°: banked this far at speed on the water it turns over
// Used twice in the impact test: the plane must fly faster than this before probes are cast, and
// must close on the surface faster than this for a hit to count.
constexpr float kProbeSpeed = 9.0f;         // m/s: impacts below this are not crashes

// The records are keyed by the World's address, so a World's record has to be dropped with it;
// another World built at the same address would otherwise find the old planes.
std::unordered_map<const World*, std::unique_ptr<PlaneState>>& planeStates() {
    static std::unordered_map<const World*, std::unique_ptr<PlaneState>> states;
    return states;
}

// The World asked about last and its record: a frame asks for the same World's
// planes a dozen times, and the map's look-up costs more than the work of some
// callers. A record keeps its address until it is dropped.
struct LastPlaneState {
    // A bare pointer into the map, valid as long as the record is; dropPlaneState clears it before
    // erasing.
    const World* world = nullptr;
    PlaneState* state = nullptr;
};
LastPlaneState lastPlaneState;

// Does not ask whether the plane is wrecked: a capsized hull is still a body that must float,
// drift and be drawn.
bool hullUsable(const World& world, const Seaplane& plane) {
    const VoxelObject* object = plane.body.get();
    return object != nullptr && !object->destroyed && world.physics.isValid(object->body);
}

// A turn about the vertical axis, in radians. Heading 0 points the nose along +z and a quarter
// turn along +x, matching the sine and cosine used for the aim in spawnPlane.
glm::quat headingRotation(float heading) {
    return glm::quat(std::cos(0.5f * heading), 0.0f, std::sin(0.5f * heading), 0.0f);
}

glm::vec3 pointThrough(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// The thrown pilot's body, 1 m up: where the crash's damage lands.
glm::vec3 pilotPoint(const World& world) {
    // Reads the character's present position, so the crash code calls it after leavePlane has
    // moved the pilot to the exit. With no character it falls back to the world's origin.
    const CharacterController* character = world.player.character.get();
    return (character != nullptr ? character->position() : glm::vec3(0.0f)) + glm::vec3(0.0f, 1.0f, 0.0f);
}

// Where a crash hits the pilot from: along the plane's motion, straight down when slow.
glm::vec3 hitDirection(const glm::vec3& v) {
    const float speed = glm::length(v);
    return speed < 0.5f ? glm::vec3(0.0f, -1.0f, 0.0f) : v / speed;
}

}  // namespace

// Makes the record on first request, so callers get a reference without a null test. Asking for a
// World's planes is therefore enough to create its entry in the map.
PlaneState& planeState(World& world) {
    if (lastPlaneState.world == &world) return *lastPlaneState.state;
    std::unique_ptr<PlaneState>& state = planeStates()[&world];
    if (!state) state = std::make_unique<PlaneState>();
    lastPlaneState = {&world, state.get()};
    return *state;
}

// The cast changes nothing in the World, whose address merely serves as the key; the record lives
// in the map outside it.
const PlaneState& planeState(const World& world) { return planeState(const_cast<World&>(world)); }

void dropPlaneState(const World& world) {
    // The remembered pointer must go first, or the next planeState call for this address would
    // return the erased record.
    if (lastPlaneState.world == &world) lastPlaneState = {};
    auto found = planeStates().find(&world);
    if (found == planeStates().end()) return;
    found->second->partSet.release();
    planeStates().erase(found);
}

// The list owns the plane. Its address survives later spawns because the list holds pointers, but
// it ends when clearPlanes empties the list.
Seaplane* planeAt(World& world, int index) {
    PlaneState& planes = planeState(world);
    if (index < 0 || index >= static_cast<int>(planes.list.size())) return nullptr;
    return planes.list[size_t(index)].get();
}

// ---------------------------------------------------------------------------
// Spawning, clearing, the test controls and queries
// ---------------------------------------------------------------------------

Seaplane* spawnPlane(World& world, int type, const glm::vec3& point, float heading) {
    const AircraftParams& row = aircraftType(type);
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildSeaplaneModel(object->model, row);
    object->ownFloat = true;  // the plane floats by its own samples

    float surface = 0.0f;
    float y = 0.0f;
    // Puts the float bottoms exactly floatRestDepth under the calm level. With a rest depth of 0.5
    // and a bottom at -1.5, y is the level plus 1.0, so the bottoms lie 0.5 under. The wave height
    // fetched into surface is not used.
    if (row.hasFloats && waterSurfaceHeightAt(world.water, point, world.time.clock, surface)) {
        y = world.water.level - (row.floatRestDepth + row.floatBottomY);  // the calm level, not the wave
    } else {
        // On land the keel is set 5 cm clear of the ground. Hulls without floats use -0.8 as their
        // lowest point, the same figure planeHeightAboveSurface uses. The search for ground starts
        // 3 m above the given point.
        const float keel = row.hasFloats ? row.floatBottomY : -0.8f;
        y = world.terrain.groundBelow(point + glm::vec3(0.0f, 3.0f, 0.0f)) - keel + 0.05f;
    }

    BodySpec spec;
    spec.shape = buildSeaplaneShape(row);
    spec.position = glm::vec3(point.x, y, point.z);
    spec.rotation = headingRotation(heading);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = row.mass;
    spec.friction = 0.5f;
    spec.restitution = 0.05f;
    spec.linearDamping = 0.0f;
    spec.angularDamping = dampingFromRate(0.3f);

    auto plane = std::make_unique<Seaplane>();
    plane->type = type;
    plane->model = FlightModel(row);
    plane->aim = glm::vec3(std::sin(heading), 0.0f, std::cos(heading));
    // For the first second the touchdown and impact tests are off, so settling onto the water or
    // ground after spawning cannot wreck the plane.
    plane->graceTime = 1.0f;
    VoxelObject* registered = world.addObject(std::move(object), spec);
    // Tested before the plane joins the list: on failure the unique_ptr frees the half-made plane
    // and the indices of the others do not move.
    if (registered == nullptr || !world.physics.isValid(registered->body)) return nullptr;
    plane->body = Ref<VoxelObject>(registered);
    PlaneState& planes = planeState(world);
    planes.list.push_back(std::move(plane));
    return planes.list.back().get();
}

// ---------------------------------------------------------------------------
// The pilot's seat
// ---------------------------------------------------------------------------

bool enterPlane(World& world, int index) {
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr || !hullUsable(world, *plane) || plane->wrecked) return false;
    if (world.god.godMode || world.robotMode) return false;
    leaveBoat(world, false, glm::vec3(0.0f));
    leaveSubmarine(world, false);
    PlaneState& planes = planeState(world);
    // Must come before flown is set, since leavePlane empties that reference. Entering the plane
    // already flown skips the exit and just resets the cockpit.
    if (planes.flown.get() != nullptr && !planes.flown.refersTo(plane)) leavePlane(world, false, glm::vec3(0.0f));
    planes.flown = Ref<Seaplane>(plane);
    const glm::mat4 m = world.physics.bodyTransform(plane->body->body);
    const glm::vec3 nose = glm::normalize(glm::vec3(m[2]));
    PlayerState& player = world.player;
    world.moves.prone = false;
    world.moves.slideTime = -1.0f;
    player.viewOffset = glm::vec3(0.0f);

    // The view: along the nose, or at the control the start checklist asks for.
    player.yaw = std::atan2(nose.x, nose.z);
    player.pitch = -0.12f;
    const int step = plane->model.startChecklistStep();
    // A negative step means there is no control to point at, and the view stays along the nose.
    if (plane->model.engineState != FlightModel::EngineState::Running && step >= 0) {
        const CockpitControlRow* rows = cockpitControlTable();
        for (int i = 0; i < kCockpitControlCount; ++i) {
            if (int(rows[i].control) != step) continue;
            // The fourth component 0 turns the offset from eye to control with the hull without
            // adding its position. If the two points coincide there is no direction, and the loop
            // ends with the view along the nose.
            const glm::vec3 d = glm::vec3(m * glm::vec4(rows[i].position - plane->model.eyePoint, 0.0f));
            if (glm::dot(d, d) < 1e-8f) break;
            const glm::vec3 u = glm::normalize(d);
            player.yaw = std::atan2(u.x, u.z);
            // The inner clamp keeps rounding from pushing asin out of its domain; the outer one
            // limits the look to between 1.2 rad down and 0.2 rad up.
            player.pitch = std::clamp(std::asin(std::clamp(u.y, -1.0f, 1.0f)), -1.2f, 0.2f);
        }
    }

    // The cockpit starts afresh.
    planes.leaveHold = false;
    planes.leaveHoldTime = 0.0f;
    planes.steeringView = false;
    planes.viewRoll = 0.0f;
    planes.chaseDirection = nose;
    planes.magnetoSweep = 1;
    planes.flapSweep = 1;
    planes.aimedControl = -1;
    planes.flapKeyPrev = true;  // a key still held does not move the flaps
    planes.lastFailureShown = int(plane->model.failure);
    plane->externalCamera = 0;
    // A plane driven by setPlaneTestControls keeps the aim and steering it was given, so climbing
    // in does not disturb a running test.
    if (!plane->testDriven) {
        plane->aim = nose;
        plane->mouseSteering = 0;
    }
    if (player.character) {
        player.character->setPosition(pointThrough(m, plane->model.seatPoint));
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
    player.velocity = glm::vec3(0.0f);
    return true;
}

// Does nothing when no plane is flown. Thrown means a capsize or crash: the pilot starts 0.9 m
// higher and takes the velocity passed in. Both callers run it while the hull still exists,
// because the exit point is measured from it.
void leavePlane(World& world, bool thrown, const glm::vec3& velocity) {
    PlaneState& planes = planeState(world);
    Seaplane* plane = planes.flown.get();
    if (plane == nullptr) return;
    // The pointer was fetched above, since this empties the reference. From here on the plane
    // counts as unflown for the sounds and camera too.
    planes.flown.reset();
    planes.aimedControl = -1;
    planes.viewRoll = 0.0f;
    planes.steeringView = false;
    releasePlaneCameraAndSounds(world);
    plane->externalCamera = 0;
    if (!plane->testDriven) {
        plane->starterHeld = 0;
        plane->rudder = 0.0f;
        plane->mouseSteering = 0;
    }
    const VoxelObject* hull = plane->body.get();
    // With the hull gone there is no exit point to work out: the seat is given up but the player
    // is not moved.
    if (hull == nullptr || !world.physics.isValid(hull->body)) return;
    PlayerState& player = world.player;
    const glm::vec3 exit = pointThrough(world.physics.bodyTransform(hull->body), plane->model.exitPoint) +
                           glm::vec3(0.0f, thrown ? 0.9f : 0.0f, 0.0f);
    if (player.character) {
        player.character->setPosition(exit);
        player.character->setLinearVelocity(thrown ? velocity : world.physics.linearVelocity(hull->body));
    }
    player.swimStrokeTimer = 0.0f;  // thrown into the water, the first stroke is heard at once
    player.velocity = thrown ? velocity : glm::vec3(0.0f);
}

// Fills seat and returns true while a usable plane is flown; otherwise seat is left as it was.
bool World::planeSeat(RideSeat& seat) const {
    const Seaplane* plane = planeState(*this).flown.get();
    if (plane == nullptr || !hullUsable(*this, *plane)) return false;
    const BodyId body = plane->body->body;
    seat.position = pointThrough(physics.bodyTransform(body), plane->model.seatPoint);
    seat.velocity = physics.linearVelocity(body);
    return true;
}

// Stricter than asking for the flown reference: it is already false when the hull has been
// destroyed but dropWreckedPlanes has not yet run.
bool World::flyingPlane() const {
    RideSeat seat;
    return planeSeat(seat);
}

// Resets this World's record but does not drop it. The flown reference and the camera and sounds
// are released before the list that owns the planes is emptied.
void World::clearPlanes() {
    PlaneState& planes = planeState(*this);
    releasePlaneCameraAndSounds(*this);
    planes.flown.reset();
    planes.viewRoll = 0.0f;
    planes.clickPressed = planes.operateHeld = planes.flapKeyPrev = false;
    planes.leaveHold = false;
    planes.steeringView = false;
    planes.lastFailureShown = 0;
    planes.aimedControl = -1;
    planes.list.clear();  // the hulls belong to the object list and go with the map
}

// Catches hulls destroyed by something other than crashPlane, which empties its own body reference
// and so is passed over here. The pilot is neither thrown nor hurt. The plane stays in the list as
// a wreck, so the indices of the others hold.
void World::dropWreckedPlanes() {
    PlaneState& planes = planeState(*this);
    for (const std::unique_ptr<Seaplane>& plane : planes.list) {
        const VoxelObject* hull = plane->body.get();
        if (hull == nullptr || !hull->destroyed) continue;
        if (planes.flown.refersTo(plane.get())) {
            planes.flown.reset();
            planes.aimedControl = -1;
            planes.viewRoll = 0.0f;
            releasePlaneCameraAndSounds(*this);
        }
        plane->body.reset();
        plane->wrecked = 1;
    }
}

float planeHeightAboveSurface(const World& world, const Seaplane& plane) {
    const VoxelObject* hull = plane.body.get();
    if (hull == nullptr || !world.physics.isValid(hull->body)) return 0.0f;
    return planeHeightAboveSurface(world, plane, world.physics.bodyPosition(hull->body));
}

// Takes the keel straight down from the given point, ignoring bank and pitch, and measures to the
// calm level rather than the wave. Below the surface it gives 0, not a negative height.
float planeHeightAboveSurface(const World& world, const Seaplane& plane, const glm::vec3& p) {
    const float keel = p.y + (plane.model.hasFloats ? plane.model.floatBottomY : -0.8f);
    const bool water = world.water.active && world.water.hasWaterAt(p.x, p.z);
    const float surface = water ? world.water.level : world.terrain.heightAt(p.x, p.z);
    return std::max(keel - surface, 0.0f);
}

namespace {

// The flown plane's hull body, or none.
BodyId flownHull(const World& world) {
    const Seaplane* plane = planeState(world).flown.get();
    return plane != nullptr && hullUsable(world, *plane) ? plane->body->body : kInvalidBodyId;
}

// The hull body of the plane at an index of the list, or none.
BodyId listedHull(const World& world, int index) {
    const Seaplane* plane = planeAt(const_cast<World&>(world), index);
    return plane != nullptr && hullUsable(world, *plane) ? plane->body->body : kInvalidBodyId;
}

}  // namespace

float planeAltitude(const World& world) {
    const Seaplane* plane = planeState(world).flown.get();
    return plane != nullptr ? planeHeightAboveSurface(world, *plane) : 0.0f;
}

// Positive with the right wing up: a 30 degree roll gives heights of 0.5 and 0.87 and an angle of
// 0.52 rad. Using both axes lets the angle run past a quarter turn when the plane is inverted.
float planeBankAngle(const World& world) {
    const BodyId body = flownHull(world);
    if (body == kInvalidBodyId) return 0.0f;
    const glm::mat4 m = world.physics.bodyTransform(body);
    return std::atan2(glm::normalize(glm::vec3(m[0])).y, glm::normalize(glm::vec3(m[1])).y);
}

float planePitchAngle(const World& world) {
    const BodyId body = flownHull(world);
    if (body == kInvalidBodyId) return 0.0f;
    return std::asin(std::clamp(glm::normalize(glm::vec3(world.physics.bodyTransform(body)[2])).y, -1.0f, 1.0f));
}

// A compass reading in degrees from 0 up to 360, with -z as 0 and +x as 90. It is not the heading
// spawnPlane takes: a plane spawned at 0 faces +z and reads 180 here.
float planeHeading(const World& world) {
    const BodyId body = flownHull(world);
    if (body == kInvalidBodyId) return 0.0f;
    const glm::vec3 nose(world.physics.bodyTransform(body)[2]);
    return std::fmod(std::atan2(nose.x, -nose.z) * 57.29578f + 360.0f, 360.0f);
}

float planeVerticalSpeed(const World& world) {
    const BodyId body = flownHull(world);
    return body == kInvalidBodyId ? 0.0f : world.physics.linearVelocity(body).y;
}

// An index without a usable hull gives the origin, which a caller cannot tell from a plane
// standing there.
glm::vec3 planePosition(const World& world, int index) {
    const BodyId body = listedHull(world, index);
    return body == kInvalidBodyId ? glm::vec3(0.0f) : glm::vec3(world.physics.bodyTransform(body)[3]);
}

glm::vec3 planeUp(const World& world, int index) {
    const BodyId body = listedHull(world, index);
    return body == kInvalidBodyId ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::normalize(glm::vec3(world.physics.bodyTransform(body)[1]));
}

glm::vec3 planeVelocity(const World& world, int index) {
    const BodyId body = listedHull(world, index);
    return body == kInvalidBodyId ? glm::vec3(0.0f) : world.physics.linearVelocity(body);
}

// Setting testDriven keeps the plane out of the parked shortcut in the sub-step and stops
// enterPlane and leavePlane from resetting its controls. An aim of nearly zero length cannot be
// normalized, so the former aim stays.
void setPlaneTestControls(World& world, int index, float throttle, float rudder, const glm::vec3& aim,
                          bool mouseSteering, bool starterHeld) {
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr) return;
    plane->starterHeld = starterHeld ? 1 : 0;
    plane->testDriven = 1;
    plane->throttle = std::clamp(throttle, 0.0f, 1.0f);
    plane->rudder = std::clamp(rudder, -1.0f, 1.0f);
    if (glm::dot(aim, aim) > 1e-6f) plane->aim = glm::normalize(aim);
    plane->mouseSteering = mouseSteering ? 1 : 0;
}

void operatePlaneControl(World& world, int index, int control, int direction) {
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr || plane->body.get() == nullptr) return;
    if (control < 0 || control >= kCockpitControlCount) return;
    plane->model.operate(control, direction);
}

// Moves the plane without the sub-step taking the jump for an event. prevVelocity is set to the
// new velocity so no abrupt change is seen, 0.3 s of grace holds back the touchdown and impact
// tests, and an airTime of 1 counts the plane as airborne.
void placePlane(World& world, int index, const glm::vec3& position, const glm::vec3& velocity, float heading) {
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr || !hullUsable(world, *plane)) return;
    VoxelObject& hull = *plane->body.get();
    world.physics.setPositionAndRotation(hull.body, position, headingRotation(heading));
    world.physics.setLinearVelocity(hull.body, velocity);
    world.physics.setAngularVelocity(hull.body, glm::vec3(0.0f));
    hull.transform = world.physics.bodyTransform(hull.body);
    plane->prevVelocity = velocity;
    plane->speed = glm::length(velocity);
    plane->floatLoad = 0.0f;
    plane->airTime = 1.0f;
    plane->graceTime = 0.3f;
}

// ---------------------------------------------------------------------------
// Capsize and crash
// ---------------------------------------------------------------------------

void capsizePlane(World& world, Seaplane& plane) {
    if (plane.wrecked || !hullUsable(world, plane)) return;
    plane.wrecked = 1;
    plane.model.wreck();
    const BodyId body = plane.body->body;
    const glm::mat4 m = world.physics.bodyTransform(body);
    const glm::vec3 right = glm::normalize(glm::vec3(m[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(m[1]));
    const glm::vec3 nose = glm::normalize(glm::vec3(m[2]));
    const float bank = std::atan2(right.y, up.y);
    const float mass = plane.model.mass;
    // Banked, it rolls on about the nose; otherwise it noses in about the wing.
    if (std::abs(bank) > 0.4f) {
        // A positive bank has the right wing up, and a positive turn about the nose lifts it
        // further, so the sign makes the roll continue the way it began. The mass factor scales
        // the impulse with the plane's weight.
        world.physics.addAngularImpulse(body, (bank > 0.0f ? 1.0f : -1.0f) * 9.0f * mass * nose);
    } else {
        // A positive turn about the right wing pushes the nose down.
        world.physics.addAngularImpulse(body, 7.0f * mass * right);
    }
    // Kept from before the hull is slowed to 0.35 of it, because the pilot's throw and the
    // direction of the damage are based on the speed at the upset.
    const glm::vec3 before = world.physics.linearVelocity(body);
    const bool flown = planeState(world).flown.refersTo(&plane);
    if (flown) {
        leavePlane(world, true, 0.3f * before + glm::vec3(0.0f, 2.5f, 0.0f));
        world.damagePlayer(35.0f, hitDirection(before), pilotPoint(world), false);
        world.view.cameraShake = std::min(world.view.cameraShake + 0.9f, 1.0f);
        world.showMessage("EL AVION SE DIO VUELTA", glm::vec3(1.0f, 0.3f, 0.2f), 1.1f);
    }
    const glm::vec3 v = 0.35f * before;
    world.physics.setLinearVelocity(body, v);
    plane.prevVelocity = v;
    const glm::vec3 centre(m[3]);
    const glm::vec3 flat = glm::normalize(glm::vec3(nose.x, 0.0f, nose.z + 0.00001f));
    for (float along : {0.0f, 1.5f, 3.0f}) {
        const glm::vec3 at = centre + along * flat;
        world.waterSplash(glm::vec3(at.x, world.water.level, at.z), 2.0f);
    }
    // The pilot has just been thrown out: the sounds stay in their ears all the same.
    playPlaneSound(world, flown, centre, Sfx::plane_splash, 1.0f, 0.06f);
    playPlaneSound(world, flown, centre, Sfx::hull_crash, 0.8f, 0.06f);
}

// Destroys the hull and empties plane.body, so a caller must not touch the body afterwards; the
// sub-step goes on to the next plane at once. The plane itself stays in the list as wrecked.
void crashPlane(World& world, Seaplane& plane, float impactSpeed) {
    if (plane.wrecked || !hullUsable(world, plane)) return;
    plane.wrecked = 1;
    plane.model.wreck();
    VoxelObject& hull = *plane.body.get();
    // Position and velocity are copied here because the explosion, debris and splashes need them
    // after the hull is destroyed.
    const glm::vec3 p = world.physics.bodyPosition(hull.body);
    const glm::vec3 v = world.physics.linearVelocity(hull.body);
    const bool flown = planeState(world).flown.refersTo(&plane);
    if (flown) {
        leavePlane(world, true, 0.25f * v + glm::vec3(0.0f, 3.0f, 0.0f));
        // Six points of damage per m/s: the 20 passed for an airframe breaking up gives 120, and
        // the limit of 200 is reached at about 33 m/s.
        world.damagePlayer(std::clamp(6.0f * impactSpeed, 20.0f, 200.0f), hitDirection(v),
                           pilotPoint(world), true);
        world.view.fovKick = std::min(world.view.fovKick + 9.0f, 12.0f);
        world.showMessage("TE ESTRELLASTE", glm::vec3(1.0f, 0.25f, 0.15f), 1.2f);
    }
    world.destroyObject(hull);
    plane.body.reset();

    world.explode(p, 2.2f, true, 1.0f);
    world.queueExplosion(p + glm::vec3(2.0f, 0.5f, 0.0f), 0.35f, 1.2f);
    world.queueExplosion(p + glm::vec3(-2.0f, 0.5f, 1.0f), 0.6f, 1.2f);
    // These draws come from rng(), not from the looks-only source, so changing the debris count
    // shifts what later users of that generator receive.
    uint64_t& state = rng();
    for (int i = 0; i < 44; ++i) {
        const glm::vec3 u = randomUnitVector(state);
        const float size = 0.05f + 0.09f * rngFloat(state);
        glm::vec3 colour(0.72f, 0.1f, 0.07f);
        // Pieces 0, 4, 8 and so on stay red, 11 of the 44; the rest get a pale colour of random
        // brightness, at the cost of one more draw.
        if (i % 4 != 0) colour = (0.6f + 0.5f * rngFloat(state)) * glm::vec3(0.86f, 0.85f, 0.8f);
        const glm::vec3 at = p + 1.8f * randomUnitVector(state);
        const glm::vec3 velocity = u * (5.0f + 9.0f * rngFloat(state)) + glm::vec3(0.0f, 6.0f, 0.0f) + 0.4f * v;
        world.particles.spawnDebris(at, velocity, colour, size, false);
    }
    // Splashes also need the crash to be less than 4 m above the water level, so a plane breaking
    // up high over the sea makes none.
    if (world.water.active && world.water.hasWaterAt(p.x, p.z) && p.y - world.water.level < 4.0f) {
        for (float angle : {0.0f, 1.6f, 3.2f, 4.8f})
            world.waterSplash(glm::vec3(p.x + 2.5f * std::cos(angle), world.water.level, p.z + 2.5f * std::sin(angle)), 2.0f);
        playPlaneSound(world, flown, p, Sfx::plane_splash, 1.0f, 0.06f);
    }
    world.view.cameraShake = std::max(world.view.cameraShake, flown ? 1.0f : 0.6f);
}

// ---------------------------------------------------------------------------
// Physics sub-step
// ---------------------------------------------------------------------------

void stepPlaneForces(World& world, float dt) {
    PlaneState& planes = planeState(world);
    if (planes.list.empty()) return;
    const float g = 9.81f * world.options.gravityScale;
    const float clock = world.time.clock;

    for (const std::unique_ptr<Seaplane>& owned : planes.list) {
        Seaplane& plane = *owned;
        if (!hullUsable(world, plane) || !world.isDynamicBody(plane.body->body)) continue;
        const BodyId body = plane.body->body;
        FlightModel& fm = plane.model;

        // 1. The hull's frame and motion.
        const glm::mat4 m = world.physics.bodyTransform(body);
        const glm::vec3 right = glm::normalize(glm::vec3(m[0]));
        const glm::vec3 up = glm::normalize(glm::vec3(m[1]));
        const glm::vec3 nose = glm::normalize(glm::vec3(m[2]));
        const glm::vec3 v = world.physics.linearVelocity(body);
        plane.speed = glm::length(v);
        plane.graceTime = std::max(plane.graceTime - dt, 0.0f);
        const glm::vec3 heading = glm::normalize(glm::vec3(nose.x, 0.0f, nose.z + 0.00001f));
        // The heading turned a quarter in the water plane, pointing to the right wing's side when
        // level: a heading along +z gives +x.
        const glm::vec3 lateral(heading.z, 0.0f, -heading.x);
        const float forwardSpeed = glm::dot(v, heading);

        // 2. Ten float samples, each a vertical segment from the keel to the float's top.
        float sum = 0.0f;
        if (fm.hasFloats && world.water.active) {
            // Scaled so that ten samples at rest depth carry exactly the weight. With floats 1 m
            // high and a rest depth of 0.5, a fully wet sample lifts twice its tenth of the
            // weight, a half wet one just its tenth.
            const float sampleLift = g * fm.mass / 10.0f * (fm.floatTopY - fm.floatBottomY) / fm.floatRestDepth;
            for (float side : {-fm.floatOffsetX, fm.floatOffsetX}) {
                for (int j = 0; j < kFloatSamplesPerSide; ++j) {
                    const float s = float(j) / float(kFloatSamplesPerSide - 1);
                    // The samples run from 0.3 m ahead of the float's rear end to 0.3 m behind its
                    // front.
                    const float z = (1.0f - s) * (fm.floatRearZ + 0.3f) + s * (fm.floatFrontZ - 0.3f);
                    const glm::vec3 b = pointThrough(m, glm::vec3(side, fm.floatBottomY, z));
                    const glm::vec3 t = pointThrough(m, glm::vec3(side, fm.floatTopY, z));
                    if (!world.water.hasWaterAt(b.x, b.z)) continue;
                    // Preset to the calm level, as the look-up's return value is not checked.
                    float surface = world.water.level;
                    waterSurfaceHeightAt(world.water, b, clock, surface);
                    // The wet share of the segment, 0 to 1. With the hull on its side or inverted,
                    // t is no longer well above b, and the 0.15 m floor keeps the divisor
                    // positive.
                    const float i = std::clamp((surface - b.y) / std::max(t.y - b.y, 0.15f), 0.0f, 1.0f);
                    if (i <= 0.0f) continue;
                    const glm::vec3 at = b + (t - b) * (0.5f * i);
                    const float uy = world.physics.pointVelocity(body, at).y;
                    // Lift less a damping against the point's vertical speed, in full strength
                    // once a third is wet. Sinking at 2 m/s adds 9 N per kg of the sample's tenth
                    // of the mass; rising takes as much away, so the force can point down.
                    const float lift = sampleLift * i - fm.mass / 10.0f * 4.5f * std::min(3.0f * i, 1.0f) * uy;
                    world.physics.addForceAt(body, glm::vec3(0.0f, lift, 0.0f), at);
                    sum += i / 10.0f;
                }
            }
        }
        plane.floatLoad = sum;
        // Reaches 1 at rest depth: with the same floats a sum of 0.5 times 1 over 0.5 gives 1.
        // Deeper immersion adds no more yaw or roll damping.
        const float loadFraction = std::clamp(sum * (fm.floatTopY - fm.floatBottomY) / fm.floatRestDepth, 0.0f, 1.0f);

        // 3. Touchdown: too fast a sink crashes, nose down or banked it turns over,
        // a hard one costs the engine and bounces the hull.
        const float pitch = std::asin(std::clamp(nose.y, -1.0f, 1.0f));
        const float bank = std::atan2(right.y, up.y);
        // airTime still holds the value from the last sub-step, being updated further down.
        // Needing 0.4 s in the air keeps short skips between waves from counting as landings.
        if (sum > 0.02f && plane.airTime > 0.4f && !plane.wrecked && plane.graceTime <= 0.0f) {
            // The water may already have slowed the hull by now, so the faster descent of the two
            // sub-steps counts: -4 before and -1 now give a sink of 4.
            const float sink = -std::min(plane.prevVelocity.y, v.y);
            if (sink > 5.0f) {
                crashPlane(world, plane, sink);
                continue;
            }
            if ((pitch < kNoseInPitch && forwardSpeed > 18.0f) || std::abs(bank) > kTouchdownBank) {
                capsizePlane(world, plane);
                // The continue skips the regular airTime update below, so the contact is recorded
                // here.
                plane.airTime = 0.0f;
                continue;
            }
            planeTouchdown(world, plane, m, sink);
            if (sink > kHardLandingSink) {
                fm.damageEngine(0.25f);
                // An upward kick of 0.6 times the sink in speed: a sink of 4 m/s adds 2.4 m/s.
                world.physics.addImpulse(body, glm::vec3(0.0f, 0.6f * sink * fm.mass, 0.0f));
            }
        }
        plane.airTime = sum > 0.02f ? 0.0f : plane.airTime + dt;

        // 4. The flight model.
        const float height = planeHeightAboveSurface(world, plane);
        // A wreck keeps the default controls, so the pilot's last throttle no longer reaches its
        // model, which is still stepped.
        FlightControls controls;
        if (!plane.wrecked) {
            controls.throttle = plane.throttle;
            controls.starterHeld = plane.starterHeld;
        }
        const AirData air{glm::dot(v, right), glm::dot(v, up), glm::dot(v, nose), height, sum};
        FlightEvents events;
        const bool wasWrecked = plane.wrecked;
        fm.step(events, dt, controls, air);
        announcePlaneEvents(world, plane, events);
        // The model reports no impact speed for a break-up, so a fixed 20 m/s sets the damage. A
        // plane already wrecked is not crashed again.
        if (events.structuralFailure && !wasWrecked) {
            // The airframe broke up in the air.
            crashPlane(world, plane, 20.0f);
            continue;
        }

        // 6. Exhaust smoke; the drawn propeller and flaps.
        planeEngineSmoke(world, plane, m, v, dt);
        // 0.10472 turns revolutions per minute into radians per second, so 1200 rpm is about 126
        // rad/s. The remainder keeps the angle within one turn.
        plane.propellerAngle = std::fmod(plane.propellerAngle + fm.rpm * 0.10472f * dt, kTwoPi);
        const float flapSetting = float(fm.control(CockpitControl::Flaps));
        // Closes a share of the remaining gap, 2.7 percent for a sub-step of 1/60 s. The limit of
        // 1 keeps a long sub-step from overshooting the setting.
        plane.flapPosition += (flapSetting - plane.flapPosition) * std::min(1.6f * dt, 1.0f);

        // 7. A parked plane costs nothing more.
        const bool flown = planes.flown.refersTo(&plane);
        // Tested after the flight model, so a parked engine still goes through its states.
        // Skipping the rest also skips activate, which leaves the body free to sleep. A floating
        // plane does not qualify, as its sum exceeds 0.01.
        if (!flown && !plane.testDriven && fm.engineState != FlightModel::EngineState::Running && sum <= 0.01f &&
            plane.speed < 0.2f) {
            plane.prevVelocity = v;
            continue;
        }

        // 8. Air forces.
        if (plane.wrecked) {
            // A wreck out of the water gets a plain drag against its motion instead of the model's
            // lift and thrust.
            if (sum <= 0.01f) world.physics.addForce(body, -0.25f * fm.mass * v);
        } else {
            world.physics.addForce(body, right * fm.aeroForce.x + up * fm.aeroForce.y + nose * fm.aeroForce.z);
        }

        // A working copy that the yaw, damping and steering steps change in turn and that is
        // written back once. The capsize branches leave before that write, which would otherwise
        // wipe out the spin capsizePlane has just given the hull.
        glm::vec3 omega = world.physics.angularVelocity(body);
        if (sum > 0.01f) {
            // 9. Water drag along and across the heading, and the planing lift.
            const float planing = robot::smoothstep01((std::abs(forwardSpeed) - fm.planingStartSpeed) /
                                                      (fm.planingFullSpeed - fm.planingStartSpeed));
            const bool ruddersDown = fm.control(CockpitControl::WaterRudders) != 0 && !fm.rudderTorn;
            const float rudderDrag = ruddersDown ? 0.1f * sum : 0.0f;
            // Drag blends from the slow to the planing coefficient. The planing part counts the
            // immersion as at least 0.5 once sum reaches 0.04, so floats skimming at 0.1 still
            // drag. The signed speed makes it oppose backward drift as well.
            const float along = (sum * fm.waterDragSlow * (1.0f - planing) +
                                 std::max(0.5f * std::min(sum / 0.04f, 1.0f), sum) * fm.waterDragPlaning * planing +
                                 rudderDrag) *
                                forwardSpeed;
            const float across = glm::dot(v, lateral) * fm.waterSideDrag * sum;
            glm::vec3 force = -fm.mass * (along * heading + across * lateral);
            // Planing carries up to 0.7 of the weight, fading out as the floats leave the water: a
            // sum of 0.075 at full planing gives 0.35. Tilted beyond 60 degrees the hull gets
            // none.
            if (up.y > 0.5f) force.y += g * fm.mass * 0.7f * planing * std::min(sum / 0.15f, 1.0f);
            world.physics.addForce(body, force);

            // 10. Yaw on the water; roll and pitch damped by the floats.
            const float k = std::min(2.5f * dt, 1.0f) * loadFraction;
            if (plane.wrecked) {
                omega.y += (0.0f - omega.y) * k;
            } else {
                float steer = plane.rudder;
                if (plane.mouseSteering) {
                    // Nose heading minus aim heading, wrapped to the short way round. A nose at
                    // 0.5 rad and an aim at 0.1 give 0.4 and a steer of 0.6; the minus sign in
                    // target then turns the nose back towards the aim.
                    const float error = robot::wrapAngle(std::atan2(nose.x, nose.z) - std::atan2(plane.aim.x, plane.aim.z));
                    steer += std::clamp(1.5f * error, -1.0f, 1.0f);
                }
                steer = std::clamp(steer, -1.0f, 1.0f);
                const bool running = fm.engineState == FlightModel::EngineState::Running;
                // With the water rudders up or torn, 0.15 of the turn rate is left. A running
                // engine raises that to 0.30 at idle and 0.45 at full throttle.
                const float authority = ruddersDown ? 1.0f : 0.15f + (running ? 0.3f * (0.5f + 0.5f * plane.throttle) : 0.0f);
                // Steering weakens with speed, from full at planingFullSpeed to 0.3 at 1.6 times
                // that speed.
                const float fade = 1.0f - 0.7f * robot::smoothstep01((std::abs(forwardSpeed) - fm.planingFullSpeed) /
                                                                     (0.6f * fm.planingFullSpeed));
                const float target = -steer * fm.waterYawRate * authority * fade;
                omega.y += (target - omega.y) * k;
            }
            // Tilted more than about 75 degrees with the floats wet, the plane has half a second
            // to right itself. Recovering, or nearly lifting clear, restarts the count.
            if (!plane.wrecked && sum > 0.1f && up.y < 0.25f) {
                plane.capsizeTime += dt;
                if (plane.capsizeTime > 0.5f) {
                    capsizePlane(world, plane);
                    continue;
                }
            } else {
                plane.capsizeTime = 0.0f;
            }
            // At rest depth and 1/60 s this keeps about 97 percent of the roll and pitch rates.
            // The 0.9 limit stops a long sub-step from reversing them; yaw was handled above.
            const float damping = 1.0f - std::min(loadFraction * 1.6f * dt, 0.9f);
            omega.x *= damping;
            omega.z *= damping;
            // At over 12 m/s a steep bank turns the plane over at once, without the half second
            // allowed above.
            if (!plane.wrecked && plane.graceTime <= 0.0f && sum > 0.05f && plane.speed > 12.0f &&
                std::abs(bank) > kHeelBank) {
                capsizePlane(world, plane);
                continue;
            }
        }

        // 11. The attitude steering.
        if (!plane.wrecked) {
            AttitudeInput in;
            in.right = right;
            in.up = up;
            in.nose = nose;
            in.velocity = v;
            // The rate already changed by the water steps, so the attitude steering builds on them
            // rather than on the body's old value.
            in.angularVelocity = omega;
            in.aim = plane.aim;
            in.mouseSteering = plane.mouseSteering != 0;
            in.throttle = plane.throttle;
            in.rudder = plane.rudder;
            in.floatSum = sum;
            in.airTime = plane.airTime;
            in.height = height;
            in.gravity = g;
            in.dt = dt;
            const AttitudeResult steered = steerAttitude(fm, in);
            omega = steered.angularVelocity;
            // The hull's chatter on the water and the stall buffet, felt in the cockpit.
            if (flown) world.view.cameraShake = std::min(std::max(world.view.cameraShake, steered.shake), 1.0f);
        }
        world.physics.setAngularVelocity(body, omega);
        world.physics.activate(body);

        // 12. Impacts: probes ahead along the flight path, and an abrupt change of velocity.
        if (!plane.wrecked && plane.graceTime <= 0.0f) {
            float impact = 0.0f;
            if (plane.speed > kProbeSpeed) {
                const glm::vec3 direction = v / plane.speed;
                // The wing probes sit 0.1 m inside the tips.
                const float halfSpan = fm.wingSpan / 2.0f - 0.1f;
                const glm::vec3 probes[5] = {
                    fm.nosePoint + glm::vec3(0.0f, 0.0f, 0.2f),
                    glm::vec3(halfSpan, 1.1f, 0.5f),
                    glm::vec3(-halfSpan, 1.1f, 0.5f),
                    fm.hasFloats ? glm::vec3(fm.floatOffsetX, fm.floatBottomY + 0.3f, fm.floatFrontZ) : glm::vec3(0.5f, -0.6f, 1.0f),
                    fm.hasFloats ? glm::vec3(-fm.floatOffsetX, fm.floatBottomY + 0.3f, fm.floatFrontZ) : glm::vec3(-0.5f, -0.6f, 1.0f),
                };
                // The probes start on the plane itself, so its own body must be left out of the
                // ray casts.
                IgnoreBodiesFilter own;
                own.ignore(body);
                for (const glm::vec3& probe : probes) {
                    RayHit hit;
                    // The ray covers this sub-step's travel plus half a metre: 1.5 m at 60 m/s and
                    // 1/60 s. The layer mask limits it to bodies that do not move.
                    if (!world.physics.rayCast(pointThrough(m, probe), direction, plane.speed * dt + 0.5f, hit, own,
                                               1u << Layers::NON_MOVING))
                        continue;
                    // Counts just the speed into the surface, so a graze is survived: 30 m/s at 10
                    // degrees to the ground is about 5 m/s and stays under the limit.
                    const float into = -glm::dot(hit.normal, v);
                    if (into > kProbeSpeed) impact = std::max(impact, into);
                }
            }
            // Catches collisions the probes miss: a jump of more than 7 m/s since the last
            // sub-step means something struck the hull. This is why code that sets the velocity
            // also sets prevVelocity.
            const float change = glm::length(v - plane.prevVelocity);
            if (change > 7.0f) impact = std::max(impact, change);
            if (impact > 0.0f) {
                crashPlane(world, plane, impact);
                continue;
            }
        }
        // Stored after the tests above, which need the former value.
        plane.prevVelocity = v;

        // 13. Spray off the floats and the ripples they leave.
        planeSpray(world, plane, m, v, dt);
    }
}

void World::stepPlanes(float dt) { stepPlaneForces(*this, dt); }
