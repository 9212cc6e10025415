// Limb and spring tools shared by the people's pose, the balancing figure and
// the player's body: small numeric helpers with no state of their own.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The rotation that hangs a limb along `direction`: the part's local -Y runs
// along the direction (limbs hang along their local -Y), its local +Z as close
// to `hint` as it can be. A hint parallel to the direction leaves the roll to
// the world X axis; a zero direction counts as straight down, so the result is
// always a unit rotation.
glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& hint);

#include <array>

#include "voxel/Skeleton.h"

// The damped spring of the view's kicks, the aim raise and the held item's sway:
// over min(step, 0.1) s in sub-steps of at most 1/240 s (a longer frame counts
// as 0.1 s), velocity += ((target - position) k - velocity c) s, then
// position += velocity s. A step of 0 changes nothing.
void springStep(float& position, float& velocity, float target, float k, float c, float step);
// The same on vectors, with one stiffness and damping for the three axes.
void springStep3(glm::vec3& position, glm::vec3& velocity, const glm::vec3& target, float k, float c, float step);

// Where each of the 14 skeleton parts sits and how it is turned, world space.
struct BodyPoseArrays {
    std::array<glm::vec3, kSkeletonPartCount> position{};
    std::array<glm::quat, kSkeletonPartCount> rotation{};
};

// Chains part `part` to its parent: its rotation becomes `q` and its centre is
// placed so that its joint meets the parent's.
void attachPart(BodyPoseArrays& pose, int part, const glm::quat& q);

// Bends the arm whose upper part is `upperArm` (forearm upperArm + 1) from the
// shoulder toward `target`. The arm stretches up to 1.35 times its length and
// no further; the reach never falls below 0.05 m. `pole` picks the side the
// elbow bends to and comes back made perpendicular to the arm; a pole along the
// arm falls back to -`fallbackPole`. Returns the stretch (1..1.35).
float solveArmIK(const glm::vec3& fallbackPole, BodyPoseArrays& pose, int upperArm, const glm::vec3& shoulder,
                 const glm::vec3& target, glm::vec3& pole, float scale, const glm::vec3& upperHint,
                 const glm::vec3& forearmHint);

// The two-bone leg from `hip` toward `target` (bones 0.336 m, reach 0.05 to
// 0.671 m), the knee bent toward `kneeHint`. `target` comes back clamped to the
// reach; returns the knee. A target on the hip counts as straight down.
glm::vec3 solveLeg(const glm::vec3& hip, glm::vec3& target, const glm::vec3& kneeHint, const glm::vec3& fallbackHint);
