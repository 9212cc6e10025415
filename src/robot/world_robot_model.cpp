// The robot's look: the 16 part meshes voxelised from their box lists in the
// skin's colours, drawn at the walker's pose, and the glowing details (eyes,
// mouth, chest core, headlights, forearm strips and the eye laser).
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/Renderer.h"
#include "robot/RobotRules.h"
#include "voxel/VoxelModel.h"
#include "world/World.h"

namespace {

float fract(float x) { return x - std::floor(x); }

// Reads right to left: the box is scaled first, then moved to centre, then taken into the parent's
// frame, so centre stays in parent units and isn't stretched. The scale is twice the half extents:
// a half width of 0.035 scales x by 0.07.
void pushGlowBox(std::vector<ModelInstance>& out, const glm::mat4& parent, const glm::vec3& centre,
                 const glm::vec3& half, const glm::vec3& colour) {
    ModelInstance box;
    box.model = parent * glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), 2.0f * half);
    box.color = glm::vec4(colour, 3.0f);  // the renderer's glow mode
    out.push_back(box);
}

}  // namespace

// The flag is set even without GPU meshes, and the part centres are still filled in then. It must
// be cleared for a changed skin to reach the meshes, as later calls return at once.
void World::buildRobotModel() {
    if (robot.modelBuilt) return;
    robot.modelBuilt = true;
    for (int part = 0; part < kRobotPartCount; ++part) {
        VoxelModel model;
        robot.partCentres[size_t(part)] = robot::voxelizePart(model, robot::partBoxes(part), robot.skin);
        if (!gpuMeshes_) continue;
        model.buildMesh(meshScratch_);
        Mesh& mesh = robot.partMeshes[size_t(part)];
        // On a rebuild the slot may still hold the earlier mesh, so it is emptied before the new
        // upload.
        mesh.release();
        mesh.upload(meshScratch_.vertices, meshScratch_.indices);
    }
}

void World::drawRobotParts(Renderer& renderer) {
    if (!robotMode || !robot.modelBuilt || robot.carForm) return;
    const float h = std::max(player.damageFlash, 0.0f);
    // The clamp keeps a negative flash from darkening the robot. A flash of 0.5 gives 1.6, 1.3,
    // 1.25, a push toward red.
    const glm::vec3 tint(1.0f + 1.2f * h, 1.0f + 0.6f * h, 1.0f + 0.5f * h);
    for (int i = 0; i < kRobotPartCount; ++i) {
        // partPositions are joints, such as the hip for a thigh. The mesh is shifted by its centre
        // before the rotation, so it turns about the joint and not about its own middle.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), robot.partPositions[size_t(i)]) *
                                glm::mat4_cast(robot.partRotations[size_t(i)]) *
                                glm::translate(glm::mat4(1.0f), robot.partCentres[size_t(i)]);
        renderer.drawMesh(robot.partMeshes[size_t(i)], model, tint);
    }
}

void World::appendRobotGlow(std::vector<ModelInstance>& out) const {
    if (!robotMode || !robot.modelBuilt || robot.carForm) return;
    const float a = robot::glowFade(robot.transformProgress);
    // The laser is cut by this return as well, though its colour isn't scaled by the fade.
    if (a <= 0.01f) return;
    const float t = time.clock;
    float f;
    if (player.dead) {
        // A dying flicker: 0.8 for the first 15% of each cycle, 0.05 for the rest.
        f = fract(7.3f * t) < 0.15f ? 0.8f : 0.05f;
    } else {
        f = 0.85f + 0.15f * std::sin(3.0f * t);
        if (player.hudHealth < 30.0f && fract(5.1f * t) < 0.12f) f = 0.2f;
    }
    const float anger = (robot.action != RobotAction::None || robotGrabState() != 0) ? 1.25f : 1.0f;
    const glm::vec3 b = robot::robotSkin(robot.skin).glow * f * anger * a;
    const auto frame = [&](int part) {
        return glm::translate(glm::mat4(1.0f), robot.partPositions[size_t(part)]) *
               glm::mat4_cast(robot.partRotations[size_t(part)]);
    };
    const glm::mat4 H = frame(RobotHead);
    const glm::mat4 K = frame(RobotChest);
    const glm::mat4 eyeL = glm::translate(glm::mat4(1.0f), glm::vec3(0.045f, 0.18f, 0.158f)) *
                           glm::rotate(glm::mat4(1.0f), -0.22f, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 eyeR = glm::translate(glm::mat4(1.0f), glm::vec3(-0.045f, 0.18f, 0.158f)) *
                           glm::rotate(glm::mat4(1.0f), 0.22f, glm::vec3(0.0f, 0.0f, 1.0f));
    pushGlowBox(out, H * eyeL, glm::vec3(0.0f), glm::vec3(0.035f, 0.012f, 0.006f), 1.3f * b);
    pushGlowBox(out, H * eyeR, glm::vec3(0.0f), glm::vec3(0.035f, 0.012f, 0.006f), 1.3f * b);
    pushGlowBox(out, H, glm::vec3(0.0f, 0.065f, 0.143f), glm::vec3(0.04f, 0.006f, 0.005f), 0.6f * b);
    pushGlowBox(out, K, glm::vec3(0.0f, 0.34f, 0.215f), glm::vec3(0.045f, 0.045f, 0.008f), 1.1f * b);
    pushGlowBox(out, K, glm::vec3(0.0f, 0.34f, 0.21f), glm::vec3(0.075f, 0.012f, 0.006f), 0.7f * b);
    // The headlights take a fixed warm white and the fade alone, so skin, flicker and anger leave
    // them unchanged.
    for (float side : {1.0f, -1.0f})
        pushGlowBox(out, K, glm::vec3(0.21f * side, 0.14f, 0.19f), glm::vec3(0.05f, 0.03f, 0.006f),
                    glm::vec3(a, 0.92f * a, 0.7f * a));
    for (int part : {int(RobotLeftForearm), int(RobotRightForearm)})
        pushGlowBox(out, frame(part), glm::vec3(0.0f, -0.29f, 0.097f), glm::vec3(0.05f, 0.008f, 0.004f), 0.9f * b);

    // The eye laser.
    const glm::vec3 span = robot.laserTo - robot.laserFrom;
    const float length = glm::length(span);
    if (robot.laserOn && length > 0.01f) {
        const glm::vec3 dir = span / length;
        // A reference nearly parallel to the beam would make the cross product vanish, so steep
        // beams use the X axis instead.
        const glm::vec3 ref = std::fabs(dir.y) < 0.95f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 x = glm::normalize(glm::cross(ref, dir));
        const glm::vec3 y = glm::cross(dir, x);
        // The columns are an orthonormal frame with Z along the beam, centred at the midpoint. A
        // half depth of half the length then makes the box end at laserFrom and laserTo.
        glm::mat4 beam(1.0f);
        beam[0] = glm::vec4(x, 0.0f);
        beam[1] = glm::vec4(y, 0.0f);
        beam[2] = glm::vec4(dir, 0.0f);
        beam[3] = glm::vec4(0.5f * (robot.laserFrom + robot.laserTo), 1.0f);
        const float width = 0.055f + 0.015f * std::sin(57.0f * t);
        pushGlowBox(out, beam, glm::vec3(0.0f), glm::vec3(width, width, 0.5f * length), glm::vec3(1.6f, 0.28f, 0.16f));
        const float tip = 0.09f + 0.04f * std::sin(41.0f * t);
        pushGlowBox(out, glm::mat4(1.0f), robot.laserTo, glm::vec3(tip), glm::vec3(1.0f, 0.6f, 0.3f));
    }
}
