// The mortar: a top-down aiming camera over a point 45 m ahead, moved with the
// keys and the mouse, then five shells that fly 2.6 s on visible arcs and land
// through the World's delayed explosions.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "modes/Gadgets.h"
#include "render/Mesh.h"
#include "voxel/Random.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Turns a gadget key press into a barrage, through Idle, Aiming and Firing. Aiming moves a ground
// point under an overhead camera; firing fixes the impact points and hands the explosions to the
// World in one go. From then on Firing only holds the view and lets draw show the shells, timed by
// the same constants as the queued blasts. Input is consumed while the mortar view is up, so the
// keys steer the aim and not the player.
constexpr float kAimAhead = 45.0f;      // m ahead of the player when aiming starts
constexpr float kFlightTime = 2.6f;     // s from the tube to the ground
constexpr float kSpacing = 0.45f;       // s between two shells
constexpr float kSpread = 6.0f;         // m, the disc the four after the first land in
constexpr float kShellRadius = 1.25f;   // m, each shell's blast
constexpr float kViewTime = 5.9999995f;  // s the view stays above after firing
constexpr float kTwoPi = 6.2831f;

float groundDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void Mortar::finish(World& world, bool startCooldown) {
    world.setCameraOverride(false, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 40.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    state = Idle;
    if (startCooldown) cooldownLeft = kRecharge;
}

void Mortar::update(World& world, float dt, PlayerInput& input) {
    cooldownLeft = std::max(cooldownLeft - dt, 0.0f);
    if (state == Idle) {
        if (!input.gadgetPressed || cooldownLeft > 0.0f || !world.canUseGadgets()) return;
        const glm::vec3 v = world.viewDirection();
        // The small z term keeps the length above zero when the player looks straight up or down.
        aimForward = glm::normalize(glm::vec3(v.x, 0.0f, v.z + 0.0001f));
        // Kept for the whole use: the range limit, the HUD distance and the drawn arcs all start
        // from this spot.
        origin = world.playerPosition();
        aimPoint = origin + kAimAhead * aimForward;
        state = Aiming;
        if (world.audio) world.audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.0f, 1.0f);
        input.consume();
        return;
    }
    if (world.playerDeadOrGodMode()) {
        // Dying while aiming costs nothing, but after firing the recharge is still charged.
        finish(world, state == Firing);
        return;
    }
    const glm::vec3 right(-aimForward.z, 0.0f, aimForward.x);
    if (state == Aiming) {
        if (input.gadgetPressed || input.aimPressed) {
            // Cancelling before a shot is free, so no cooldown starts.
            finish(world, false);
            input.consume();
            return;
        }
        const float speed = input.sprintHeld ? 70.0f : 38.0f;
        aimPoint += (aimForward * input.moveZ + right * input.moveX) * speed * dt;
        // Mouse movement is already per frame, so unlike the keys it is not scaled by dt.
        aimPoint += (right * input.lookDx - aimForward * input.lookDy) * 0.07f;
        const glm::vec2 fromOrigin(aimPoint.x - origin.x, aimPoint.z - origin.z);
        const float reach = glm::length(fromOrigin);
        // Past the range the point is pulled back along the same bearing, so it slides around the
        // circle instead of sticking.
        if (reach > kRange) {
            aimPoint.x = origin.x + fromOrigin.x * (kRange / reach);
            aimPoint.z = origin.z + fromOrigin.y * (kRange / reach);
        }
        const float edge = world.scenario.halfMapSize - 2.0f;
        aimPoint.x = std::clamp(aimPoint.x, -edge, edge);
        aimPoint.z = std::clamp(aimPoint.z, -edge, edge);
        // Looked up last, once the range and map limits have settled x and z.
        aimPoint.y = world.terrain.heightAt(aimPoint.x, aimPoint.z);
        if (input.firePressed) {
            impactPoints.clear();
            uint64_t& random = rng();
            for (int i = 0; i < kShells; ++i) {
                const float angle = rngFloat(random) * kTwoPi;
                // The first shell lands exactly on the aim point. The root spreads the others
                // evenly over the disc: a draw of 0.25 gives 3 m, the circle holding a quarter of
                // the area.
                const float r = i == 0 ? 0.0f : kSpread * std::sqrt(rngFloat(random));
                glm::vec3 p(aimPoint.x + r * std::cos(angle), 0.0f, aimPoint.z + r * std::sin(angle));
                // Uses the ground height under this shell, as the slope may differ from that at
                // the aim point.
                p.y = world.terrain.heightAt(p.x, p.z) + 0.15f;
                impactPoints.push_back(p);
                // The whole salvo is queued at once: i = 0 goes off after 2.6 s and i = 4 after
                // 4.4 s. Leaving the view early does not call any of them back.
                world.queueExplosion(p, kFlightTime + kSpacing * float(i), kShellRadius);
            }
            if (world.audio) world.audio->play(Sfx::drone_bomb, std::nullopt, 0.8f, 0.08f, 1.0f);
            state = Firing;
            stateTime = 0.0f;
        }
    } else {
        stateTime += dt;
        if (stateTime > kViewTime) {
            finish(world, true);
            input.consume();
            return;
        }
    }
    // The top of the screen points away from the player.
    const glm::vec3 eye(aimPoint.x, std::min(aimPoint.y + 62.0f, 110.0f), aimPoint.z);
    // The camera looks straight down, so the usual vertical up vector would be parallel to the
    // view; aimForward takes its place.
    world.setCameraOverride(true, eye, aimPoint, 52.0f, aimForward);
    input.consume();
}

