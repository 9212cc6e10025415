/*
 * Works out how the robot looks, moves and folds, from nothing but the arguments and constant
 * tables. A part's body starts as a list of coloured boxes, which the voxeliser samples at each
 * voxel centre and paints with the chosen skin. The limb solvers turn a root and a target into
 * joint positions by the law of cosines, and a bone direction into a rotation. The fold then
 * blends a finished pose, in place, towards the car layout, so it has to run after the pose is
 * built. Smaller rules cover grab state, help text, walking speed, bumping and turning.
 */
#include "robot/RobotRules.h"

#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace robot {

namespace {

constexpr float kPi = 3.14159265358979f;

// In each row the four colours in the inner braces are the ones a box's colour index 0 to 3 picks.
// The joint colour is kept outside the rows because all skins share it.
const std::array<RobotSkin, kRobotSkinCount> kSkins{{
    {{glm::vec3(0.68f, 0.70f, 0.74f), glm::vec3(0.40f, 0.42f, 0.47f), glm::vec3(0.72f, 0.07f, 0.06f),
      glm::vec3(0.22f, 0.34f, 0.44f)},
     glm::vec3(1.0f, 0.13f, 0.05f), 6},
    {{glm::vec3(0.70f, 0.10f, 0.08f), glm::vec3(0.12f, 0.22f, 0.55f), glm::vec3(0.75f, 0.76f, 0.80f),
      glm::vec3(0.25f, 0.45f, 0.62f)},
     glm::vec3(0.25f, 0.60f, 1.0f), 0},
    {{glm::vec3(0.14f, 0.14f, 0.16f), glm::vec3(0.26f, 0.26f, 0.29f), glm::vec3(0.85f, 0.62f, 0.12f),
      glm::vec3(0.12f, 0.10f, 0.08f)},
     glm::vec3(1.0f, 0.55f, 0.08f), 3},
}};

const glm::vec3 kJoint(0.13f, 0.13f, 0.15f);

// One past the skin's four colours, so `voxelizePart` must test for it before clamping the index;
// clamped, it would turn into colour 3.
constexpr int J = 4;  // the joint colour in the box lists
// Not looked up as a colour: the wheel branch of `voxelizePart` picks its own and skips the
// lookup.
constexpr int W = -1;  // a wheel's own colours

// The first corner must be the lower one on every axis, since a voxel counts as inside only
// between `lo` and `hi`; swapped corners would give an empty box.
PartBox box(float x0, float y0, float z0, float x1, float y1, float z1, int colour, BoxKind kind) {
    return {glm::vec3(x0, y0, z0), glm::vec3(x1, y1, z1), colour, kind};
}

// The left arm's and left leg's boxes; the right ones are mirrored in x.
std::vector<PartBox> leftPartBoxes(int part) {
    // Limb boxes mostly run down from y = 0, matching `limbRotation`, whose +y axis points back
    // against the bone. List order matters too: where boxes overlap, the later one gives the
    // colour.
    const BoxKind P = BoxKind::Panel, L = BoxKind::Plain;
    switch (part) {
        case RobotLeftUpperArm:
            return {box(-0.075f, -0.44f, -0.075f, 0.075f, -0.08f, 0.075f, 0, P),
                    box(-0.14f, -0.16f, -0.14f, 0.14f, 0.10f, 0.14f, 1, P),
                    box(-0.02f, 0.06f, -0.145f, 0.15f, 0.11f, 0.145f, 2, L),
                    box(-0.065f, -0.50f, -0.065f, 0.065f, -0.40f, 0.065f, J, L)};
        case RobotLeftForearm:
            return {box(-0.08f, -0.40f, -0.085f, 0.08f, -0.03f, 0.085f, 1, P),
                    box(0.06f, -0.36f, -0.06f, 0.11f, -0.08f, 0.06f, 2, L),
                    box(-0.09f, -0.34f, -0.095f, 0.09f, -0.24f, 0.095f, 0, P),
                    box(-0.05f, -0.46f, -0.05f, 0.05f, -0.38f, 0.05f, J, L)};
        case RobotLeftHand:
            return {box(-0.075f, -0.12f, -0.04f, 0.075f, 0.0f, 0.04f, J, L),
                    box(-0.07f, -0.10f, 0.02f, 0.07f, -0.01f, 0.05f, 1, L),
                    box(-0.07f, -0.22f, -0.025f, -0.035f, -0.11f, 0.025f, 0, L),
                    box(-0.018f, -0.23f, -0.025f, 0.018f, -0.11f, 0.025f, 0, L),
                    box(0.035f, -0.22f, -0.025f, 0.07f, -0.11f, 0.025f, 0, L),
                    box(0.06f, -0.12f, -0.07f, 0.095f, -0.03f, -0.02f, 0, L)};
        case RobotLeftThigh:
            return {box(-0.11f, -0.50f, -0.11f, 0.11f, -0.02f, 0.11f, 1, P),
                    box(-0.09f, -0.45f, 0.09f, 0.09f, -0.08f, 0.15f, 0, P),
                    box(0.10f, -0.40f, -0.06f, 0.13f, -0.12f, 0.06f, 2, L),
                    box(-0.08f, -0.57f, -0.07f, 0.08f, -0.46f, 0.09f, J, L)};
        // The wheel box is 0.28 m in both y and z, giving a disc of radius 0.14 m with its axle
        // along x.
        case RobotLeftShin:
            return {box(-0.10f, -0.48f, -0.10f, 0.10f, -0.02f, 0.11f, 0, P),
                    box(-0.08f, -0.14f, 0.09f, 0.08f, 0.05f, 0.17f, 2, P),
                    box(0.09f, -0.42f, -0.14f, 0.17f, -0.14f, 0.14f, W, BoxKind::Wheel),
                    box(-0.06f, -0.54f, -0.06f, 0.06f, -0.46f, 0.06f, J, L)};
        case RobotLeftFoot:
            return {box(-0.10f, -0.10f, -0.12f, 0.10f, 0.0f, 0.22f, 1, P),
                    box(-0.09f, -0.10f, 0.17f, 0.09f, -0.03f, 0.27f, 0, P),
                    box(-0.06f, -0.10f, -0.17f, 0.06f, -0.05f, -0.11f, J, L)};
        default: return {};
    }
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

// Eases in and out with zero slope at both ends; input outside 0..1 is clamped first. For example
// 0.25 gives 0.0625 * 2.5 = 0.156.
float smoothstep01(float x) {
    x = clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

// Brings an angle into -pi..pi. `fmod` keeps the sign of its input, so a negative remainder needs
// one more full turn: -4 becomes -0.858, then 5.425, and returns 2.283.
float wrapAngle(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

// Keeps every table lookup by skin in bounds: a negative number gives the first skin, one too
// large the last.
int clampSkin(int skin) { return std::clamp(skin, 0, kRobotSkinCount - 1); }

const char* robotName(int skin) {
    static const char* const kNames[kRobotSkinCount] = {"ULTRON", "PRIME", "SOMBRA"};
    return kNames[clampSkin(skin)];
}

const RobotSkin& robotSkin(int skin) { return kSkins[size_t(clampSkin(skin))]; }
const glm::vec3& robotJointColour() { return kJoint; }

// 0 for free hands, 1 for one hand, 2 for both, 3 for an object, which wins whatever the hands
// say. A 2 does not tell one person from two; `holdsTwo` does.
int grabState(const RobotState& state) {
    if (state.heldObject) return 3;
    const int count = (state.hands[0].active ? 1 : 0) + (state.hands[1].active ? 1 : 0);
    return count;
}

// Compares the people by pointer, so two hands on the same person give false.
bool holdsTwo(const RobotState& state) {
    return state.hands[0].active && state.hands[1].active && state.hands[1].person.get() != state.hands[0].person.get();
}

// The first match wins, so the tests go from special to general: two different people, then the
// halves, then one person in both hands. Moving the plain `both` test up would hide the two before
// it.
std::string helpText(const RobotState& state) {
    if (state.carForm)
        return "[V] transformarse en robot   [W/S] acelerar   [A/D] doblar   [ESPACIO] freno de mano";
    if (state.heldObject) return "[CLICK IZQ] tirar   [Q] soltar";
    const bool both = state.hands[0].active && state.hands[1].active;
    if (both && holdsTwo(state))
        return "[CLICK IZQ] chocarles las cabezas / tirarlos   [CLICK DER] soltar al de la izquierda   [Q] soltar";
    if (both && state.holdingHalves) return "[CLICK IZQ] tirar las mitades   [Q] soltar";
    if (both) return "[CLICK IZQ] mantener: estirar hasta partirlo   [CLICK DER] soltar   [Q] soltar";
    if (state.hands[0].active || state.hands[1].active)
        return "[CLICK IZQ] mantener: revolear / soltar: tirar   [CLICK DER] agarrar del pie   [E] agarrar un brazo   "
               "[C] contra el piso   [R] aplastar la cabeza   [Q] soltar";
    return "[CLICK IZQ] piña   [CLICK DER] agarrar del cuello   [E] arrancar tierra   [C] golpe al piso   [R] rugir   "
           "[RUEDA] laser   [V] transformarse";
}

// Sprinting needs free hands. The load factors exclude each other, but the landing dip multiplies
// on top: two full hands just after a hard landing leave 0.45 * 0.3 = 0.135 of the walking speed.
float moveSpeed(int grab, bool sprint, RobotAction action, float landingDip) {
    float speed = (sprint && grab == 0) ? kSprintSpeed : kWalkSpeed;
    const bool heavyMove =
        action == RobotAction::GroundPound || action == RobotAction::RipEarth || action == RobotAction::CrushHead;
    if (grab >= 2 || heavyMove) {
        speed *= 0.45f;
    } else if (grab == 1) {
        speed *= 0.8f;
    }
    if (landingDip > 0.1f) speed *= 0.3f;
    return speed;
}

// Reach is 1 m measured flat, with the body between 0.5 m below the feet and 2.2 m above. Only the
// sign of the dot product counts, so `direction` need not be unit length, and a body exactly
// sideways still passes.
bool bumpReaches(const glm::vec3& feet, const glm::vec3& direction, const glm::vec3& body) {
    const glm::vec3 to(body.x - feet.x, 0.0f, body.z - feet.z);
    if (glm::length(to) > 1.0f) return false;
    if (body.y < feet.y - 0.5f || body.y > feet.y + 2.2f) return false;
    return glm::dot(direction, to) >= 0.0f;
}

// Closes a fraction of the shortest arc per call. Capping the fraction at 1 stops a long frame
// from overshooting: busy at dt = 0.1 would give 1.2, and instead lands exactly on the view.
// Standing idle, the body ignores a gap of up to 0.7 rad, so small looks around do not turn it.
float turnHeading(float heading, float viewYaw, float speed, bool busy, float dt) {
    const float d = wrapAngle(viewYaw - heading);
    if (busy) {
        heading += std::min(12.0f * dt, 1.0f) * d;
    } else if (speed > 0.6f) {
        heading += std::min(7.0f * dt, 1.0f) * d;
    } else if (std::fabs(d) > 0.7f) {
        heading += std::min(5.0f * dt, 1.0f) * d;
    }
    return wrapAngle(heading);
}

// Builds a right-handed frame with +y against the bone and +z as near to `reference` as a right
// angle allows. A bone straight down with reference +z gives no rotation at all.
glm::quat limbRotation(const glm::vec3& bone, const glm::vec3& reference) {
    const float len = glm::length(bone);
    const glm::vec3 y = len > 1e-6f ? -bone / len : glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3 z = reference - glm::dot(reference, y) * y;
    // A reference along the bone leaves nothing to normalise, so z comes from the world x axis
    // instead, or is world z when the bone lies along x as well.
    if (glm::length(z) < 0.0001f) {
        z = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), y);
        if (glm::length(z) < 0.0001f) z = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    z = glm::normalize(z);
    const glm::vec3 x = glm::cross(y, z);
    return glm::quat_cast(glm::mat3(x, y, z));
}

// The thigh, the shin and the line from hip to foot form a triangle; the law of cosines gives the
// angle at the hip, and the knee is pushed out towards `forward`.
LegSolve solveLeg(const glm::vec3& hip, const glm::vec3& target, const glm::vec3& forward) {
    const glm::vec3 d = target - hip;
    const float raw = glm::length(d);
    const glm::vec3 dir = raw > 1e-6f ? d / raw : glm::vec3(0.0f, -1.0f, 0.0f);
    // The upper limit makes the foot stop short of a target beyond reach; the lower one keeps the
    // division by `l` below away from zero. Callers should use `out.foot`, not the target, as the
    // real foot position.
    const float l = std::clamp(raw, 0.05f, kLegReach);
    LegSolve out;
    out.foot = hip + dir * l;
    const float cosA = std::clamp((l * l + kThighLength * kThighLength - kShinLength * kShinLength) /
                                      (2.0f * kThighLength * l),
                                  -1.0f, 1.0f);
    glm::vec3 n = forward - glm::dot(forward, dir) * dir;
    n = glm::length(n) < 0.0001f ? forward : glm::normalize(n);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    out.knee = hip + dir * (kThighLength * cosA) + n * (kThighLength * sinA);
    return out;
}

// The same triangle as in `solveLeg`, with the elbow pushed towards `hint`, but these bones can
// lengthen.
ArmSolve solveArm(const glm::vec3& shoulder, const glm::vec3& target, const glm::vec3& hint) {
    const glm::vec3 d = target - shoulder;
    const float l = glm::length(d);
    const glm::vec3 dir = l > 1e-6f ? d / l : glm::vec3(0.0f, -1.0f, 0.0f);
    ArmSolve out;
    // Past normal reach both bones grow by the same factor: a target at 1.1 times `kArmReach`
    // gives 1.1, unless the maximum is lower. Nearer targets leave it at 1.
    out.stretch = std::clamp(l / kArmReach, 1.0f, kArmStretchMax);
    const float a = kUpperArmLength * out.stretch;
    const float b = kForearmLength * out.stretch;
    // Staying 1 mm under full length keeps the triangle from going flat, so the elbow always has a
    // side to bend to.
    const float lc = std::clamp(l, 0.05f, a + b - 0.001f);
    const float cosA = std::clamp((a * a + lc * lc - b * b) / (2.0f * a * lc), -1.0f, 1.0f);
    glm::vec3 n = hint - glm::dot(hint, dir) * dir;
    n = glm::length(n) < 0.0001f ? glm::vec3(0.0f, -1.0f, 0.0f) : glm::normalize(n);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    out.elbow = shoulder + dir * (a * cosA) + n * (a * sinA);
    out.end = shoulder + dir * lc;
    const glm::vec3 fore = out.end - out.elbow;
    const float fl = glm::length(fore);
    // The wrist sits back along the forearm from the end point by 0.09 m, the same distance as the
    // drop in `kPalmOffset`, scaled with the stretch.
    out.wrist = out.end - 0.09f * out.stretch * (fl > 1e-6f ? fore / fl : dir);
    return out;
}

// One row per part, in part order: place relative to the car's centre, tip about x, and delay.
// `applyFold` gives each part a window of 0.7, so a delay may not exceed 0.3 or the part would not
// arrive; the largest here, 0.28, ends at 0.98.
const std::array<FoldSlot, kRobotPartCount>& foldTable() {
    constexpr float h = kPi / 2.0f;
    static const std::array<FoldSlot, kRobotPartCount> kTable{{
        {glm::vec3(0.0f, 0.05f, -0.25f), -h, 0.15f},   {glm::vec3(0.0f, 0.10f, 0.05f), -h, 0.12f},
        {glm::vec3(0.0f, 0.18f, 0.35f), -1.4451f, 0.08f}, {glm::vec3(0.0f, 0.05f, 0.45f), -h, 0.0f},
        {glm::vec3(0.62f, 0.12f, 0.15f), -h, 0.05f},   {glm::vec3(0.62f, 0.12f, 0.62f), -h, 0.10f},
        {glm::vec3(0.62f, 0.12f, 1.08f), -h, 0.14f},   {glm::vec3(-0.62f, 0.12f, 0.15f), -h, 0.05f},
        {glm::vec3(-0.62f, 0.12f, 0.62f), -h, 0.10f},  {glm::vec3(-0.62f, 0.12f, 1.08f), -h, 0.14f},
        {glm::vec3(0.5f, 0.0f, -0.30f), h, 0.20f},     {glm::vec3(0.5f, -0.05f, -0.82f), h, 0.24f},
        {glm::vec3(0.45f, -0.05f, -1.35f), h, 0.28f},  {glm::vec3(-0.5f, 0.0f, -0.30f), h, 0.20f},
        {glm::vec3(-0.5f, -0.05f, -0.82f), h, 0.24f},  {glm::vec3(-0.45f, -0.05f, -1.35f), h, 0.28f},
    }};
    return kTable;
}

// Blends from the pose passed in, so the arrays must hold a fresh standing pose on every call;
// feeding back a folded one would compound the blend. At progress 0 nothing changes, at 1 every
// part is in its slot.
void applyFold(std::array<glm::vec3, kRobotPartCount>& positions, std::array<glm::quat, kRobotPartCount>& rotations,
               const glm::vec3& feet, float heading, float progress) {
    const float s = smoothstep01(progress);
    if (s <= 0.0f) return;
    // The gathering point hops: 0.55 m above the feet at both ends, 0.80 m halfway.
    const glm::vec3 centre = feet + glm::vec3(0.0f, 0.55f + 0.25f * std::sin(kPi * s), 0.0f);
    const glm::quat turn = glm::angleAxis(heading, glm::vec3(0.0f, 1.0f, 0.0f));
    const auto& table = foldTable();
    for (int i = 0; i < kRobotPartCount; ++i) {
        const FoldSlot& slot = table[size_t(i)];
        // With a delay of 0.28 and s = 0.63, the part is halfway through its own window: 0.35 /
        // 0.7 = 0.5.
        const float u = smoothstep01((s - slot.delay) / 0.7f);
        if (u <= 0.0f) continue;
        positions[size_t(i)] = glm::mix(positions[size_t(i)], centre + turn * slot.slot, u);
        const glm::quat target = turn * glm::angleAxis(slot.tip, glm::vec3(1.0f, 0.0f, 0.0f));
        glm::quat from = rotations[size_t(i)];
        // A quaternion and its negative are the same rotation; taking the one on the target's side
        // makes the blend go the short way round.
        if (glm::dot(from, target) < 0.0f) from = -from;
        const glm::quat blended = glm::dot(from, target) > 0.9999999f ? glm::normalize(glm::mix(from, target, u))
                                                                      : glm::slerp(from, target, u);
        // The tumble axis varies with the part number, and odd and even parts spin opposite ways.
        // The sine is zero at both ends of the window, so the spin, up to 1.6 rad midway, does not
        // disturb the start or final rotation.
        const glm::vec3 axis =
            glm::normalize(glm::vec3(i % 3 == 0 ? 1.0f : 0.0f, 1.0f, i % 3 == 1 ? 1.0f : 0.0f));
        const float tumble = (i % 2 == 0 ? -1.6f : 1.6f) * std::sin(kPi * u);
        rotations[size_t(i)] = blended * glm::angleAxis(tumble, axis);
    }
}

// Uses the same easing as `applyFold`, so the glow falls from 1 to 0 in step with the fold.
float glowFade(float progress) { return 1.0f - smoothstep01(progress); }

std::vector<PartBox> partBoxes(int part) {
    const BoxKind P = BoxKind::Panel, L = BoxKind::Plain;
    switch (part) {
        case RobotPelvis:
            return {box(-0.19f, -0.12f, -0.13f, 0.19f, 0.08f, 0.13f, J, L),
                    box(-0.18f, -0.10f, -0.12f, 0.18f, 0.06f, 0.12f, 1, P),
                    box(-0.12f, -0.15f, 0.10f, 0.12f, 0.05f, 0.17f, 0, P),
                    box(-0.04f, -0.13f, 0.16f, 0.04f, 0.03f, 0.18f, 2, L),
                    box(0.11f, -0.11f, -0.08f, 0.24f, 0.01f, 0.08f, J, L),
                    box(-0.24f, -0.11f, -0.08f, -0.11f, 0.01f, 0.08f, J, L)};
        case RobotWaist:
            return {box(-0.09f, -0.02f, -0.08f, 0.09f, 0.30f, 0.07f, J, L),
                    box(-0.13f, 0.04f, 0.0f, 0.13f, 0.12f, 0.12f, 1, P),
                    box(-0.13f, 0.14f, 0.0f, 0.13f, 0.22f, 0.12f, 1, P),
                    box(-0.14f, 0.05f, -0.12f, 0.14f, 0.24f, -0.04f, 1, P)};
        case RobotChest:
            // Order is paint order here: the colour 3 pane has to follow the colour 2 box around
            // it, or it would be painted over where they overlap.
            return {box(-0.20f, 0.0f, -0.13f, 0.20f, 0.14f, 0.13f, 1, P),
                    box(-0.30f, 0.08f, -0.16f, 0.30f, 0.52f, 0.16f, 0, P),
                    box(-0.25f, 0.21f, 0.13f, 0.25f, 0.47f, 0.20f, 2, L),
                    box(-0.22f, 0.24f, 0.15f, 0.22f, 0.44f, 0.21f, 3, L),
                    box(-0.01f, 0.24f, 0.15f, 0.01f, 0.44f, 0.215f, J, L),
                    box(-0.14f, 0.09f, 0.14f, 0.14f, 0.19f, 0.19f, J, L),
                    box(-0.34f, 0.44f, -0.13f, 0.34f, 0.56f, 0.11f, 1, P),
                    box(-0.06f, 0.50f, -0.05f, 0.06f, 0.62f, 0.05f, J, L),
                    box(0.10f, 0.14f, -0.24f, 0.42f, 0.62f, -0.16f, 2, P),
                    box(-0.42f, 0.14f, -0.24f, -0.10f, 0.62f, -0.16f, 2, P),
                    box(0.14f, 0.40f, -0.25f, 0.38f, 0.56f, -0.235f, 3, L),
                    box(-0.38f, 0.40f, -0.25f, -0.14f, 0.56f, -0.235f, 3, L)};
        case RobotHead:
            return {box(-0.05f, -0.04f, -0.05f, 0.05f, 0.04f, 0.05f, J, L),
                    box(-0.12f, 0.02f, -0.13f, 0.12f, 0.29f, 0.11f, 0, P),
                    box(-0.10f, 0.06f, 0.09f, 0.10f, 0.24f, 0.15f, 0, P),
                    box(-0.06f, -0.01f, 0.06f, 0.06f, 0.08f, 0.14f, 0, L),
                    box(-0.09f, 0.14f, 0.13f, 0.09f, 0.21f, 0.155f, J, L),
                    box(-0.03f, 0.26f, -0.08f, 0.03f, 0.37f, 0.13f, 2, L),
                    box(0.11f, 0.08f, -0.03f, 0.155f, 0.34f, 0.04f, 1, P),
                    box(-0.155f, 0.08f, -0.03f, -0.11f, 0.34f, 0.04f, 1, P)};
        case RobotRightUpperArm:
        case RobotRightForearm:
        case RobotRightHand:
        case RobotRightThigh:
        case RobotRightShin:
        case RobotRightFoot: {
            // Relies on each right part being numbered exactly three after its left twin.
            std::vector<PartBox> boxes = leftPartBoxes(part - 3);
            for (PartBox& b : boxes) {
                // Negating x swaps which side is lower, so the ends trade places: the hand's
                // 0.06..0.095 box becomes -0.095..-0.06.
                const float lo = -b.hi.x, hi = -b.lo.x;
                b.lo.x = lo;
                b.hi.x = hi;
            }
            return boxes;
        }
        default: return leftPartBoxes(part);
    }
}

// Fills the model from the boxes and returns the grid's centre in the part's own frame, which a
// caller needs to place the voxels relative to the joint. Without boxes it makes a one-cell grid,
// sets no voxel and returns zero.
glm::vec3 voxelizePart(VoxelModel& model, const std::vector<PartBox>& boxes, int skin) {
    if (boxes.empty()) {
        model.voxelSize = kVoxelSize;
        model.init(1, 1, 1);
        return glm::vec3(0.0f);
    }
    glm::vec3 lo = boxes.front().lo, hi = boxes.front().hi;
    for (const PartBox& b : boxes) {
        lo = glm::min(lo, b.lo);
        hi = glm::max(hi, b.hi);
    }
    // The small slack absorbs float error: an extent of 6.00003 voxels stays 6 cells instead of
    // gaining a nearly empty seventh layer.
    const glm::ivec3 dims = glm::max(glm::ivec3(1), glm::ivec3(glm::ceil((hi - lo) / kVoxelSize - 1e-4f)));
    // The grid is centred on the boxes' bounds, so a part mirrored in x voxelises
    // to the exact mirror image (a grid started at the low corner would not).
    const glm::vec3 middle = 0.5f * (lo + hi);
    lo = middle - glm::vec3(dims) * (0.5f * kVoxelSize);
    model.voxelSize = kVoxelSize;
    model.init(dims.x, dims.y, dims.z);
    const RobotSkin& colours = robotSkin(skin);
    for (int z = 0; z < dims.z; ++z) {
        for (int y = 0; y < dims.y; ++y) {
            for (int x = 0; x < dims.x; ++x) {
                // Offsets are odd multiples of half a voxel about the middle: four cells lie at
                // -1.5, -0.5, 0.5 and 1.5 voxels.
                const glm::vec3 c =
                    middle + (glm::vec3(float(2 * x + 1), float(2 * y + 1), float(2 * z + 1)) - glm::vec3(dims)) *
                                 (0.5f * kVoxelSize);
                bool set = false;
                glm::vec3 colour(0.0f);
                // Every box is tried and the last one to accept the voxel sets its colour. A box
                // that rejects it leaves an earlier box's result standing.
                for (const PartBox& b : boxes) {
                    if (glm::any(glm::lessThan(c, b.lo)) || glm::any(glm::greaterThan(c, b.hi))) continue;
                    if (b.kind == BoxKind::Wheel) {
                        const float yc = 0.5f * (b.lo.y + b.hi.y), zc = 0.5f * (b.lo.z + b.hi.z);
                        const float radius = 0.5f * std::min(b.hi.y - b.lo.y, b.hi.z - b.lo.z);
                        const float dy = c.y - yc, dz = c.z - zc;
                        const float rho = std::sqrt(dy * dy + dz * dz);
                        if (rho > radius) continue;
                        const float angle = std::atan2(dz, dy);
                        // Rings by distance from the axle: beyond 0.64 of the radius a dark tyre
                        // with lighter blocks every other 0.2 rad, then a pale rim with five
                        // darker bands 72 degrees apart, and the joint colour inside 0.26. Testing
                        // the remainder against 0, not 1, also handles the negative angles from
                        // `atan2`.
                        if (rho > 0.64f * radius) {
                            const float u = (int(std::floor(5.0f * angle)) % 2 != 0) ? 1.6f : 1.0f;
                            colour = glm::vec3(0.07f * u, 0.07f * u, 0.075f * u);
                        } else if (rho > 0.26f * radius) {
                            const float u = std::fabs(std::sin(2.5f * angle)) < 0.35f ? 0.55f : 1.0f;
                            colour = glm::vec3(0.78f * u, 0.79f * u, 0.82f * u);
                        } else {
                            colour = kJoint;
                        }
                        set = true;
                        continue;
                    }
                    const glm::vec3 base = b.colour == J ? kJoint : colours.colours[size_t(std::clamp(b.colour, 0, 3))];
                    if (b.kind == BoxKind::Panel) {
                        const glm::vec3 size = b.hi - b.lo;
                        const glm::vec3 toFace = glm::min(c - b.lo, b.hi - c);
                        // Counts the axes on which the voxel lies within one voxel of a face; two
                        // or more mean an edge or corner, which is left off to bevel the panel.
                        const int near = (toFace.x < kVoxelSize) + (toFace.y < kVoxelSize) + (toFace.z < kVoxelSize);
                        // Thin plates keep their edges, as bevelling would eat too much of them:
                        // the waist's 0.08 m high plates stay whole. The limit sits just under
                        // 0.12 so that rounding cannot exclude a 0.12 m side.
                        const bool large = size.x > 0.119f && size.y > 0.119f && size.z > 0.119f;
                        if (near >= 2 && large) continue;
                        // Every seventh layer is darkened as a seam. Layers count from the bottom
                        // of the grid, not of the box, so seams line up across a part's panels.
                        colour = (y % 7 == 0) ? base * 0.72f : base;
                    } else {
                        colour = base;
                    }
                    set = true;
                }
                if (!set) continue;
                // Hashing the cell's position gives a brightness factor from 0.94 to just under
                // 1.06 that is the same on every build; a remainder of 500 gives exactly 1.0.
                // Unsigned arithmetic lets the products wrap harmlessly.
                const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^ (uint32_t(y) * 19349663u);
                const float jitter = float(hash % 1000u) * 0.12f / 1000.0f + 0.94f;
                model.setVoxel(x, y, z, MatMetal, glm::clamp(colour * jitter, glm::vec3(0.0f), glm::vec3(1.0f)));
            }
        }
    }
    return middle;
}

}  // namespace robot
