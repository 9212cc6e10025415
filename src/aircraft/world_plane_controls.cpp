// Flying the seaplane: the pilot's keys and mouse, the cockpit view and the
// chase camera, the planes' lamps, the five engine and airflow loops, and the
// cockpit itself (boarding, looking at a control and working it, holding E to
// climb out).
//
// Once per frame `World::updatePlaneControls` runs after the boat and the
// submarine; it leaves the frame's click and held flags for
// `World::updateCockpit`, which runs later with the interaction prompt.
// `consumePlaneInput` then empties the keys the pilot used.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "destruction/ObjectDamage.h"
#include "ocean/Submarines.h"
#include "player/InteractionPrompt.h"
#include "player/ViewEase.h"
#include "render/FastTrig.h"
#include "render/FrameMath.h"
#include "robot/RobotRules.h"
#include "world/World.h"

namespace {

// Switched off as a set by releasePlaneCameraAndSounds and when updatePlaneSounds finds no plane
// to hear. A new plane loop must be listed here for both to silence it.
constexpr Sfx kPlaneLoops[5] = {Sfx::plane_engine, Sfx::plane_starter, Sfx::plane_wind, Sfx::plane_water,
                                Sfx::plane_stall};
constexpr float kHeardRange = 140.0f;       // m: a running plane is silent beyond it
constexpr float kSteerSpeed = 12.0f;        // m/s: the mouse steers above it
constexpr float kSteerKeepSpeed = 9.0f;     // m/s: and keeps steering down to it
constexpr float kAimCone = 1.2217305f;      // 70°: the aim never strays further from the nose
constexpr float kChaseDistance = 11.0f;     // m behind the hull
constexpr float kChaseHeight = 3.2f;        // m above it
constexpr float kLeaveSpeed = 6.0f;         // m/s: faster than this no one climbs out
constexpr float kLeaveHold = 0.4f;          // s of holding E
const glm::vec3 kGrey(0.9f, 0.9f, 0.9f);
const glm::vec3 kWarn(1.0f, 0.6f, 0.25f);

bool hullIntact(const World& world, const Seaplane& plane) {
    const VoxelObject* hull = plane.body.get();
    return hull != nullptr && !hull->destroyed && world.physics.isValid(hull->body);
}

// Dereferences the hull without a test, so hullIntact has to have passed for this plane first.
glm::mat4 hullFrame(const World& world, const Seaplane& plane) { return world.physics.bodyTransform(plane.body->body); }

glm::vec3 noseOf(const glm::mat4& m) { return glm::normalize(glm::vec3(m[2])); }

// Together with elevationOf, the inverse of aimDirection: +z is heading 0 and +x is pi/2, with
// elevation positive upward.
float headingOf(const glm::vec3& d) { return std::atan2(d.x, d.z); }
// The floor under the length makes a zero vector read as level instead of dividing by zero, and
// the clamp keeps rounding from leaving the range asin accepts.
float elevationOf(const glm::vec3& d) { return std::asin(std::clamp(d.y / std::max(glm::length(d), 1e-6f), -1.0f, 1.0f)); }

bool running(const FlightModel& fm) { return fm.engineState == FlightModel::EngineState::Running; }

void playAt(World& world, Sfx id, float volume, float jitter) { world.playSound(id, world.playerPosition(), volume, jitter); }

void noBatteryMessage(World& world, const FlightModel& fm) {
    world.showMessage(fm.control(CockpitControl::Master) != 0 ? "Sin bateria" : "Sin bateria: falta el MASTER", kWarn,
                      0.55f);
}

// The direction of a heading and an elevation, the series in place of four
// library calls.
glm::vec3 aimDirection(float heading, float elevation) {
    const SinCos h = floatSinCos(heading), e = floatSinCos(elevation);
    return glm::vec3(h.s * e.c, e.s, h.c * e.c);
}

// The aim moved by the mouse, kept within 70° of the nose; `angles` are the
// new aim's when the cone left it alone. The aim's own angles are taken from
// `angles` when they are the aim's (the last frame's step left them).
glm::vec3 steerAim(const glm::vec3& aim, const glm::vec3& nose, float dx, float dy, float sensitivity,
                   PlaneAimAngles& angles) {
    constexpr float kPi = 3.14159265f;
    // An exact comparison on purpose: the stored angles count when `aim` is the very vector the
    // last call returned. If anything else has set the aim since, they are worked out again from
    // the vector.
    const bool known = angles.known && angles.aim == aim;
    const float s = sensitivity * 0.0022f;
    // Moving the mouse to positive dx lowers the heading. At a sensitivity of 1, a dx of 100 turns
    // the aim by 0.22 rad.
    float heading = (known ? angles.heading : headingOf(aim)) - s * dx;
    // One turn is added or taken off: 3.20 becomes about -3.08. A mouse step larger than a whole
    // turn could still end outside the range; `known` then turns false below and the next call
    // derives the heading from the vector.
    heading += heading > kPi ? -2.0f * kPi : heading < -kPi ? 2.0f * kPi : 0.0f;  // as atan2 would give it
    const float elevation = std::clamp((known ? angles.elevation : elevationOf(aim)) - s * dy, -0.87f, 0.87f);
    glm::vec3 next = aimDirection(heading, elevation);
    angles.heading = heading;
    angles.elevation = elevation;
    angles.direction = next;
    angles.known = heading >= -kPi && heading <= kPi;
    // The dot product falls as the angle grows, so a value under cos 70 degrees, about 0.342, lies
    // outside the cone. The aim is then replaced, and the angles stored above no longer describe
    // it.
    if (glm::dot(next, nose) < std::cos(kAimCone)) {
        angles.known = false;
        const glm::vec3 axis = glm::cross(nose, next);
        const float len2 = glm::dot(axis, axis);
        // With the aim directly opposite the nose the cross product vanishes and there is no axis
        // to turn about. The test avoids dividing by that near-zero length.
        if (len2 > 1e-6f) {
            const glm::vec3 k = axis / std::sqrt(len2);
            // Rodrigues: the nose turned by the cone's angle toward the aim.
            next = nose * std::cos(kAimCone) + glm::cross(k, nose) * std::sin(kAimCone) +
                   k * glm::dot(k, nose) * (1.0f - std::cos(kAimCone));
        }
    }
    next = glm::normalize(next);
    // Stored after the normalizing, as the same value the caller keeps in plane.aim; the exact
    // comparison at the top of the next call depends on it.
    angles.aim = next;
    return next;
}

// Every intact plane's lamps, placed by the hull's drawn matrix (the body's as
// the last physics step left it). The flown plane's hull frame, read on the
// way, is handed back through `flownHull` (true when it was read).
bool addPlaneLamps(World& world, glm::mat4& flownHull) {
    const PlaneState& planes = planeState(world);
    bool seen = false;
    for (const std::unique_ptr<Seaplane>& owned : planes.list) {
        const Seaplane& plane = *owned;
        if (plane.wrecked || !hullIntact(world, plane)) continue;
        const FlightModel& fm = plane.model;
        const glm::mat4& m = plane.body->transform;
        if (fm.landingLightOn()) {
            // Looking along +z with y up, +x is the left side, so the red lamp sits on the left
            // wing tip and the green one on the right. A span of 12 puts them at x = 6 and -6.
            world.addFrameLight(transformPoint(m, {fm.wingSpan / 2.0f, 1.1f, 0.6f}), {2.0f, 0.2f, 0.16f}, 4.5f);
            world.addFrameLight(transformPoint(m, {-fm.wingSpan / 2.0f, 1.1f, 0.6f}), {0.2f, 2.0f, 0.4f}, 4.5f);
            world.addFrameLight(transformPoint(m, {2.6f, 0.8f, 2.95f}), {1.4f, 1.344f, 1.176f}, 6.0f);
        }
        if (planes.flown.refersTo(&plane)) {
            flownHull = m;
            seen = true;
            // The flown plane's cabin is lit even without power, by a dimmer bluish light, so the
            // controls can still be made out before the battery is on.
            const glm::vec3 cabin = fm.hasPower() ? glm::vec3(1.5f, 1.17f, 0.75f) : glm::vec3(0.385f, 0.455f, 0.56f);
            world.addFrameLight(transformPoint(m, {0.15f, 0.45f, 0.75f}), cabin, 2.2f);
        }
    }
    return seen;
}

// Nose direction on the frame the chase camera or the steering starts.
glm::vec3 lookStart(const World& world, const Seaplane& plane) {
    return plane.mouseSteering ? plane.aim : noseOf(hullFrame(world, plane));
}

void updateChaseCamera(World& world, Seaplane& plane, float dt) {
    PlaneState& planes = planeState(world);
    const BodyId body = plane.body->body;
    const glm::vec3 p = world.physics.bodyPosition(body);
    const glm::vec3 want = lookStart(world, plane);
    // The exponential makes the lag independent of the frame rate: a step of 0.02 s closes about
    // 9.5 percent of the gap. When the old and wanted directions nearly cancel, the sum has no
    // usable direction and the wanted one is taken.
    glm::vec3 d = planes.chaseDirection + (want - planes.chaseDirection) * (1.0f - std::exp(-5.0f * dt));
    d = glm::dot(d, d) > 1e-8f ? glm::normalize(d) : want;
    planes.chaseDirection = d;
    // For level flight along +z the offset is (0, 3.2, -11), about 11.5 m long.
    glm::vec3 offset(-kChaseDistance * d.x, kChaseHeight - kChaseDistance * d.y, -kChaseDistance * d.z);
    const float length = glm::length(offset);
    if (length > 1e-4f) {
        IgnoreBodiesFilter own;
        own.ignore(body);
        RayHit hit;
        // The ray reaches 0.4 past the camera and ignores the plane's own hull. A wall hit at 6 m
        // scales the 11.5 m offset by 5.6 / 11.5, about 0.49, which stops the camera 0.4 short of
        // it. The floor of 0.25 keeps the camera from being pulled into the plane.
        if (world.physics.rayCast(p, offset / length, length + 0.4f, hit, own, 1u << Layers::NON_MOVING))
            offset *= std::clamp((hit.distance - 0.4f) / length, 0.25f, 1.0f);
    }
    glm::vec3 eye = p + offset;
    if (world.water.active && world.water.hasWaterAt(eye.x, eye.z)) eye.y = std::max(eye.y, world.water.level + 0.4f);
    // Widens from 70 degrees at rest to 84 at the never-exceed speed, so half that speed gives 77.
    const float fov = 70.0f + 14.0f * std::clamp(plane.speed / plane.model.neverExceedSpeed, 0.0f, 1.0f);
    world.setCameraOverride(true, eye, p + 14.0f * d, fov, glm::vec3(0.0f, 1.0f, 0.0f));
    planes.chaseCameraOn = true;
    planes.viewRoll = 0.0f;
}

// Stricter than ==, since it tells 0 from -0. Equal bits mean the stored direction came from
// exactly these angles.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The view's direction from its angles, the series in place of two library
// calls. While the view rests on the steered aim its angles are the aim's, and
// so is the direction the steering has just worked out from them.
glm::vec3 viewDirection(const PlayerState& player, const PlaneAimAngles& angles) {
    if (sameBits(player.yaw, angles.heading) && sameBits(player.pitch, angles.elevation)) return angles.direction;
    const SinCos yaw = floatSinCos(player.yaw), pitch = floatSinCos(player.pitch);
    return glm::vec3(yaw.s * pitch.c, pitch.s, yaw.c * pitch.c);
}

void updateCockpitView(World& world, const glm::mat4& hull) {
    PlaneState& planes = planeState(world);
    // The override is released once, on the frame the chase camera ends. Doing it on every cockpit
    // frame would also cancel an override set by someone else.
    if (planes.chaseCameraOn) {
        world.setCameraOverride(false, glm::vec3(0.0f), glm::vec3(0.0f), 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
        planes.chaseCameraOn = false;
    }
    const glm::vec3 f = viewDirection(world.player, planes.aimAngles);
    // Looking straight up or down makes the cross product vanish; the tiny x term leaves something
    // to normalize.
    const glm::vec3 r = glm::normalize(glm::cross(f, glm::vec3(0.0f, 1.0f, 0.0f)) + glm::vec3(1e-6f, 0.0f, 0.0f));
    const glm::vec3 u = glm::cross(r, f);
    const glm::vec3 up = glm::normalize(glm::vec3(hull[1]));
    // The angle of the hull's up axis as seen across the line of sight, from its parts along the
    // view's right and up. With the wings level and the eye on the horizon it is 0.
    planes.viewRoll = fastAtan2(glm::dot(up, r), glm::dot(up, u));
}

// Throttle, rudder and the mouse-steered aim of a plane the player flies.
void pilotInputs(World& world, Seaplane& plane, const glm::mat4& hull, float dt, const PlayerInput& input,
                 PlaneAimAngles& angles) {
    // Holding the key moves the lever 0.6 per second, so idle to full takes about 1.7 s, and
    // letting go leaves it where it is. The rudder below differs: it follows the key at up to 6
    // per second and returns to centre.
    plane.throttle = std::clamp(plane.throttle + input.moveZ * 0.6f * dt, 0.0f, 1.0f);
    const float wanted = std::clamp(input.moveX, -1.0f, 1.0f);
    const float step = std::min(6.0f * dt, 1.0f);
    plane.rudder += std::clamp(wanted - plane.rudder, -step, step);

    // Two limits keep the steering from flickering around one speed. At 10 m/s a plane already
    // being steered stays so, while one gathering speed has to pass 12 first. With the engine off
    // the floats must carry almost nothing, which leaves gliding steerable but not drifting on the
    // water.
    const float limit = plane.mouseSteering ? kSteerKeepSpeed : kSteerSpeed;
    const bool canSteer = plane.speed > limit && (running(plane.model) || plane.floatLoad < 0.05f);
    if (!canSteer) {
        plane.mouseSteering = 0;
        angles.known = false;
        return;
    }
    const glm::vec3 nose = noseOf(hull);
    if (!plane.mouseSteering) {
        // Steering starts from the nose's own heading, with the elevation held within 0.3 rad, so
        // a steep attitude at that moment does not become the goal. The stored angles belong to an
        // earlier aim and are dropped.
        plane.aim = directionFromAngles(headingOf(nose), std::clamp(elevationOf(nose), -0.3f, 0.3f));
        angles.known = false;
    }
    // While the aim key is held the aim stands still and steering stays on; pilotView then stops
    // tying the view to the aim, so the pilot can look about.
    if (!input.aimHeld)
        plane.aim = steerAim(plane.aim, nose, input.lookDx, input.lookDy, world.options.mouseSensitivity, angles);
    plane.mouseSteering = 1;
}

// How much of the view's offset from the aim is left after a step of dt:
// exp(-8 dt), worked out again only when the step's length changes (frames
// mostly share it).
float steerEase(float dt) {
    // The starting pair is consistent, as exp(0) is 1, so a first call with dt = 0 is right
    // without computing anything. A step of 0.02 s leaves about 0.85 of the offset.
    [[gnu::tls_model("initial-exec")]] thread_local float lastDt = 0.0f, lastEase = 1.0f;
    if (dt != lastDt) {
        lastDt = dt;
        lastEase = std::exp(-8.0f * dt);
    }
    return lastEase;
}

void pilotView(World& world, Seaplane& plane, float dt, const PlayerInput& input, const PlaneAimAngles& angles) {
    PlaneState& planes = planeState(world);
    PlayerState& player = world.player;
    // Without steering the view just turns with the hull. Clearing steeringView makes the next
    // steered frame measure the offset afresh, so the view glides to the aim instead of jumping.
    if (!plane.mouseSteering || input.aimHeld) {
        player.yaw += dt * world.physics.angularVelocity(plane.body->body).y;
        planes.steeringView = false;
        return;
    }
    const bool known = angles.known && angles.aim == plane.aim;
    const float aimYaw = known ? angles.heading : headingOf(plane.aim);
    const float aimPitch = known ? angles.elevation : elevationOf(plane.aim);
    if (!planes.steeringView) {
        // The wrap takes the short way round: a yaw of 3.1 against an aim of -3.1 differs by 6.2,
        // which becomes about -0.08.
        planes.steerYawOffset = robot::wrapAngle(player.yaw - aimYaw);
        planes.steerPitchOffset = player.pitch - aimPitch;
    }
    const float ease = steerEase(dt);
    // Once both offsets are exactly 0, yaw and pitch are the aim's angles bit for bit, and
    // viewDirection can take its stored direction instead of computing one.
    planes.steerYawOffset = settledToZero(planes.steerYawOffset * ease);
    planes.steerPitchOffset = settledToZero(planes.steerPitchOffset * ease);
    player.yaw = aimYaw + planes.steerYawOffset;
    player.pitch = std::clamp(aimPitch + planes.steerPitchOffset, -1.5f, 1.5f);
    planes.steeringView = true;
}

void pilotKeys(World& world, Seaplane& plane, const PlayerInput& input) {
    PlaneState& planes = planeState(world);
    FlightModel& fm = plane.model;
    // jumpHeld is a level, not an edge, so it is compared with the last frame's value to move one
    // notch per press. Pressing both keys together cancels out.
    const int flaps = (input.jumpHeld && !planes.flapKeyPrev ? 1 : 0) - (input.crouchPressed ? 1 : 0);
    planes.flapKeyPrev = input.jumpHeld;
    const int setting = fm.control(CockpitControl::Flaps) + flaps;
    // The range is tested before operate is called, so a press past either stop is silent and a
    // refusal in between can be reported as jammed flaps.
    if (flaps != 0 && setting >= 0 && setting <= 3) {
        if (fm.operate(int(CockpitControl::Flaps), flaps)) {
            playAt(world, Sfx::plane_flaps, 0.8f, 0.05f);
            char text[64];
            std::snprintf(text, sizeof text, "FLAPS: %s", cockpitControlText(fm, int(CockpitControl::Flaps)).c_str());
            world.showMessage(text, kGrey, 0.5f);
        } else {
            world.showMessage("Flaps trabados", kWarn, 0.55f);
        }
    }
    if (input.reloadPressed) {
        if (fm.operate(int(CockpitControl::WaterRudders), 1)) {
            playAt(world, Sfx::plane_switch, 0.8f, 0.0f);
            // The control is read after operate has worked it, so the text names the position the
            // rudders have just taken.
            world.showMessage(fm.control(CockpitControl::WaterRudders) != 0 ? "TIMONES DE AGUA: ABAJO"
                                                                             : "TIMONES DE AGUA: ARRIBA",
                              kGrey, 0.5f);
        } else {
            world.showMessage("Timones de agua arrancados", kWarn, 0.55f);
        }
    }
    if (input.flashlightPressed) {
        const bool done = fm.operate(int(CockpitControl::Lights), 1);
        playAt(world, Sfx::plane_switch, done ? 0.8f : 0.5f, 0.0f);
        if (!done) noBatteryMessage(world, fm);
    }
    if (input.kickPressed) {
        plane.externalCamera = plane.externalCamera ? 0 : 1;
        // Restarts the chase from the current aim or nose; otherwise the camera would swing round
        // from whatever direction its last use left behind.
        planes.chaseDirection = lookStart(world, plane);
    }
}

}  // namespace

// The engine's start and cough sounds and the puffs are given for any plane, the camera shake for
// the flown one. Everything after the early return, messages and tearing sounds alike, is for the
// pilot alone.
void announcePlaneEvents(World& world, Seaplane& plane, const FlightEvents& events) {
    PlaneState& planes = planeState(world);
    const bool flown = planes.flown.refersTo(&plane);
    const FlightModel& fm = plane.model;
    auto sound = [&](Sfx id, float volume, float jitter) { playPlaneSound(world, plane, id, volume, jitter); };
    auto shake = [&](float amount) {
        if (flown) world.view.cameraShake = std::min(world.view.cameraShake + amount, 1.0f);
    };
    if (events.engineStarted) {
        sound(Sfx::plane_fire, 1.0f, 0.05f);
        shake(0.2f);
    }
    const bool failed = events.startFailed || events.flooded;
    if (failed) {
        sound(Sfx::plane_cough, 0.9f, 0.08f);
        shake(0.08f);
    }
    planeStartPuffs(world, plane, events);
    if (!flown) return;
    // A failure is shown when it differs from the last one shown, and again whenever a new start
    // attempt fails. The value is stored even when it has no text, so a failure that clears and
    // comes back is announced again.
    if (int(fm.failure) != planes.lastFailureShown || failed) {
        const char* text = startFailureText(fm, fm.failure);
        if (text != nullptr && text[0] != '\0') world.showMessage(text, kWarn, 0.6f);
        planes.lastFailureShown = int(fm.failure);
    }
    if (events.starterEngaged && fm.battery < 0.3f)
        world.showMessage("Bateria baja: completa la lista antes de dar arranque", kWarn, 0.6f);
    if (events.engineStopped && !plane.wrecked) world.showMessage("MOTOR DETENIDO", kWarn, 0.7f);
    if (events.fuelExhausted) world.showMessage("SIN COMBUSTIBLE", glm::vec3(1.0f, 0.3f, 0.2f), 0.9f);
    if (events.stallEntered) shake(0.25f);
    if (events.flapsJammed) {
        sound(Sfx::metal_hit, 0.8f, 0.1f);
        world.showMessage("FLAPS TRABADOS: ibas muy rapido", kWarn, 0.7f);
    }
    if (events.ruddersTorn) {
        sound(Sfx::metal_hit, 0.9f, 0.1f);
        world.showMessage("SE ARRANCARON LOS TIMONES DE AGUA", kWarn, 0.7f);
    }
    if (events.overspeedWarning) shake(0.35f);
}

// Writes `eye` just when it returns true. offerBoarding uses the point to start the camera's glide
// into the seat.
bool planeCockpitPoint(const World& world, glm::vec3& eye) {
    const Seaplane* plane = planeState(world).flown.get();
    if (plane == nullptr || !hullIntact(world, *plane)) return false;
    eye = transformPoint(hullFrame(world, *plane), plane->model.eyePoint);
    return true;
}

void releasePlaneCameraAndSounds(World& world) {
    PlaneState& planes = planeState(world);
    if (planes.chaseCameraOn) {
        world.setCameraOverride(false, glm::vec3(0.0f), glm::vec3(0.0f), 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
        planes.chaseCameraOn = false;
    }
    if (world.audio)
        for (Sfx id : kPlaneLoops) world.audio->setLoop(id, false, 0.0f, 1.0f);
}

void updatePlaneSounds(World& world) {
    if (!world.audio) return;
    const PlaneState& planes = planeState(world);
    const Seaplane* heard = planes.flown.get();
    float scale = 1.0f;
    if (heard != nullptr) {
        // A flown plane that is wrecked leaves silence; the search for a nearby running plane is
        // made when no plane is flown.
        if (heard->wrecked || !hullIntact(world, *heard)) heard = nullptr;
    } else {
        const glm::vec3 ear = world.god.godMode ? world.god.cameraEye : world.playerPosition();
        float nearest = kHeardRange;
        for (const std::unique_ptr<Seaplane>& owned : planes.list) {
            const Seaplane& plane = *owned;
            if (plane.wrecked || !hullIntact(world, plane) || !(running(plane.model) || plane.starterHeld)) continue;
            const float d = glm::length(world.physics.bodyPosition(plane.body->body) - ear);
            if (d < nearest) {
                nearest = d;
                heard = &plane;
            }
        }
        // Squared falloff: a plane at 70 m is heard at 0.25 of its volume. When the search found
        // nothing, `nearest` is still the full range and the scale comes out 0.
        const float fall = 1.0f - nearest / kHeardRange;
        scale = fall * fall;
    }
    Audio& audio = *world.audio;
    if (heard == nullptr) {
        for (Sfx id : kPlaneLoops) audio.setLoop(id, false, 0.0f, 1.0f);
        return;
    }
    const FlightModel& fm = heard->model;
    const bool flown = heard == planes.flown.get();
    const float c = std::clamp(fm.rpm / fm.maxRpm, 0.0f, 1.0f);
    const float e = flown && !heard->externalCamera ? 0.8f : 1.0f;
    audio.setLoop(Sfx::plane_engine, running(fm), (0.3f + 0.6f * c) * e * scale, 0.55f + 0.75f * c);
    // The starter is heard while the engine is actually being turned: key held, master on, some
    // charge left and more than 20 rpm. Once the engine runs, its own loop takes over.
    audio.setLoop(Sfx::plane_starter,
                  !running(fm) && heard->starterHeld && fm.control(CockpitControl::Master) != 0 && fm.battery > 0.02f &&
                      fm.rpm > 20.0f,
                  0.8f * scale, 0.9f + 0.2f * std::clamp(fm.battery, 0.0f, 1.0f));
    // One value drives both of the wind's settings. At the never-exceed speed w is 0.6, which
    // gives 0.68 and 1.3.
    const float w = 0.6f * std::clamp(heard->speed / fm.neverExceedSpeed, 0.0f, 1.2f);
    audio.setLoop(Sfx::plane_wind, flown && heard->speed > 8.0f, w + 0.08f, w + 0.7f);
    audio.setLoop(Sfx::plane_water, flown && heard->floatLoad > 0.03f && heard->speed > 2.0f,
                  0.8f * std::clamp(heard->speed / 18.0f, 0.0f, 1.0f) * std::clamp(2.5f * heard->floatLoad, 0.0f, 1.0f),
                  0.8f + 0.4f * std::clamp(heard->speed / 25.0f, 0.0f, 1.0f));
    // The horn needs power, nearly unloaded floats, half a second in the air and more than 5 m/s,
    // so a bounce on the waves or a plane at its mooring does not set it off.
    const bool stall = flown && fm.hasPower() && heard->floatLoad < 0.02f && heard->airTime > 0.5f &&
                       heard->speed > 5.0f && (fm.stalled || fm.liftMargin < 0.6f);
    audio.setLoop(Sfx::plane_stall, stall, 0.5f, 1.0f);
}

void flyPlane(World& world, float dt, const PlayerInput& input) {
    updatePlaneSounds(world);
    glm::mat4 hull(1.0f);
    const bool hullRead = addPlaneLamps(world, hull);
    PlaneState& planes = planeState(world);
    // Cleared before the early returns below, so updateCockpit cannot act on a click left over
    // from a frame in which the plane was still flown.
    planes.clickPressed = false;
    planes.operateHeld = false;
    Seaplane* plane = planes.flown.get();
    // The leave timer grows here because updateCockpit is given no dt; holdToLeave starts it and
    // reads it. It falls back to 0 as soon as no hold is under way.
    planes.leaveHoldTime = plane != nullptr && planes.leaveHold ? planes.leaveHoldTime + dt : 0.0f;
    if (plane == nullptr) {
        planes.viewRoll = 0.0f;
        planes.leaveHold = false;
        return;
    }
    // A flown hull whose lamps were placed this frame was found intact on the way.
    if (!(hullRead || hullIntact(world, *plane)) || world.player.dead || plane->wrecked || world.god.godMode || world.robotMode) {
        leavePlane(world, false, glm::vec3(0.0f));
        return;
    }
    if (!hullRead) hull = plane->body->transform;
    // The order matters: pilotInputs moves the aim before pilotView follows it, and pilotKeys may
    // switch the camera before the branch below picks one, so a switch shows in the same frame. A
    // test-driven plane keeps the controls it was given, though the view and the keys still work.
    if (!plane->testDriven) pilotInputs(world, *plane, hull, dt, input, planes.aimAngles);
    pilotView(world, *plane, dt, input, planes.aimAngles);
    easeViewOffset(world.player.viewOffset, dt);
    pilotKeys(world, *plane, input);
    planes.clickPressed = input.firePressed;
    planes.operateHeld = input.fireHeld || input.interactHeld;
    if (plane->externalCamera)
        updateChaseCamera(world, *plane, dt);
    else
        updateCockpitView(world, hull);
}

void World::updatePlaneControls(float dt, const PlayerInput& input) { flyPlane(*this, dt, input); }

void consumePlaneInput(World& world, PlayerInput& input) {
    const PlaneState& planes = planeState(world);
    if (planes.flown.get() == nullptr) return;
    // The mouse flies the plane only while it steers; otherwise it looks about
    // the cockpit, so the pilot can aim at the switches.
    if (planes.steeringView) {
        input.lookDx = 0.0f;
        input.lookDy = 0.0f;
    }
    input.releaseOnFootKeys();
    input.reloadPressed = false;
    input.kickPressed = false;
}

float World::planeRoll() const { return planeState(*this).viewRoll; }

// ---------------------------------------------------------------------------
// The cockpit: boarding, the aimed control, holding E to leave
// ---------------------------------------------------------------------------

namespace {

// The point and the box share the hull's axes; inside the box the result is 0. A point 1 m past
// one face and 1 m past another gives 1.41.
float distanceToBox(const glm::vec3& q, const glm::vec3& centre, const glm::vec3& half) {
    return glm::length(glm::max(glm::abs(q - centre) - half, glm::vec3(0.0f)));
}

float boardingDistance(const World& world, const Seaplane& plane, const glm::vec3& point) {
    const FlightModel& fm = plane.model;
    // Taken into the hull's axes once, then measured against the cabin and both floats. The least
    // distance counts, so the plane can be boarded from beside a float as well as from beside the
    // cabin.
    const glm::vec3 q = transformPoint(glm::inverse(hullFrame(world, plane)), point);
    float d = distanceToBox(q, {0.0f, 0.1f, 0.8f}, {0.7f, 0.9f, 2.5f});
    if (fm.hasFloats) {
        const glm::vec3 half(0.45f, 0.5f * (fm.floatTopY - fm.floatBottomY), 0.5f * (fm.floatFrontZ - fm.floatRearZ));
        for (float side : {-fm.floatOffsetX, fm.floatOffsetX}) {
            const glm::vec3 centre(side, 0.5f * (fm.floatTopY + fm.floatBottomY), 0.5f * (fm.floatFrontZ + fm.floatRearZ));
            d = std::min(d, distanceToBox(q, centre, half));
        }
    }
    return d;
}

void offerBoarding(World& world, PlayerInput& input) {
    PlaneState& planes = planeState(world);
    const glm::vec3 probe = world.playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f);
    int best = -1;
    // The starting value doubles as the reach: a plane has to be nearer than 2.2 m to be offered,
    // and the nearest wins.
    float bestDistance = 2.2f;
    for (size_t i = 0; i < planes.list.size(); ++i) {
        const Seaplane& plane = *planes.list[i];
        if (plane.wrecked || !hullIntact(world, plane)) continue;
        // A hull leaning more than 60 degrees cannot be boarded.
        if (glm::normalize(glm::vec3(hullFrame(world, plane)[1])).y < 0.5f) continue;
        const float d = boardingDistance(world, plane, probe);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    if (best < 0 || !claimPrompt(world.player.prompt, tr("[E] Subir al avion"))) return;
    if (!input.interactPressed) return;
    input.interactPressed = false;
    // Read before enterPlane takes the player into the plane. The offset set below starts the view
    // at the old eye, and flyPlane eases it into the seat.
    const glm::vec3 oldEye = world.eyePosition();
    if (!enterPlane(world, best)) return;
    glm::vec3 eye;
    if (planeCockpitPoint(world, eye)) world.player.viewOffset = oldEye - eye;
    playAt(world, Sfx::car_door, 0.6f, 0.05f);
    world.showMessage("Mira un mando y tocalo con [E] o [CLICK]: segui la lista de arranque", kGrey, 0.45f);
    world.showMessage("[W/S] potencia   [A/D] timon   MOUSE volar   [ESPACIO] / [C] flaps   [V] camara   [E] bajar (mantener)",
                      kGrey, 0.42f);
}

// The control the eye looks at, or -1. A control is looked at by its handle
// where it is drawn: a toggle sticks out of the panel below or above its base,
// and the pump's handle swings away from its table point as the pressure
// rises, so aiming at the table points named the toggle's neighbour under the
// crosshair and lost the pump.
int aimedControl(const World& world, const Seaplane& plane) {
    const glm::mat4 inverse = glm::inverse(hullFrame(world, plane));
    const glm::vec3 eye = transformPoint(inverse, world.eyePosition());
    // The w of 0 rotates the direction into the hull's axes without applying the hull's position.
    const glm::vec3 dir = glm::normalize(glm::vec3(inverse * glm::vec4(world.viewDirection(), 0.0f)));
    const CockpitControlRow* rows = cockpitControlTable();
    int best = -1;
    float bestMiss = 1.0f;
    for (int i = 0; i < kCockpitControlCount; ++i) {
        const glm::vec3 to = cockpitHandlePoint(plane, rows[i].control) - eye;
        const float along = glm::dot(to, dir);
        if (along < 0.05f || along > 1.5f) continue;
        // The squared distance of the handle from the line of sight, over the control's squared
        // radius. A handle 0.02 off the line with a radius of 0.04 scores 0.25. Since bestMiss
        // starts at 1, a control must be looked at within its radius, and a small one can win over
        // a larger one whose edge the eye crosses.
        const float miss = (glm::dot(to, to) - along * along) / (rows[i].radius * rows[i].radius);
        if (miss < bestMiss) {
            bestMiss = miss;
            best = int(rows[i].control);
        }
    }
    return best;
}

void workControl(World& world, Seaplane& plane, int control, bool pressed) {
    PlaneState& planes = planeState(world);
    FlightModel& fm = plane.model;
    const CockpitControlRow* rows = cockpitControlTable();
    const char* label = "";
    for (int i = 0; i < kCockpitControlCount; ++i)
        if (int(rows[i].control) == control) label = rows[i].label;
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, "[E] %s: %s", tr(label), cockpitControlText(fm, control).c_str());
    world.player.prompt = prompt;

    if (control == int(CockpitControl::Starter)) {
        // The starter works for as long as the key or button is held, so the flag is rewritten on
        // each frame the eye rests on it. Looking at another control, or at none, clears it in the
        // code below and in holdToLeave.
        if (!plane.testDriven) plane.starterHeld = (planes.operateHeld || pressed) ? 1 : 0;
        if (pressed && !(fm.control(CockpitControl::Master) != 0 && fm.battery > 0.1f)) {
            playAt(world, Sfx::plane_switch, 0.7f, 0.06f);
            noBatteryMessage(world, fm);
            // Counts the missing battery as already shown, so announcePlaneEvents does not take it
            // for a new failure and repeat it.
            planes.lastFailureShown = int(StartFailure::NoBattery);
        }
        return;
    }
    if (!plane.testDriven) plane.starterHeld = 0;
    if (!pressed) return;
    int direction = 1;
    if (control == int(CockpitControl::Magnetos) || control == int(CockpitControl::Flaps)) {
        // One key works these both ways: the direction turns round at the ends and is remembered
        // in between, so repeated presses run 0, 1, 2, 3, 2, 1, 0. The magnetos and the flaps keep
        // separate directions.
        int& sweep = control == int(CockpitControl::Magnetos) ? planes.magnetoSweep : planes.flapSweep;
        const int position = fm.controls[control];
        if (position > 2) sweep = -1;
        if (position <= 0) sweep = 1;
        direction = sweep;
    }
    const bool done = fm.operate(control, direction);
    if (done) {
        const bool pump = control == int(CockpitControl::FuelPump) || control == int(CockpitControl::Primer);
        const Sfx sound = pump ? Sfx::plane_pump : control == int(CockpitControl::Flaps) ? Sfx::plane_flaps : Sfx::plane_switch;
        playAt(world, sound, 0.8f, 0.06f);
    } else {
        playAt(world, Sfx::plane_switch, 0.5f, 0.06f);
        switch (CockpitControl(control)) {
        case CockpitControl::FuelPump:
            world.showMessage(fm.fuel <= 0.0f ? "Tanque vacio" : "Sin combustible: abrir el selector", kWarn, 0.55f);
            break;
        case CockpitControl::Primer:
            world.showMessage("Sin presion de combustible: dale a la bomba de mano", kWarn, 0.55f);
            break;
        case CockpitControl::Flaps: world.showMessage("Flaps trabados", kWarn, 0.55f); break;
        case CockpitControl::WaterRudders: world.showMessage("Timones de agua arrancados", kWarn, 0.55f); break;
        case CockpitControl::Lights: noBatteryMessage(world, fm); break;
        default: break;
        }
    }
    // The player has just been told the result of the press, so whatever failure it left is marked
    // as shown.
    planes.lastFailureShown = int(fm.failure);
}

// Reached when no control is under the eye. `pressed` here is the interact key alone, so a click
// cannot begin to climb out.
void holdToLeave(World& world, Seaplane& plane, const PlayerInput& input, bool pressed) {
    PlaneState& planes = planeState(world);
    if (!plane.testDriven) plane.starterHeld = 0;
    if (pressed) {
        if (plane.speed < kLeaveSpeed) {
            planes.leaveHold = true;
            planes.leaveHoldTime = 0.0f;
        } else {
            world.showMessage("Demasiado rapido para bajar", kWarn, 0.55f);
        }
    }
    if (!planes.leaveHold) return;
    // Letting go or gaining speed cancels the hold. The hint to keep holding appears when the key
    // was released at low speed, not when the speed ended it.
    if (!input.interactHeld || plane.speed >= kLeaveSpeed) {
        planes.leaveHold = false;
        if (!input.interactHeld && plane.speed < kLeaveSpeed)
            world.showMessage("Para bajar hay que mantenerlo apretado", kGrey, 0.5f);
        return;
    }
    world.player.prompt = tr("[E] Bajar (mantener)");
    // The time is added in flyPlane, so at 0.02 s a frame the key must be held for about 20
    // frames.
    if (planes.leaveHoldTime < kLeaveHold) return;
    planes.leaveHold = false;
    leavePlane(world, false, glm::vec3(0.0f));
    playAt(world, Sfx::car_door, 0.6f, 0.05f);
}

}  // namespace

void World::updateCockpit(PlayerInput& input) {
    PlaneState& planes = planeState(*this);
    // Reset before the early returns, so no control stays marked as aimed at once the player is in
    // another ride or out of the plane.
    planes.aimedControl = -1;
    RideSeat seat;
    if (player.dead || drivenTank || drivenCar || robotMode || riderSeat(seat) || god.godMode || boatSeat(seat) ||
        submarineSeat(seat))
        return;
    Seaplane* plane = planes.flown.get();
    if (plane == nullptr) {
        offerBoarding(*this, input);
        return;
    }
    if (!hullIntact(*this, *plane)) return;
    // While the mouse steers, the view follows the aim and would sweep across the panel, so no
    // control is picked. The interact key then goes to holdToLeave.
    if (!plane->externalCamera && !planes.steeringView) planes.aimedControl = aimedControl(*this, *plane);
    const bool interact = input.interactPressed;
    const bool pressed = interact || planes.clickPressed;
    // Cleared whether or not a control answers, so a press made in the cockpit is not used again
    // by a later reader.
    input.interactPressed = false;
    if (planes.aimedControl >= 0) {
        // Looking at a control calls off a hold in progress, so working a switch cannot end in
        // climbing out.
        planes.leaveHold = false;
        workControl(*this, *plane, planes.aimedControl, pressed);
    } else {
        holdToLeave(*this, *plane, input, interact);
    }
}
