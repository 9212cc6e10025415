// The two first-person drones: launch, flight (tilt, drag, the ray along the
// velocity that bounces or crashes), the ending view on the blast, the HUD lines
// and the box model; the kamikaze's charge and the grenade drone's drops.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "modes/Gadgets.h"
#include "render/Mesh.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Takes a drone through three states: Idle waits for the gadget key, Flying simulates it and
// drives the camera, and Ending watches the blast. update picks the state's work and fly moves the
// drone, handing over to action, crash and tick, which the concrete drones fill in. explodeAt
// leads to Ending and endFlight back to Idle with the recharge running. Those hooks can change the
// state in the middle of a frame, so fly checks it again after calling them. The HUD and the model
// only read what the flight left behind.
constexpr float kGravity = 9.81f;
constexpr float kCeiling = 70.0f;         // m, the drones never rise above
constexpr float kBounceSpeed = 5.0f;      // m/s into a surface; faster crashes
constexpr float kDeadBattery = -6.0f;     // s after the battery ran out the drone blows up
constexpr float kArmDelay = 0.35f;        // s of flight before the fire key acts
constexpr float kEndingView = 2.8f;       // s on the blast before the view returns
constexpr uint32_t kObjectLayers = 0b111;  // static, moving and debris

// The scale is applied last, so size stretches only the box itself and neither its offset nor its
// turn.
void box(std::vector<ModelInstance>& out, const glm::mat4& frame, const glm::vec3& at, const glm::vec3& size,
         const glm::vec4& colour, float turn = 0.0f) {
    glm::mat4 m = glm::translate(frame, at);
    if (turn != 0.0f) m = glm::rotate(m, turn, glm::vec3(0.0f, 1.0f, 0.0f));
    out.push_back(ModelInstance{glm::scale(m, size), colour});
}

std::string keyOf(int action) { return bindingName(liveBindings(), action); }

}  // namespace

// ---------------------------------------------------------------------------
// Update
// ---------------------------------------------------------------------------
void FpvDrone::update(World& world, float dt, PlayerInput& input) {
    cooldownLeft = std::max(cooldownLeft - dt, 0.0f);
    if (state == Idle) {
        if (!input.gadgetPressed || cooldownLeft > 0.0f || !world.canUseGadgets()) return;
        const glm::vec3 v = world.viewDirection();
        // Yaw is measured from +z toward +x, so sin(yaw) and cos(yaw) are the x and z of the
        // heading; looking along +x gives a quarter turn.
        yaw = std::atan2(v.x, v.z);
        // The inner clamp keeps rounding, such as v.y = 1.0000001, from making asin return NaN;
        // the outer one limits the starting pitch.
        pitch = std::clamp(std::asin(std::clamp(v.y, -1.0f, 1.0f)), -1.2f, 1.2f);
        forward = v;
        const glm::vec3 ahead(std::sin(yaw), 0.0f, std::cos(yaw));
        position = world.eyePosition() + ahead + glm::vec3(0.0f, 0.4f, 0.0f);
        velocity = 3.0f * ahead + glm::vec3(0.0f, 3.5f, 0.0f);
        forwardTilt = sideTilt = 0.0f;
        battery = flightTime();
        stateTime = 0.0f;
        state = Flying;
        // Called once the shared fields are set, so a drone's own launch setup has the last word.
        onLaunch();
        if (world.audio) world.audio->play(Sfx::drone_missile, std::nullopt, 0.6f, 0.08f, 1.0f);
        input.consume();
        return;
    }
    stateTime += dt;
    if (state == Flying) {
        // Tested before flying, so when the player dies the drone is put away without a blast.
        if (world.playerDeadOrGodMode()) {
            endFlight(world);
            return;
        }
        fly(world, dt, input);
    }
    // Not an else: fly may just have exploded the drone, and the blast camera then takes over in
    // the same frame.
    if (state == Ending) {
        world.setCameraOverride(true, blastEye, blastPoint + glm::vec3(0.0f, 0.4f, 0.0f), 62.0f,
                                glm::vec3(0.0f, 1.0f, 0.0f));
        if (stateTime > kEndingView || world.playerDeadOrGodMode()) endFlight(world);
    }
    input.consume();
}

