// The lasso's rope and loop: where the rope leaves the player and where it
// ends (the roped ankles), the two Verlet chains it is drawn from (48 points of
// rope, 31 of swung loop) and their drawing as thin line boxes through one
// instanced mesh. The tool itself (wind-up, throw, catch, pull) is world_lasso.cpp.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/Skeleton.h"
#include "weapons/ThrownWeapons.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

// Works out both ends of the rope, hands them and the shared LassoState to the chain steppers, and
// turns the resulting points into line boxes. The position queries build on one another: the end
// point uses the caught ankles, and these use the victim, who exists only in the caught phase.
// drawLasso reads the state without changing it, picks a picture by phase and nooseBlend, and
// falls back to a plain ring or a straight line while a chain is not ready. Nothing is drawn until
// initLassoMesh has created the mesh.
constexpr int kPelvis = 0;
constexpr float kPi = 3.14159265f;
const glm::vec4 kRope(0.74f, 0.6f, 0.38f, 1.0f);
const glm::vec4 kRopeDark(0.6364f, 0.516f, 0.3268f, 1.0f);
const glm::vec4 kKnot(0.592f, 0.48f, 0.304f, 1.0f);
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Flattens a view direction to the horizontal. The constant y of 0.0001 keeps the length above
// zero, so looking straight down still normalises to a finite vector.
glm::vec3 flatView(const glm::vec3& v) { return glm::normalize(glm::vec3(v.x + 0.0001f, 0.0001f, v.z + 0.0001f)); }


glm::vec3 cellsSize(const VoxelObject& object) {
    const VoxelModel& m = object.model;
    return m.voxelSize * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
}

// A ring of line boxes around `axis` (`segments` of them).
void drawRopeLoop(std::vector<ModelInstance>& lines, const glm::vec3& centre, const glm::vec3& axis, float radius, float width,
                  int segments) {
    // An axis near the vertical is crossed with x instead of up, because the cross product of two
    // nearly parallel vectors is almost zero and could not be normalised reliably. The axis must
    // have unit length, or V would stretch the circle into an ellipse.
    const glm::vec3 aux = std::fabs(axis.y) >= 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : kUp;
    const glm::vec3 U = glm::normalize(glm::cross(axis, aux));
    const glm::vec3 V = glm::cross(axis, U);
    const auto at = [&](int i) {
        const float a = 2.0f * kPi * float(i) / float(segments);
        return centre + radius * (std::cos(a) * U + std::sin(a) * V);
    };
    // Point `segments` lies a full turn from point 0, so the last box closes the ring; with 12
    // segments the step is 30 degrees.
    for (int i = 1; i <= segments; ++i) addLineBox(lines, at(i - 1), at(i), width, kRope);
}

}  // namespace

// ---------------------------------------------------------------------------
// Points of the rope
// ---------------------------------------------------------------------------
glm::vec3 World::lassoHandPoint() const {
    const LassoState& l = thrownWeapons.lasso;
    if (drivenTank) {
        glm::vec3 point;
        // In a tank the rope leaves from the hull, looked up from the anchor while someone is
        // caught and from the eye otherwise. If no hull point is found, the hand position below
        // serves.
        const glm::vec3 reference = l.phase == thrown::LassoCaught ? lassoAnchor() : eyePosition();
        if (lassoOnTankHull(reference, point)) return point;
    }
    const glm::vec3 F = flatView(viewDirection());
    return eyePosition() + 0.3f * F + 0.18f * glm::vec3(-F.z, 0.0f, F.x) - glm::vec3(0.0f, 0.45f, 0.0f);
}

Person* World::lassoVictim() const {
    const LassoState& l = thrownWeapons.lasso;
    if (l.phase != thrown::LassoCaught) return nullptr;
    Person* person = l.caught.get();
    return person != nullptr && !person->removed ? person : nullptr;
}

glm::vec3 World::lassoAnchor() const {
    const LassoState& l = thrownWeapons.lasso;
    if (const Person* person = lassoVictim())
        if (const VoxelObject* part = thrown::livePart(*person, l.caughtPart)) return physics.bodyPosition(part->body);
    return l.endPos;
}