void Mortar::hud(GadgetHud& record) const {
    record.title = "MORTERO";
    record.recharge = 1.0f - cooldownLeft / kRecharge;
    record.flying = state == Aiming;
    record.ending = state == Firing;
    // The text lines are filled in only while aiming; the flags and the recharge are always set.
    if (state != Aiming) return;
    char line[256];
    std::snprintf(line, sizeof line, "%s   %.0f m   x%d", tr("MORTERO"), double(groundDistance(origin, aimPoint)), kShells);
    record.status = line;
    const std::string fire = bindingName(liveBindings(), Action::Fire);
    const std::string gadget = bindingName(liveBindings(), Action::Gadget);
    std::snprintf(line, sizeof line, "WASD: %s   %s: %s   %s: %s", tr("mover la mira"), fire.c_str(), tr("disparar"),
                  gadget.c_str(), tr("cancelar"));
    record.keyHints = line;
}

void Mortar::draw(std::vector<ModelInstance>& out, float) const {
    if (state != Firing) return;
    const glm::vec3 right(-aimForward.z, 0.0f, aimForward.x);
    const glm::vec3 start = origin - 20.0f * aimForward + glm::vec3(0.0f, 2.0f, 0.0f);
    for (size_t i = 0; i < impactPoints.size(); ++i) {
        // The share of the flight done, delayed by the shell's place in the salvo: i = 2 at 2.2 s
        // gives 0.5. It reaches 1 when that shell's explosion is due.
        const float a = (stateTime - kSpacing * float(i)) / kFlightTime;
        // Skips shells that have not left yet and those already down.
        if (!(a > 0.0f && a < 1.0f)) continue;
        const glm::vec3 P = impactPoints[i];
        // The control point of a quadratic curve. The path does not reach it: halfway along, it
        // adds half of the offset, 14 m sideways and 21 m up.
        const glm::vec3 K = P + 28.0f * right + glm::vec3(0.0f, 42.0f, 0.0f);
        const auto bezier = [&](float u) { return (1.0f - u) * (1.0f - u) * start + 2.0f * u * (1.0f - u) * K + u * u * P; };
        const glm::vec3 at = bezier(a);
        // The heading comes from a point slightly further along the curve; should the two
        // coincide, +z is used instead of normalizing a zero vector.
        const glm::vec3 step = bezier(std::min(a + 0.01f, 1.0f)) - at;
        const glm::vec3 dir = glm::length(step) > 1e-6f ? glm::normalize(step) : glm::vec3(0.0f, 0.0f, 1.0f);
        glm::quat turn;
        // Facing almost exactly -z, the quaternion below shrinks to nearly zero and cannot be
        // normalized, so a half turn about y is used.
        if (dir.z < -0.99999f) turn = glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));
        else turn = glm::normalize(glm::quat(1.0f + dir.z, -dir.y, dir.x, 0.0f));  // the shortest arc from +z
        const glm::mat4 frame = glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(turn);
        const auto part = [&](const glm::vec3& offset, const glm::vec3& size, const glm::vec4& colour) {
            out.push_back(ModelInstance{glm::scale(glm::translate(frame, offset), size), colour});
        };
        part(glm::vec3(0.0f), glm::vec3(0.25f, 0.25f, 0.8f), glm::vec4(0.25f, 0.27f, 0.2f, 1.0f));
        // The shell flies along its own +z, so negative offsets trail behind it. This streak spans
        // -0.4 to -4.0, starting where the 0.8 m body ends.
        part(glm::vec3(0.0f, 0.0f, -2.2f), glm::vec3(0.18f, 0.18f, 3.6f), glm::vec4(1.0f, 0.55f, 0.15f, 3.0f));
        // Spans -3.8 to -8.2, overlapping the brighter streak by 0.2 m so that no gap shows.
        part(glm::vec3(0.0f, 0.0f, -6.0f), glm::vec3(0.1f, 0.1f, 4.4f), glm::vec4(0.55f, 0.22f, 0.08f, 3.0f));
    }
}