void FpvDrone::fly(World& world, float dt, PlayerInput& input) {
    // Mouse movement is already an amount per frame, so it is not multiplied by dt.
    yaw -= input.lookDx * 0.002f;
    pitch = std::clamp(pitch - input.lookDy * 0.002f, -1.5f, 1.2f);

    // The charge at the start of the frame decides power, crash and sound alike, so one frame
    // never mixes a live and a dead battery.
    const float before = battery;
    battery -= dt;
    const float maxTilt = input.sprintHeld ? 0.85f : 0.6f;
    // The share of the gap to the wanted tilt closed this frame, 0.14 at dt = 0.02. The cap at 1
    // stops a long frame from overshooting.
    const float k = std::min(7.0f * dt, 1.0f);
    const glm::vec3 ahead(std::sin(yaw), 0.0f, std::cos(yaw));
    // At yaw 0 the drone faces +z and its right is -x.
    const glm::vec3 right(-std::cos(yaw), 0.0f, std::sin(yaw));
    glm::vec3 accel(0.0f);
    float drag = 0.55f;
    float verticalDrag = 1.6f;
    if (before > 0.0f) {
        forwardTilt += (std::clamp(input.moveZ, -1.0f, 1.0f) * maxTilt - forwardTilt) * k;
        sideTilt += (std::clamp(input.moveX, -1.0f, 1.0f) * maxTilt - sideTilt) * k;
        const float climb = (input.jumpHeld ? 1.0f : 0.0f) - (input.crouchHeld ? 1.0f : 0.0f);
        // No gravity acts under power, so the drone holds its height with the keys released. At
        // full tilt 0.6 the push is about 11.3 m/s², which the drag of 0.55 balances near 20 m/s;
        // sprint's 0.85 gives about 27 m/s.
        accel = 20.0f * (std::sin(forwardTilt) * ahead + std::sin(sideTilt) * right) + glm::vec3(0.0f, 16.0f * climb, 0.0f);
        if (std::abs(input.moveZ) < 0.1f && std::abs(input.moveX) < 0.1f) drag = 2.4f;  // the hover brake
    } else {
        forwardTilt -= forwardTilt * k;
        sideTilt -= sideTilt * k;
        // Without power the tilt levels out, gravity takes over, and the vertical drag drops from
        // 1.6 to 0.15 so that the drone really falls.
        accel = glm::vec3(0.0f, -kGravity, 0.0f);
        verticalDrag = 0.15f;
    }
    velocity.x += (accel.x - velocity.x * drag) * dt;
    velocity.z += (accel.z - velocity.z * drag) * dt;
    velocity.y += (accel.y - velocity.y * verticalDrag) * dt;

    const float speed = glm::length(velocity);
    bool moved = false;
    // Guards the division by speed below when the drone hangs still.
    if (speed > 0.01f) {
        RayHit hit;
        const glm::vec3 dir = velocity / speed;
        // The ray covers this frame's whole step plus 0.3 m, so a fast drone cannot skip through a
        // thin wall and a slow one stops short of it.
        if (world.physics.rayCast(position, dir, speed * dt + 0.3f, hit, BodyFilter{}, kObjectLayers)) {
            glm::vec3 n = glm::length(hit.normal) > 0.5f ? glm::normalize(hit.normal) : -dir;
            // Turned to face against the motion, which keeps into from being negative whichever
            // side the normal came from.
            if (glm::dot(velocity, n) > 0.0f) n = -n;
            // Only the part of the speed straight into the surface counts: skimming a wall at 20
            // m/s with 3 m/s into it is a bounce, not a crash.
            const float into = -glm::dot(velocity, n);
            // With a dead battery a touch at any speed is a crash. The blast point is moved 0.1 m
            // off the surface.
            if (into > kBounceSpeed || before <= 0.0f) {
                crash(world, hit.point + 0.1f * n);
                return;
            }
            // Adding into * n cancels the part going into the wall, and 0.7 then slows the rest:
            // 10 m/s along and 3 m/s into becomes 7 m/s along.
            velocity = (velocity + into * n) * 0.7f;  // slides off, the position holds this frame
            moved = true;
        }
    }
    if (!moved) position += velocity * dt;
    // Only the position is capped; the upward velocity stays and has to be lost to drag or to the
    // descend key.
    position.y = std::min(position.y, kCeiling);
    // Refreshed before action runs, since the grenade drone works out its fall time from it.
    heightAboveGround = position.y - world.terrain.heightAt(position.x, position.z);

    if (battery < kDeadBattery) {
        crash(world, position);
        return;
    }
    if (input.firePressed && stateTime > kArmDelay) {
        action(world);
        // After a blast the rest must not run: it would put back the flight camera and restart the
        // loop that explodeAt has just stopped.
        if (state != Flying) return;
    }
    tick(world, dt);
    // tick can end the flight as well, and going on would take the camera back from the player.
    if (state != Flying) return;

    // The view dips with the forward tilt, by 0.21 rad at a tilt of 0.6, and is kept just short of
    // straight up or down.
    const float p = std::clamp(pitch - forwardTilt * 0.35f, -1.52f, 1.5f);
    forward = glm::vec3(std::sin(yaw) * std::cos(p), std::sin(p), std::cos(yaw) * std::cos(p));
    // Looking steeply down, the up vector turns toward the direction of flight.
    const float roll = sideTilt * 0.6f;
    // The blend starts at p = -1.1 and is complete at -1.5; p = -1.3 gives t = 0.5. Without it the
    // up vector would come close to parallel with the view.
    const float t = std::clamp((-p - 1.1f) / 0.4f, 0.0f, 1.0f);
    const float s = t * t * (3.0f - 2.0f * t);
    const glm::vec3 up = glm::normalize(glm::vec3(std::sin(yaw) * s - std::cos(yaw) * std::sin(roll),
                                                  (1.0f - s) * std::cos(roll),
                                                  std::cos(yaw) * s + std::sin(yaw) * std::sin(roll)));
    // The choice lasts between frames and flights, as launching does not reset it.
    if (input.wheel < -0.5f) chaseView = true;
    if (input.wheel > 0.5f) chaseView = false;

    glm::vec3 eye = position;
    glm::vec3 target = position + forward;
    // Widens with speed, from 86 degrees at rest to 99.5 at 30 m/s and above.
    float fov = 86.0f + 0.45f * std::min(speed, 30.0f);
    if (chaseView) {
        const glm::vec3 h = glm::normalize(glm::vec3(forward.x + 0.0001f, 0.0f, forward.z));
        glm::vec3 offset(-1.9f * h.x, 0.55f, -1.9f * h.z);
        const float length = glm::length(offset);
        RayHit hit;
        if (world.physics.rayCast(position, offset / length, length, hit, BodyFilter{}, kObjectLayers)) {
            // Pulls the chase camera in to 0.15 m before the obstacle, but never nearer than 0.2 m
            // to the drone.
            offset *= std::max(hit.distance - 0.15f, 0.2f) / length;
        }
        eye = position + offset;
        target = position + 4.0f * forward;
        fov = 74.0f + 0.3f * std::min(speed, 30.0f);
    }
    world.setCameraOverride(true, eye, target, fov, up);
    if (world.audio) {
        // The motor falls silent once the battery is empty, although the flight goes on as a fall.
        world.audio->setLoop(Sfx::drone_loop, before > 0.0f, 0.45f,
                             1.15f + 0.03f * speed + (input.jumpHeld ? 0.15f : 0.0f));
    }
}