// Fills the arrays from index 0 and returns how many ankles are held, 0 to 2, so a lone right
// ankle lands in slot 0. Entries past the count stay unwritten, and `radii` may be null.
int World::lassoCaughtPoints(glm::vec3 points[2], glm::vec3 axes[2], float* radii) const {
    const Person* person = lassoVictim();
    if (person == nullptr) return 0;
    const int caughtPart = thrownWeapons.lasso.caughtPart;
    int n = 0;
    for (const auto& [foot, shin] : {std::pair{PartLeftFoot, PartLeftShin}, std::pair{PartRightFoot, PartRightShin}}) {
        const VoxelObject* f = thrown::livePart(*person, foot);
        // A severed foot is left out unless it is the very part the loop caught, which stays roped
        // after it comes off.
        if (f == nullptr || (foot != caughtPart && !person->isPartConnected(foot))) continue;
        const glm::mat4 T = physics.bodyTransform(f->body);
        const glm::vec3 centre(T[3]);
        glm::vec3 up = glm::vec3(T[1]);
        up = glm::length(up) > 1e-6f ? glm::normalize(up) : kUp;
        glm::vec3 point = centre + 0.04f * up;
        glm::vec3 axis = up;
        glm::vec3 size = cellsSize(*f);
        if (const VoxelObject* s = thrown::livePart(*person, shin)) {
            const glm::vec3 shinCentre = physics.bodyPosition(s->body);
            axis = directionOr(shinCentre - centre, up);
            size = cellsSize(*s);
            // Steps down from the shin centre by 40 % of the shin's height, just above its lower
            // end: a shin 0.4 high gives 0.16 of its 0.2 half height.
            point = shinCentre - axis * (size.y * 0.5f * 0.8f);
        }
        points[n] = point;
        axes[n] = axis;
        // Half the wider side plus 15 % and a small gap: a shin 0.1 wide gets 0.05 * 1.15 + 0.012
        // = 0.0695.
        if (radii != nullptr) radii[n] = std::max(size.x, size.z) * 0.5f * 1.15f + 0.012f;
        ++n;
    }
    return n;
}

glm::vec3 World::lassoEndPoint() const {
    const LassoState& l = thrownWeapons.lasso;
    if (l.phase != thrown::LassoCaught) return l.endPos;
    glm::vec3 points[2], axes[2];
    const int n = lassoCaughtPoints(points, axes, nullptr);
    const glm::vec3 target = n == 2 ? 0.5f * (points[0] + points[1]) : n == 1 ? points[0] : lassoAnchor();
    // While the noose closes, the end glides from the catch point to the ankles, so the rope does
    // not jump at the moment of the catch.
    if (l.nooseBlend >= 1.0f) return target;
    const float s = thrown::smoothUnit(l.nooseBlend);
    return l.catchPoint + (target - l.catchPoint) * s;
}

// ---------------------------------------------------------------------------
// The chains
// ---------------------------------------------------------------------------
void World::stepLassoRope(float h, const glm::vec3& hand, const glm::vec3& end, float length) {
    LassoState& l = thrownWeapons.lasso;
    thrown::stepRope(l.rope, l.ropePrev, l.ropeGround, l.ropeReady, h, hand, end, length, 9.8f * options.gravityScale,
                     [this](const glm::vec3& p) { return terrain.groundBelow(p); });
}

void World::stepLassoLoop(float h) {
    LassoState& l = thrownWeapons.lasso;
    thrown::stepLoop(l.loop, l.loopPrev, l.loopReady, lassoHandPoint(), flatView(viewDirection()), lassoWindup(), l.swingAngle,
                     9.8f * options.gravityScale, h);
}

// ---------------------------------------------------------------------------
// Set-up, reset, drawing
// ---------------------------------------------------------------------------
void World::initLassoMesh(Renderer& renderer) {
    if (gpuMeshes_ && thrownWeapons.lineMesh.vao == 0) thrownWeapons.lineMesh.create(renderer.cubeVbo, renderer.cubeIbo);
}

void World::releaseLassoMesh() { thrownWeapons.lineMesh.release(); }

void World::resetLasso() {
    // Replacing the whole state also drops the victim and both chains; the reel sound runs outside
    // it and has to be stopped separately.
    thrownWeapons.lasso = LassoState{};
    if (audio) audio->setLoop(Sfx::rope_reel, false, 1.0f, 1.0f);
}

