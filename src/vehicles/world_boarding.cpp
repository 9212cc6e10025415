// Boarding: getting into a car, motorbike or tank, the seated driver's frame
// and eye, and getting out (on foot beside the vehicle, or thrown off).
//
// The driven car or motorbike sits in `drivenCar`, the tank (or, in robot form,
// any car) in `drivenTank`. While seated, the fixed sub-step holds the player's
// character under the seat (`carSeat`, `tankSeat`) and the camera takes the
// seated eye (`carSeatedEye`). Every entry point refuses silently.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/key_names.h"
#include "app/localization.h"

#include "aircraft/Boats.h"
#include "audio/Audio.h"
#include "player/InteractionPrompt.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Random.h"
#include "world/CharacterController.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {
// mountVehicle and carSeat both subtract this drop from the seat, so the character is first placed
// exactly where the sub-step will go on holding him.
constexpr float kSeatDrop = 0.87f;  // the character's centre below the hip point
// nearestVehicle adds 1.5 m to a car's distance, so for a car this means 1.4 m from its bodywork;
// for a motorbike or tank it is measured to the centre of the body.
constexpr float kBoardingReach = 2.9f;

const char* const kCarHelp =
    "[W/S] acelerar / frenar   [A/D] doblar   [ESPACIO] freno de mano / derrape   [CLICK] disparar   [H] bocina   [E] bajarse";
const char* const kMotorbikeHelp =
    "[W/S] acelerar / frenar   [A/D] doblar   [ESPACIO] freno de atras   [CLICK] disparar   [E] bajarse";
const char* const kTankHelp = "[W/S] acelerar / frenar   [A/D] doblar   [ESPACIO] freno de mano   [H] bocina   [E] bajarse";