void FpvDrone::explodeAt(World& world, const glm::vec3& point, float radius, float strength) {
    if (world.audio) world.audio->setLoop(Sfx::drone_loop, false, 1.0f, 1.0f);
    blastPoint = point;
    ++blastCount;
    // The ending view stands back along the flight, short of any wall in between.
    const glm::vec3 back = glm::normalize(glm::vec3(0.0001f - forward.x, 0.0f, -forward.z));
    // Starts half a metre back and 0.6 m up, so the ray does not begin in the surface that was
    // hit. The goal lies about 9 m further on, so length cannot be zero.
    const glm::vec3 start = point + 0.5f * back + glm::vec3(0.0f, 0.6f, 0.0f);
    const glm::vec3 goal = point + 9.0f * back + glm::vec3(0.0f, 3.6f, 0.0f);
    const float length = glm::length(goal - start);
    const glm::vec3 dir = (goal - start) / length;
    blastEye = goal;
    RayHit hit;
    if (world.physics.rayCast(start, dir, length, hit, BodyFilter{}, kObjectLayers)) {
        blastEye = start + dir * std::max(hit.distance - 0.6f, 0.5f);
    }
    // Comes after the ray, so the camera place was chosen against the walls as they stood before
    // the blast.
    world.explode(point, radius, true, strength);
    state = Ending;
    // Restarted so that kEndingView is counted from the blast and not from the launch.
    stateTime = 0.0f;
}

