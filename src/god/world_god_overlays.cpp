// God mode's machinery drawn as thin boxes each frame: spike beds and circular
// saws, ropes and nails, the tether being dragged, the chainsaw at the cursor
// and the hands' beams, orange turning red as the strain grows.
#include <algorithm>
#include <cmath>

#include "render/Mesh.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

const glm::vec4 kSteel(0.42f, 0.42f, 0.45f, 1.0f);
const glm::vec4 kDark(0.16f, 0.16f, 0.17f, 1.0f);
const glm::vec4 kTooth(0.75f, 0.75f, 0.78f, 1.0f);
const glm::vec4 kNailShaft(0.35f, 0.34f, 0.36f, 1.0f);
const glm::vec4 kNailHead(0.25f, 0.24f, 0.25f, 1.0f);
const glm::vec4 kRope(0.42f, 0.32f, 0.18f, 1.0f);
const glm::vec4 kKnot(0.36f, 0.27f, 0.15f, 1.0f);
const glm::vec4 kSawBody(0.85f, 0.38f, 0.06f, 1.0f);
constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The two ends are not interchangeable: the 10 cm upright knot is centred on P, so callers pass
// the wall or dragged end as `from` and the point on the body as P.
void addRope(std::vector<ModelInstance>& out, const glm::vec3& from, const glm::vec3& P) {
    addLineBox(out, from, P, 0.03f, kRope);
    addLineBox(out, P - glm::vec3(0.0f, 0.05f, 0.0f), P + glm::vec3(0.0f, 0.05f, 0.0f), 0.06f, kKnot);
}

void addTrap(std::vector<ModelInstance>& out, const GodTrap& trap) {
    const glm::vec3 pos = trap.position;
    if (trap.kind == 1) {
        addLineBox(out, pos, pos + glm::vec3(0.0f, 0.06f, 0.0f), 1.6f, kDark);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                // Centres the five by five grid on the trap: index 0 gives -0.64 m, index 2 gives
                // 0 and index 4 gives +0.64 m.
                const glm::vec3 s = pos + glm::vec3(float(i) * 0.32f - 0.64f, 0.0f, float(j) * 0.32f - 0.64f);
                addLineBox(out, s + glm::vec3(0.0f, 0.06f, 0.0f), s + glm::vec3(0.0f, 0.36f, 0.0f), 0.05f, kSteel);
                addLineBox(out, s + glm::vec3(0.0f, 0.36f, 0.0f), s + glm::vec3(0.0f, 0.52f, 0.0f), 0.022f, kSteel);
            }
        }
        return;
    }
    if (trap.kind != 2) return;
    // The hub sits 0.65 m up while the teeth reach 0.66 m from it, so the lowest tooth dips 1 cm
    // below the trap's position.
    const glm::vec3 K = pos + glm::vec3(0.0f, 0.65f, 0.0f);
    addLineBox(out, pos, pos + glm::vec3(0.0f, 0.12f, 0.0f), 0.35f, kDark);
    addLineBox(out, pos + glm::vec3(0.0f, 0.12f, 0.0f), K, 0.06f, kDark);
    const glm::vec3 n(std::sin(trap.yaw), 0.0f, std::cos(trap.yaw));
    // h is level and at right angles to the axle n, so h and kUp span the blade's plane. With yaw
    // 0 the axle lies along +z and h is -x.
    const glm::vec3 h = glm::normalize(glm::vec3(-std::cos(trap.yaw), 0.0f, std::sin(trap.yaw)));
    for (int i = 0; i < 24; ++i) {
        const float theta = float(i) * 6.2832f / 24.0f + trap.bladeAngle;
        const glm::vec3 ray = h * std::sin(theta) + kUp * std::cos(theta);
        addLineBox(out, K, K + ray * 0.55f, 0.07f, kSteel);
        // Starts inside the spoke, which ends at 0.55 m, so no gap shows between steel and tooth.
        addLineBox(out, K + ray * 0.5f, K + ray * 0.66f, 0.045f, kTooth);
    }
    addLineBox(out, K - n * 0.05f, K + n * 0.05f, 0.14f, kDark);
}