void World::drawLasso(Renderer& renderer, const glm::mat4& viewMatrix) {
    const LassoState& l = thrownWeapons.lasso;
    if (weapons.weaponId != thrown::kLassoId || player.dead) return;
    if (drivenTank && l.phase != thrown::LassoCaught) return;
    if (l.phase == thrown::LassoIdle && l.windup <= 0.0f) return;
    std::vector<ModelInstance>& lines = renderWalk.visualScratch;
    lines.clear();
    const glm::vec3 hand = lassoHandPoint();
    // In first person or with the bullet camera the rope starts at the held weapon's grip point.
    // With a fixed camera, in a tank or in third person it starts at the hand point the simulation
    // uses.
    const bool fromGrip = (view.thirdPersonBlend <= 0.001f || view.bulletCam.active) && !scenario.fixedCamera && !drivenTank;
    const glm::vec3 S = fromGrip ? glm::vec3(heldItemTransform(viewMatrix) * glm::vec4(weaponView.weaponGrip[size_t(thrown::kLassoId)], 1.0f))
                                 : hand;
    const float s = lassoWindup();
    if (l.phase == thrown::LassoIdle) {
        if (l.loopReady) {
            // The loop was simulated from `hand` but is drawn from S, so the whole chain moves by
            // the difference and keeps its shape.
            const glm::vec3 shift = S - hand;
            addLineBox(lines, S, l.loop[1] + shift, 0.022f, kRope);
            for (int i = 1; i < thrown::kLoopStem; ++i) addLineBox(lines, l.loop[size_t(i)] + shift, l.loop[size_t(i + 1)] + shift, 0.022f, kRope);
            constexpr int ring = thrown::kLoopPoints - thrown::kLoopStem;
            for (int k = 0; k < ring; ++k)
                addLineBox(lines, l.loop[size_t(thrown::kLoopStem + k)] + shift, l.loop[size_t(thrown::kLoopStem + (k + 1) % ring)] + shift,
                           0.02f, k % 2 == 0 ? kRope : kRopeDark);
        } else {
            const thrown::LoopFrame frame = thrown::loopFrame(hand, flatView(viewDirection()), s, l.swingAngle);
            const glm::vec3 R = thrown::loopSpin(frame, l.swingAngle);
            const float u = fromGrip ? 0.5f + 0.06f * s : 0.26f + 0.06f * s;
            const float m = fromGrip ? 0.75f : 0.12f;
            const float radius = 0.3f + 0.12f * s;
            const glm::vec3 centre = S + glm::vec3(0.0f, u, 0.0f) + m * viewDirection() + 0.1f * R;
            drawRopeLoop(lines, centre, frame.axis, radius, 0.02f, 22);
            addLineBox(lines, S, centre - radius * R, 0.022f, kRope);
        }
    } else {
        const glm::vec3 end = lassoEndPoint();
        if (l.ropeReady) {
            // Just the first box starts at S; shifting the whole rope, as with the loop above,
            // would pull its far end off the target.
            for (int i = 0; i + 1 < thrown::kRopePoints; ++i)
                addLineBox(lines, i == 0 ? S : l.rope[size_t(i)], l.rope[size_t(i + 1)], 0.022f, i % 2 == 0 ? kRope : kRopeDark);
        } else {
            addLineBox(lines, S, end, 0.022f, kRope);
        }
        if (l.phase == thrown::LassoFlying || l.phase == thrown::LassoLoose) {
            // The flying loop opens from 0.3 to 0.5 within 0.4 s. Its centre sits one radius
            // beyond the rope's end, so the rope meets the rim and not the middle.
            const float radius = l.phase == thrown::LassoFlying ? std::min(l.phaseTime * 0.5f + 0.3f, 0.5f) : 0.22f;
            const glm::vec3 from = l.ropeReady ? l.rope[thrown::kRopePoints - 2] : S;
            const glm::vec3 d = directionOr(glm::vec3(l.endPos.x - from.x, 0.0f, l.endPos.z - from.z), flatView(viewDirection()));
            drawRopeLoop(lines, end + radius * d, kUp, radius, 0.02f, 22);
        } else if (l.nooseBlend < 1.0f) {
            const float b = thrown::smoothUnit(l.nooseBlend);
            drawRopeLoop(lines, end, kUp, (1.0f - b) * 0.5f + b * 0.12f, 0.02f, 22);
        } else {
            glm::vec3 points[2], axes[2];
            float radii[2] = {0.0f, 0.0f};
            const int n = lassoCaughtPoints(points, axes, radii);
            for (int i = 0; i < n; ++i) {
                drawRopeLoop(lines, points[i] + 0.022f * axes[i], axes[i], radii[i], 0.02f, 12);
                drawRopeLoop(lines, points[i] - 0.022f * axes[i], axes[i], radii[i], 0.02f, 12);
            }
            // Two ankles are tied together by a strand on either side and a knot at the midpoint;
            // `side` is perpendicular to both the leg axis and the line between the ankles.
            if (n == 2) {
                const glm::vec3 axis = directionOr(axes[0] + axes[1], kUp);
                const glm::vec3 across = points[1] - points[0];
                const glm::vec3 side = directionOr(glm::cross(axis, across), glm::vec3(1.0f, 0.0f, 0.0f));
                addLineBox(lines, points[0] + radii[0] * side, points[1] + radii[1] * side, 0.02f, kRope);
                addLineBox(lines, points[0] - radii[0] * side, points[1] - radii[1] * side, 0.02f, kRope);
                const glm::vec3 middle = 0.5f * (points[0] + points[1]);
                addLineBox(lines, middle - 0.025f * axis, middle + 0.025f * axis, 0.05f, kKnot);
            } else if (n == 0) {
                // No ankle is held, for instance when another body part was caught, so one small
                // ring marks the anchor.
                drawRopeLoop(lines, lassoAnchor(), kUp, 0.09f, 0.024f, 10);
            }
        }
    }
    if (thrownWeapons.lineMesh.vao == 0 || lines.empty()) return;
    thrownWeapons.lineMesh.setInstances(lines.data(), int32_t(lines.size()));
    renderer.drawInstanced(thrownWeapons.lineMesh);
}