// The one way back to Idle, with or without a blast: it gives back the camera, stops the loop and
// starts the recharge.
void FpvDrone::endFlight(World& world) {
    world.setCameraOverride(false, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 40.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    if (world.audio) world.audio->setLoop(Sfx::drone_loop, false, 1.0f, 1.0f);
    state = Idle;
    cooldownLeft = rechargeTime();
}

// ---------------------------------------------------------------------------
// HUD and model
// ---------------------------------------------------------------------------
void FpvDrone::hud(GadgetHud& record) const {
    record.title = name();
    // Runs from 0 to 1 as the cooldown drains; the max prevents a division by zero for a drone
    // that needs no recharge.
    record.recharge = 1.0f - cooldownLeft / std::max(rechargeTime(), 0.01f);
    record.flying = state == Flying;
    record.ending = state == Ending;
    // The battery goes below zero during the powerless fall, hence the clamp.
    record.battery = std::clamp(battery / flightTime(), 0.0f, 1.0f);
    // Stays full until the last 4 s of charge, then empties: 2 s left shows 0.5.
    record.batteryReserve = std::clamp(battery * 0.25f, 0.0f, 1.0f);
    if (state != Flying) return;
    char line[256];
    std::snprintf(line, sizeof line, "%s   %.0f km/h   ALT %.0f m", tr(name()), double(glm::length(velocity) * 3.6f),
                  double(heightAboveGround));
    record.status = std::string(line) + payloadText();
    const std::string jump = keyOf(Action::Jump), crouch = keyOf(Action::Crouch), sprint = keyOf(Action::Sprint),
                      fire = keyOf(Action::Fire);
    std::snprintf(line, sizeof line, "WASD: %s   %s: %s   %s: %s   %s: %s   %s: %s   %s: %s", tr("mover"), jump.c_str(),
                  tr("subir"), crouch.c_str(), tr("bajar"), sprint.c_str(), tr("turbo"), fire.c_str(),
                  tr(actionLabel()), tr("RUEDA"), tr("cámara"));
    record.keyHints = line;
}

void FpvDrone::draw(std::vector<ModelInstance>& out, float time) const {
    if (state != Flying || !chaseView) return;  // the first-person view never shows the drone
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    // Yaw comes before the tilts, so they lean along the drone's own axes whichever way it faces.
    m = glm::rotate(m, yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, forwardTilt, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, sideTilt, glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::translate(m, glm::vec3(0.0f, -0.02f, 0.0f));
    const glm::vec4 frame(0.16f, 0.16f, 0.17f, 1.0f), dark(0.1f, 0.1f, 0.11f, 1.0f);
    box(out, m, glm::vec3(0.0f), glm::vec3(0.12f, 0.05f, 0.18f), frame);
    box(out, m, glm::vec3(0.0f, 0.03f, 0.0f), glm::vec3(0.08f, 0.016f, 0.12f), dark);
    box(out, m, glm::vec3(0.0f, 0.0f, 0.095f), glm::vec3(0.04f, 0.03f, 0.016f), dark);
    const glm::vec3 tips[4] = {{-0.16f, 0.025f, 0.18f}, {0.16f, 0.025f, 0.18f}, {-0.16f, 0.025f, -0.12f},
                               {0.16f, 0.025f, -0.12f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 tip = tips[i];
        const float reach = std::sqrt(tip.x * tip.x + tip.z * tip.z);
        // Centred halfway to the tip and as long as the distance to it, so the arm runs from the
        // body to the motor.
        box(out, m, glm::vec3(tip.x * 0.5f, 0.01f, tip.z * 0.5f), glm::vec3(0.016f, 0.012f, reach), frame,
            std::atan2(tip.x, tip.z));
        box(out, m, tip, glm::vec3(0.034f, 0.032f, 0.034f), glm::vec4(0.32f, 0.32f, 0.34f, 1.0f));
        // Motors on the same diagonal turn the same way, and the other pair turns against them.
        const float spin = (i == 0 || i == 3 ? 95.0f : -95.0f) * time;
        const glm::vec4 blade(0.55f, 0.56f, 0.58f, 1.0f);
        box(out, m, glm::vec3(tip.x, 0.045f, tip.z), glm::vec3(0.15f, 0.004f, 0.018f), blade, spin);
        // A quarter turn from the first bar, so the two make a cross.
        box(out, m, glm::vec3(tip.x, 0.045f, tip.z), glm::vec3(0.15f, 0.004f, 0.018f), blade, spin + 1.5708f);
    }
    box(out, m, glm::vec3(0.0f, 0.0f, 0.1f), glm::vec3(0.016f), glm::vec4(0.2f, 1.0f, 0.3f, 3.0f));
    // Lit for the first half of each 0.6 s, which makes this lamp blink while the front one stays
    // on.
    if (std::fmod(time, 0.6f) < 0.3f) box(out, m, glm::vec3(0.0f, 0.0f, -0.095f), glm::vec3(0.016f), glm::vec4(1.0f, 0.1f, 0.05f, 3.0f));
    drawPayload(out, m);
}

// ---------------------------------------------------------------------------
// Kamikaze drone
// ---------------------------------------------------------------------------
void KamikazeDrone::action(World& world) { explodeAt(world, position, 1.5f, 0.4f); }

// Same blast as the fire key, so hitting something and setting it off by hand have equal effect.
void KamikazeDrone::crash(World& world, const glm::vec3& point) { explodeAt(world, point, 1.5f, 0.4f); }

void KamikazeDrone::drawPayload(std::vector<ModelInstance>& out, const glm::mat4& m) const {
    box(out, m, glm::vec3(0.0f, -0.05f, 0.0f), glm::vec3(0.09f, 0.05f, 0.15f), glm::vec4(0.36f, 0.38f, 0.22f, 1.0f));
    for (float z : {0.03f, -0.03f}) {
        // Slightly larger than the body, 0.094 against 0.09, so the bands stand out instead of
        // sharing its faces.
        box(out, m, glm::vec3(0.0f, -0.05f, z), glm::vec3(0.094f, 0.054f, 0.016f), glm::vec4(0.12f, 0.12f, 0.12f, 1.0f));
    }
    box(out, m, glm::vec3(0.03f, -0.022f, 0.0f), glm::vec3(0.006f, 0.008f, 0.1f), glm::vec4(0.9f, 0.1f, 0.08f, 1.0f));
}

// ---------------------------------------------------------------------------
// Grenade drone
// ---------------------------------------------------------------------------
void GrenadeDrone::onLaunch() {
    grenadesLeft = 3;
    dropCooldown = 0.0f;
    endTimer = 0.0f;
}

void GrenadeDrone::action(World& world) {
    // An early or empty press does nothing, and the flight goes on.
    if (grenadesLeft <= 0 || dropCooldown > 0.0f) return;
    --grenadesLeft;
    dropCooldown = 0.45f;
    // Free fall from rest: 20 m gives sqrt(40 / 9.81), about 2.0 s. The floor of 0.3 m keeps the
    // root from going negative.
    const float fall = std::sqrt(2.0f * std::max(heightAboveGround, 0.3f) / kGravity);
    // The grenade keeps the drone's sideways and downward motion, but a climb is not passed on, so
    // it is never tossed upward.
    world.dropGrenade(position - glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(velocity.x, std::min(velocity.y, 0.0f), velocity.z),
                      fall + 0.25f);
    if (grenadesLeft == 0) endTimer = fall + 2.2f;  // the view stays on the drone until the last has landed
}

void GrenadeDrone::crash(World& world, const glm::vec3& point) { explodeAt(world, point, 0.6f, 0.6f); }

void GrenadeDrone::tick(World& world, float dt) {
    const bool empty = grenadesLeft == 0;
    dropCooldown = std::max(dropCooldown - dt, 0.0f);
    if (!empty) return;
    endTimer -= dt;
    // Ends the flight without an explosion; the drone simply goes back to recharging.
    if (endTimer <= 0.0f) endFlight(world);
}

std::string GrenadeDrone::payloadText() const {
    return std::string("   ") + tr("GRANADAS") + " " + std::to_string(grenadesLeft);
}

void GrenadeDrone::drawPayload(std::vector<ModelInstance>& out, const glm::mat4& m) const {
    for (int i = 0; i < grenadesLeft; ++i) {
        // Slots at -0.05, 0 and 0.05; as the count drops, the one at +0.05 disappears first.
        const float x = float(i - 1) * 0.05f;
        box(out, m, glm::vec3(x, -0.06f, 0.0f), glm::vec3(0.04f, 0.055f, 0.04f), glm::vec4(0.22f, 0.28f, 0.16f, 1.0f));
        box(out, m, glm::vec3(x, -0.027f, 0.0f), glm::vec3(0.016f, 0.012f, 0.016f), glm::vec4(0.5f, 0.5f, 0.48f, 1.0f));
        box(out, m, glm::vec3(x, -0.025f, 0.0f), glm::vec3(0.003f, 0.025f, 0.003f), glm::vec4(0.08f, 0.08f, 0.08f, 1.0f));
    }
}