// A glowing orange that turns red as the strain grows.
glm::vec4 handBeamColour(float strain) {
    const float g = std::clamp(strain, 0.0f, 1.0f);
    // Only green and blue fall with strain: 0 gives 1.6 and 0.5, 0.5 gives 0.9 and 0.3, and 1
    // gives 0.2 and 0.1. Red stays at 2.2.
    return {2.2f, 1.6f * (1.0f - g) + 0.2f * g, 0.5f * (1.0f - g) + 0.1f * g, 3.0f};
}

}  // namespace

void World::drawGodTools(std::vector<ModelInstance>& out) {
    if (!god.godMode) return;
    for (const GodTrap& trap : god.traps) addTrap(out, trap);

    for (const RopeTie& tie : god.ropeTies) {
        const VoxelObject* object = tie.object.get();
        // A tie whose object is gone is only skipped here; drawing never edits the list.
        if (object == nullptr || object->destroyed) continue;
        if (tie.kind == 1) {
            const glm::vec3 d = tie.direction;
            addLineBox(out, tie.anchor - d * 0.45f, tie.anchor + d * 0.06f, 0.035f, kNailShaft);
            addLineBox(out, tie.anchor - d * 0.43f, tie.anchor - d * 0.47f, 0.08f, kNailHead);
        } else {
            // grabPoint is in the body's own space, so it goes through the current transform, with
            // w = 1 to include the translation. The knot thus follows the body as it moves and
            // turns.
            addRope(out, tie.anchor, glm::vec3(physics.bodyTransform(object->body) * glm::vec4(tie.grabPoint, 1.0f)));
        }
    }

    if (god.tether.active) {
        const VoxelObject* object = god.tether.object.get();
        if (object != nullptr && !object->destroyed)
            addRope(out, god.tether.target,
                    glm::vec3(physics.bodyTransform(object->body) * glm::vec4(god.tether.grabPoint, 1.0f)));
    }

    // updateGodMode clears this flag each frame and sets it again only with the chainsaw selected,
    // so an orbit or cinema frame, which returns before that, shows no saw.
    if (god.chainsawOut) {
        const glm::vec3 f = godCameraForward();
        const glm::vec3 r = glm::normalize(glm::vec3(-f.z, 0.0f, f.x) + glm::vec3(1e-6f, 0.0f, 0.0f));
        const glm::vec3 u = glm::cross(r, f);
        const glm::vec3 d = god.chainsawDir;
        const glm::vec3 B = glm::normalize(0.7f * r - 0.45f * u - 0.55f * d);
        // S is the sideways direction of the bar, used for the shake and the chain marks. If B and
        // d are almost parallel their cross product has no usable direction, so the camera's right
        // stands in.
        glm::vec3 S = glm::cross(B, d);
        S = glm::length(S) > 1e-5f ? glm::normalize(S) : r;
        const float shake =
            god.chainsawInUse ? std::sin(god.chainsawPhase * 3.0f) * (god.chainsawCutting ? 0.02f : 0.006f) : 0.0f;
        const glm::vec3 O = god.chainsawTip - d * 0.03f + S * shake;
        addLineBox(out, O - B * 0.05f, O + B * 0.62f, 0.03f, kSteel);
        for (int i = 0; i < 7; ++i) {
            // Spreads seven marks evenly over the 0.62 m bar and wraps them at its end. A phase of
            // 2 moves mark 0 to 0.31 m, and a phase of 4 brings it back to the start.
            const float x = std::fmod(float(i) / 7.0f + god.chainsawPhase * 0.25f, 1.0f) * 0.62f;
            addLineBox(out, O + B * x - S * 0.05f, O + B * x + S * 0.05f, 0.014f, kDark);
        }
        addLineBox(out, O + B * 0.62f, O + B * 0.95f, 0.1f, kSawBody);
        addLineBox(out, O + B * 0.95f, O + B * 1.12f, 0.035f, kDark);
    }

    for (const GodHand& hand : god.hands) {
        // The validity test must come before the transform is read, since a hand can still be
        // active when its body no longer exists.
        if (!hand.active || !physics.isValid(hand.body)) continue;
        const glm::vec3 A = glm::vec3(physics.bodyTransform(hand.body) * glm::vec4(hand.grabPoint, 1.0f));
        const float g = std::clamp(hand.strain, 0.0f, 1.0f);
        const glm::vec4 colour = handBeamColour(hand.strain);
        addLineBox(out, A, hand.target, 0.012f + 0.01f * g, colour);
        addLineBox(out, hand.target - glm::vec3(0.05f), hand.target + glm::vec3(0.05f), 0.05f, colour);
    }
}