// The ride's key line goes with the ride: at a few frames a second it outlives a
// short ride and, left on screen, tells the player on foot to steer.
void dropRideHelp(std::vector<HudMessage>& notes) {
    // Messages are matched by their final text, so each constant goes through the same translation
    // and key substitution before it is compared. All three lines are tried, which spares the
    // callers from knowing which vehicle was ridden.
    for (const char* help : {kCarHelp, kMotorbikeHelp, kTankHelp}) {
        const std::string shown = rebindKeyHints(trString(std::string(help)));
        std::erase_if(notes, [&shown](const HudMessage& note) { return note.text == shown; });
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Entering
// ---------------------------------------------------------------------------
void World::enterVehicle(Vehicle& vehicle) {
    if (vehicle.destroyed) return;
    // In robot form a car takes the tank path too, so it ends up in drivenTank and has no driver's
    // seat frame. Motorbikes go on to mountVehicle.
    if (!vehicle.isMotorbike && (vehicle.isTank || robotMode)) {
        drivenTank = Ref<Vehicle>(&vehicle);
        driving.tankCameraYaw = 0.0f;
        driving.tankCameraPitch = 0.22f;
        // The chase camera starts in place instead of swinging in from its last ride: 6 m behind
        // the hull and 2.4 m above it, looking along the nose. A hull at (10, 1, 20) facing +z
        // puts it at (10, 3.4, 14). Without a valid body the old camera values stay.
        if (physics.isValid(vehicle.bodyId)) {
            const glm::vec3 f = glm::normalize(physics.bodyRotation(vehicle.bodyId) * glm::vec3(0.0f, 0.0f, 1.0f));
            driving.tankCameraPosition = physics.bodyPosition(vehicle.bodyId) - 6.0f * f + glm::vec3(0.0f, 2.4f, 0.0f);
            driving.tankCameraDirection = f;
        }
        vehicle.driveDirection = 1.0f;
        if (audio) {
            audio->play(Sfx::car_door, std::nullopt, 0.7f, 0.05f, 1.0f);
            audio->play(Sfx::car_start, std::nullopt, 0.7f, 0.05f, 1.0f);
        }
        if (!robotMode) showMessage(kTankHelp, glm::vec3(0.9f), 0.45f);
        return;
    }
    mountVehicle(vehicle);
}

// Seats the player in a car or on a motorbike. It does nothing for a wreck, a vehicle without a
// live body, a dead player, or while drivenCar is still set, so the old ride has to be left first.
void World::mountVehicle(Vehicle& vehicle) {
    if (vehicle.destroyed || vehicle.body == nullptr || !physics.isValid(vehicle.bodyId) || drivenCar || player.dead)
        return;
    // The eye is read before drivenCar changes, because carSeatedEye answers for the seat as soon
    // as it is set. The difference between the two eyes becomes viewOffset, which carSeatedEye
    // adds back, so the picture doesn't jump; updateDriving then fades it out.
    const glm::vec3 oldEye = eyePosition();
    // This must come before driverSeatFrame below, which finds its vehicle through drivenCar.
    drivenCar = Ref<Vehicle>(&vehicle);
    moves.sprinting = false;
    moves.prone = false;
    player.eyeHeight = 1.62f;
    DrivingState& d = driving;
    d.weaponRaise = d.twoHandGrip = d.weaponHoldTimer = 0.0f;
    // With the springs at rest the first seat frame has no bob, and the zero lean passed to
    // seatedEyeOf below agrees with the stored one.
    d.eyeLean = d.seatBob = d.eyeLeanSpeed = d.seatBobSpeed = 0.0f;
    d.idleLookTimer = d.cameraRoll = 0.0f;
    // The sway springs work on the change of velocity between frames. Starting from the vehicle's
    // present velocity keeps boarding a rolling car from reading as a jolt: 10 m/s gained in a
    // sixtieth of a second would count as 600 m/s².
    driving.lastCarVelocity = physics.linearVelocity(vehicle.bodyId);
    SeatFrame frame;
    // The frame is refused when the wheel simulation isn't attached. The player then keeps his
    // place, and the next updateDriving meets the same refusal and ends the ride.
    if (driverSeatFrame(frame)) {
        // updateDriving turns the view by the change since this yaw, so it has to start at the
        // present heading or the first frame would swing the view.
        driving.lastSeatYaw = frame.yaw;
        if (player.character) {
            player.character->setPosition(frame.seat - glm::vec3(0.0f, kSeatDrop, 0.0f));
            player.character->setLinearVelocity(glm::vec3(0.0f));
        }
        // The view glides from where it was to the seat.
        player.viewOffset = oldEye - seatedEyeOf(frame, 0.0f);
    }
    view.bobPhase = 0.0f;
    body.mountTime = 0.0f;  // the climb into the seat and the view's settling start
    vehicle.driveDirection = 1.0f;
    if (audio) {
        audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f, 1.0f);
        audio->play(Sfx::car_start, std::nullopt, 0.7f, 0.05f, 1.0f);
        if (!vehicle.isMotorbike) audio->play(Sfx::car_door, std::nullopt, 0.7f, 0.05f, 1.0f);
    }
    showMessage(vehicle.isMotorbike ? kMotorbikeHelp : kCarHelp, glm::vec3(0.9f), 0.45f);
}

// ---------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------
void World::silenceDrivingLoops() {
    if (audio) {
        audio->setLoop(Sfx::car_engine, false, 0.0f, 1.0f);
        audio->setLoop(Sfx::tire_screech, false, 0.0f, 1.0f);
    }
    // The flags are cleared even without audio, since updateDriving sets them whether or not there
    // is a sound device.
    driving.engineLoopOn = false;
    driving.tyreLoopOn = false;
}

// Ends the ride in drivenCar. Everything that depends on the seat is read first, then drivenCar is
// cleared, and only then is the player put down. With thrown false he stands beside the vehicle
// and velocity is unused; with thrown true he is flung from the seat as a ragdoll and hurt
// according to velocity.
void World::leaveVehicle(bool thrown, const glm::vec3& velocity) {
    // The plain pointer is kept because the vehicle is still needed after drivenCar is emptied;
    // the vehicles list owns it.
    Vehicle* vehicle = drivenCar.get();
    if (vehicle == nullptr) return;
    dropRideHelp(feedback.hudMessages);
    SeatFrame frame;
    // This has to run while drivenCar is set, otherwise there would be no seat to leave from.
    const bool seated = driverSeatFrame(frame);
    const glm::vec3 oldEye = eyePosition();
    // This is what remains of the glide from boarding. It is taken off the old eye below, so that
    // the glide out starts at the seat's own eye.
    const glm::vec3 oldOffset = player.viewOffset;
    drivenCar = Ref<Vehicle>();
    driving.weaponRaise = 0.0f;
    driving.twoHandGrip = 0.0f;
    driving.weaponHoldTimer = 0.0f;
    driving.cameraRoll = 0.0f;
    silenceDrivingLoops();
    // Without a seat frame there is no place to get out from, so the ride ends and the player
    // stays where he is.
    if (!seated) return;
    // Pedals and steering are released and the hand brake is pulled fully, or the last controls
    // would go on driving the empty vehicle.
    physics.setDriverInput(vehicle->simulation.id(), DriverInput{0.0f, 0.0f, 0.0f, 1.0f});

    // The heading is flattened so that the exit is level even on a slope. The small term keeps the
    // length above zero when the nose points straight up: forward (0, 1, 0) gives (0, 0, 0.0001),
    // which normalises to +z.
    const glm::vec3 h = glm::normalize(glm::vec3(frame.forward.x, 0.0f, frame.forward.z + 0.0001f));
    // For a heading of +z this is +x, the same left axis that driverSeatFrame uses.
    const glm::vec3 side(h.z, 0.0f, -h.x);  // the vehicle's left, the driver's side
    if (!thrown) {
        const float d = vehicle->isMotorbike ? 0.9f : carType(vehicle->typeIndex).exitDistance;
        const glm::vec3 origin = physics.bodyPosition(vehicle->bodyId);
        glm::vec3 c = origin + d * side;
        // If terrain fills the left side 0.4 m above the body's height, the player gets out on the
        // right instead.
        if (terrain.isSolidAt(glm::vec3(c.x, c.y + 0.4f, c.z))) c = origin - d * side;
        // The ground is searched from 1.5 m above the exit point, so rising ground next to the
        // vehicle is still found, and 5 cm are added to keep the character clear of it.
        const glm::vec3 spot(c.x, terrain.groundBelow(glm::vec3(c.x, c.y + 1.5f, c.z)) + 0.05f, c.z);
        if (player.character) {
            player.character->setPosition(spot);
            player.character->setLinearVelocity(glm::vec3(0.0f));
        }
        // The view glides out of the seat to the standing eye.
        player.viewOffset = glm::vec3(0.0f);
        // The offset was zeroed just before, so eyePosition gives the bare standing eye here and
        // the old glide isn't counted twice.
        player.viewOffset = oldEye - oldOffset - eyePosition();
        player.velocity = glm::vec3(0.0f);
        return;
    }
    // The character keeps 0.6 of the velocity and the ragdoll 0.85, each with some lift, and the
    // ragdoll also drifts up to 1.5 m/s to either side.
    if (player.character) {
        player.character->setPosition(frame.seat);
        player.character->setLinearVelocity(0.6f * velocity + glm::vec3(0.0f, 1.5f, 0.0f));
    }
    player.viewOffset = glm::vec3(0.0f);
    const float sideways = rngRange(rng(), -1.5f, 1.5f);
    ragdollPlayer(frame.seat - glm::vec3(0.0f, 0.85f, 0.0f),
                  0.85f * velocity + glm::vec3(0.0f, 2.6f, 0.0f) + sideways * side);
    // The rider lands on the whole body: the hit's point is a metre under his
    // feet, which the health model reads as a fall spread over every zone (at
    // the seat, where the character now is, it would read as a blow to one leg
    // and leave the overall health untouched).
    const glm::vec3 fallPoint = playerPosition() - glm::vec3(0.0f, 1.0f, 0.0f);
    // Damage grows with speed from a base of 6: thrown at 20 m/s the rider takes 1.1 * 20 + 6 =
    // 28.
    damagePlayer(1.1f * glm::length(velocity) + 6.0f, h, fallPoint, false);
    view.cameraShake = std::min(view.cameraShake + 0.6f, 1.0f);
    if (audio) audio->play(Sfx::body_fall, std::nullopt, 0.9f, 0.1f, 1.0f);
    if (vehicle->isMotorbike) showMessage("TE CAISTE DE LA MOTO", glm::vec3(1.0f, 0.5f, 0.2f), 0.9f);
}

void World::leaveTank() {
    Vehicle* tank = drivenTank.get();
    if (tank != nullptr) dropRideHelp(feedback.hudMessages);
    // The reference is dropped and the loops are silenced before the body is checked, so the ride
    // ends even when the hull no longer exists.
    drivenTank = Ref<Vehicle>();
    silenceDrivingLoops();
    if (tank == nullptr || !physics.isValid(tank->bodyId)) return;
    const glm::vec3 hull = physics.bodyPosition(tank->bodyId);
    const glm::quat r = physics.bodyRotation(tank->bodyId);
    // The body's +x axis is its left. Getting out there, 1.6 m from the centre, is preferred, and
    // the right side is taken when terrain fills the left.
    const glm::vec3 side = 1.6f * glm::normalize(r * glm::vec3(1.0f, 0.0f, 0.0f));
    glm::vec3 c = hull + side;
    if (terrain.isSolidAt(glm::vec3(c.x, c.y + 0.3f, c.z))) c = hull - side;
    const glm::vec3 spot(c.x, terrain.groundBelow(glm::vec3(c.x, c.y + 1.5f, c.z)) + 0.05f, c.z);
    if (player.character) {
        player.character->setPosition(spot);
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
    player.velocity = glm::vec3(0.0f);
    const glm::vec3 f = glm::normalize(r * glm::vec3(0.0f, 0.0f, 1.0f));
    // The tank camera has its own yaw, so the player's view is set to the hull's heading here. Yaw
    // 0 looks along +z and a hull facing +x gives a quarter turn.
    player.yaw = std::atan2(f.x, f.z);
    player.pitch = -0.1f;
    physics.setDriverInput(tank->simulation.id(), DriverInput{0.0f, 0.0f, 0.0f, 1.0f});
    if (audio) audio->play(Sfx::car_door, std::nullopt, 0.7f, 0.05f, 1.0f);
}

void World::leaveAllVehicles() {
    if (drivenTank) leaveTank();
    if (drivenCar) leaveVehicle(false, glm::vec3(0.0f));
}

// ---------------------------------------------------------------------------
// The seat frame
// ---------------------------------------------------------------------------
bool World::driverSeatFrame(SeatFrame& s) const {
    // Builds the driver's seat, hands, feet and axes in world space from the live body. Each
    // refusal comes before the first write, so on false the caller's frame is untouched. Besides a
    // body it needs an attached wheel simulation, because a motorbike's pose reads its wheels.
    const Vehicle* v = drivenCar.get();
    if (v == nullptr || v->body == nullptr || !physics.isValid(v->bodyId) || !v->simulation.attached()) return false;
    const glm::mat4 b = physics.bodyTransform(v->bodyId);
    // These are the body's left, up and forward axes and its origin in the world.
    const glm::vec3 x(b[0]), y(b[1]), z(b[2]), t(b[3]);
    s.rotation = physics.bodyRotation(v->bodyId);
    s.left = s.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    s.up = s.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    s.forward = s.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    s.yaw = std::atan2(s.forward.x, s.forward.z);
    // This is the rotation with the heading taken out: tilt times the yaw turn gives the rotation
    // back, and a level vehicle has no tilt whatever way it faces.
    s.tilt = s.rotation * glm::inverse(glm::angleAxis(s.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    s.speed = glm::length(player.velocity);
    s.isCar = !v->isMotorbike;
    const VehicleId id = v->simulation.id();
    if (s.isCar) {
        const DriverPose p = driverPose(v->typeIndex, v->steering);
        // The bob is added in body space, so the hip moves along the car's own up axis. Feet and
        // hands get none and stay at their places in the car.
        s.seat = glm::vec3(b * glm::vec4(p.hip + glm::vec3(0.0f, driving.seatBob, 0.0f), 1.0f));
        s.leftFoot = glm::vec3(b * glm::vec4(p.leftFoot, 1.0f));
        s.rightFoot = glm::vec3(b * glm::vec4(p.rightFoot, 1.0f));
        s.leftHand = glm::vec3(b * glm::vec4(p.leftHand, 1.0f));
        s.rightHand = glm::vec3(b * glm::vec4(p.rightHand, 1.0f));
        s.eyeHeight = p.eyeHeight;
        s.weaponOffsetA = -0.05f;
        s.weaponOffsetB = 0.08f;
        s.ground = t.y - 1.0f;
        return true;
    }
    s.weaponOffsetA = 0.34f;
    s.weaponOffsetB = 0.26f;
    const WheelState front = physics.wheelState(id, 0);
    const WheelState rear = physics.wheelState(id, 1);
    glm::mat4 f = b * motorbikeForkFrame(front.steerAngle);
    // The fork's origin is moved 2 cm back along its own z axis. The zero fourth component leaves
    // the matrix a valid transform.
    f[3] -= 0.02f * glm::vec4(glm::normalize(glm::vec3(f[2])), 0.0f);
    const glm::vec3 fo(f[3]), fx(f[0]), fy(f[1]);
    // The hands follow the turned fork, 0.36 m to either side and 0.73 m up its axes, while seat
    // and feet below hang on the frame.
    s.leftHand = fo + 0.36f * fx + 0.73f * fy;
    s.rightHand = fo - 0.36f * fx + 0.73f * fy;
    s.seat = t + (0.29f + driving.seatBob) * y - 0.3f * z;
    s.leftFoot = t + 0.17f * x - 0.22f * y - 0.06f * z;
    s.rightFoot = t - 0.17f * x - 0.22f * y - 0.06f * z;
    // Only the height is needed, so just the y parts of the axes are used. The hub lies 0.7 m
    // behind the origin and 0.11 m plus the suspension length below it: upright and level, with
    // the origin at 1.0 and 0.3 m of suspension, it is at 0.59.
    const float rearHub = t.y - 0.7f * z.y + (-0.11f - rear.suspensionLength) * y.y;
    const float frontHub = (f * glm::vec4(0.0f, -front.suspensionLength, 0.0f, 1.0f)).y;
    // The lower hub minus the 0.32 m wheel radius gives the ground height.
    s.ground = std::min(rearHub, frontHub) - 0.32f;
    return true;
}

glm::vec3 World::seatedEyePosition() const {
    SeatFrame frame;
    // Without a seat frame this falls back to the eye above the player's own position, so callers
    // still get a usable point.
    if (!driverSeatFrame(frame)) return playerPosition() + glm::vec3(0.0f, player.eyeHeight, 0.0f);
    return seatedEyeOf(frame, driving.eyeLean);
}

bool World::carSeatedEye(glm::vec3& eye) const {
    if (!drivenCar) return false;
    eye = seatedEyePosition() + player.viewOffset;
    return true;
}

bool World::carSeat(RideSeat& seat) const {
    SeatFrame frame;
    if (!driverSeatFrame(frame)) return false;
    seat.position = frame.seat - glm::vec3(0.0f, kSeatDrop, 0.0f);
    // drivenCar can be used unchecked here, since driverSeatFrame has just succeeded through it.
    seat.velocity = physics.linearVelocity(drivenCar->bodyId);
    return true;
}

bool World::tankSeat(RideSeat& seat) const {
    const Vehicle* tank = drivenTank.get();
    if (tank == nullptr || !physics.isValid(tank->bodyId)) return false;
    seat.position = physics.bodyPosition(tank->bodyId) - glm::vec3(0.0f, 0.9f, 0.0f);
    seat.velocity = physics.linearVelocity(tank->bodyId);
    return true;
}

float World::carLean() const { return driving.cameraRoll; }
float World::driverWeaponBlend() const { return driving.weaponRaise; }

// Adds whichever of the car, tank and boat the player is riding to the filter, so a query using it
// passes through his own ride. Stale bodies are left out.
void World::ignorePlayerVehicles(IgnoreBodiesFilter& filter) const {
    if (const Vehicle* car = drivenCar.get(); car != nullptr && physics.isValid(car->bodyId)) filter.ignore(car->bodyId);
    if (const Vehicle* tank = drivenTank.get(); tank != nullptr && physics.isValid(tank->bodyId))
        filter.ignore(tank->bodyId);
    if (const Boat* boat = boatState(*this).boarded.get(); boat != nullptr && boatAfloat(*this, *boat))
        filter.ignore(boat->object->body);
}

// ---------------------------------------------------------------------------
// The boarding prompt
// ---------------------------------------------------------------------------
World::Vehicle* World::nearestVehicle(float maxDistance) {
    const glm::vec3 eye = playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f);
    Vehicle* best = nullptr;
    float bestDistance = maxDistance;
    for (const std::unique_ptr<Vehicle>& v : vehicles) {
        if (v->destroyed || v->body == nullptr || v->body->destroyed || !physics.isValid(v->bodyId)) continue;
        const glm::vec3 p = physics.bodyPosition(v->bodyId);
        float d = glm::distance(eye, p);
        // A car is long, so the distance to its centre would refuse a player standing at the
        // bumper. It is measured in the car's own axes to a box around the bodywork instead.
        if (!v->isMotorbike && !v->isTank) {
            const CarType& row = carType(v->typeIndex);
            const glm::vec3 local = glm::inverse(physics.bodyRotation(v->bodyId)) * (eye - p);
            const glm::vec3 reach(std::fabs(row.wheelPositions[0].x) + 0.5f * row.wheelWidth + 0.1f, 1.2f,
                                  row.halfLength);
            // The 1.5 m brings box distances into line with the centre distances of the other
            // vehicles. A player 1 m from the door counts as 2.5 and may board; one inside the box
            // counts as 1.5.
            d = glm::distance(local, glm::clamp(local, -reach, reach)) + 1.5f;
        }
        // The comparison is strict, so a vehicle exactly at maxDistance is out of reach and the
        // earlier of two equals wins.
        if (d < bestDistance) {
            best = v.get();
            bestDistance = d;
        }
    }
    return best;
}

void World::vehiclePrompt(PlayerInput& input) {
    // The cargo at the back of a VAN, pickup or garbage truck comes first.
    if (updateCargoInteraction(input)) return;
    Vehicle* near = nearestVehicle(kBoardingReach);
    // The prompt has to be won before the key is looked at, so the key boards a car only when this
    // prompt is the one claimed.
    if (near == nullptr || !claimPrompt(player.prompt, "[E] Manejar")) return;
    if (!input.interactPressed) return;
    // The press is used up here; otherwise updateDriving could take the same press as a wish to
    // get out.
    input.interactPressed = false;
    enterVehicle(*near);
}

// ---------------------------------------------------------------------------
// Read-outs and the scripted drive
// ---------------------------------------------------------------------------
float World::drivenSpeedKmh() const {
    // The tank comes first when both references are set.
    const Vehicle* v = drivenTank ? drivenTank.get() : drivenCar.get();
    if (v == nullptr || !physics.isValid(v->bodyId)) return 0.0f;
    // The factor turns metres per second into km/h, so 10 m/s reads as 36.
    return 3.6f * glm::length(physics.linearVelocity(v->bodyId));
}

void World::setDriveOverride(float throttle, float steering, float handBrake, bool active) {
    driving.scriptedDrive = ScriptedDrive{throttle, steering, handBrake, active ? 1.0f : 0.0f};
}

World::Vehicle* World::spawnScriptMotorbike(const glm::vec3& point, float heading) { return spawnMotorbike(point, heading); }
